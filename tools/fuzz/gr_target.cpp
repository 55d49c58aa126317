// Fuzz target for .gr designs: the input is the design, after an optional
// first line "#! option ..." that picks the grid mode. It is read, and when
// its grid is small initialized and routed once.

#include <memory>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args = fuzz::takeOptionLine(text);
    const std::string design = fuzz::writeWorkFile("design.gr", text);
    args.insert(args.begin(), {"Tarvo", design});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    std::unique_ptr<Tarvo> router;
    const bool read = fuzz::survive([&] {
        TarvoParams params(int(argv.size()), argv.data());  // an input not of the form wants -plSol
        params.maxRipIter = 2;
        router = std::make_unique<Tarvo>(params, 0.0);
        router->parseInput(design);
    });
    if (read) fuzz::initializeAndRoute(*router);
    return 0;
}
