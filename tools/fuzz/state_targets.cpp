// Fuzz targets for the files a later run reads back (FUZZED_STATE selects
// one): the subnet state, the history costs, and the placement update read
// after an imported subnet state. Each input is read by a fresh router over
// the example, initialized; the update re-routes what it moved. An input may
// start with a line "#! option ..." of command-line options (a grid mode).

#include <cstdlib>

#include "fuzz_harness.h"

namespace {

const char* const stateFile = "tiny.state";

// The example's routes, written once, for the placement update to start from.
void writeExampleState() {
    static bool written = false;
    if (written) return;
    written = true;
    std::unique_ptr<Tarvo> router = fuzz::tinyRouter(fuzz::tinyParams(), true);
    if (!router) std::abort();
    router->doInitialRouting();
    router->writeSubNetState(fuzz::workFile(stateFile));
}

void readInput(const std::string& path, const std::vector<std::string>& options) {
    TarvoParams params;
    if (!fuzz::survive([&] { params = fuzz::tinyParams(options); })) return;
    if (std::string(FUZZED_STATE) == "update") {
        writeExampleState();
        params.readSubNetState = true;
        params.readSubNetFile = fuzz::workFile(stateFile);
        params.readNewPL = true;
        params.readNewPLFile = path;
    }
    std::unique_ptr<Tarvo> router = fuzz::tinyRouter(params, true);
    if (!router) return;  // the options broke the example (another placement, say)
    fuzz::survive([&] {
        if (std::string(FUZZED_STATE) == "subnets") router->readSubNetState(path);
        if (std::string(FUZZED_STATE) == "history") router->readHistoryCostsChange(path);
        if (std::string(FUZZED_STATE) == "update") {
            router->readSubNetState(params.readSubNetFile);
            router->readPLUpdate(path);
        }
        router->doRRR();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> options = fuzz::takeOptionLine(text);
    readInput(fuzz::writeWorkFile("input", text), options);
    return 0;
}
