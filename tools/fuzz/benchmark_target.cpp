// Fuzz target for a whole small benchmark: the input holds the nodes, nets,
// placement, rows, shapes and routing-resources files one after another,
// each ended by "@@" and a line end (missing files are empty), after an
// optional line "#! option ..." of command-line options (a grid mode, say).
// The design is read, initialized and routed once.

#include "fuzz_harness.h"

namespace {

const char* const designFiles[] = {"tiny.nodes", "tiny.nets",   "tiny.pl",
                                   "tiny.scl",   "tiny.shapes", "tiny.route"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> options = fuzz::takeOptionLine(rest);
    for (const char* name : designFiles) {
        const size_t end = rest.find("@@\n");
        fuzz::writeWorkFile(name, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 3);
    }
    TarvoParams params;
    if (!fuzz::survive([&] { params = fuzz::tinyParams(options); })) return 0;
    std::unique_ptr<Tarvo> router = fuzz::tinyRouter(params, false);
    if (router) fuzz::initializeAndRoute(*router);
    return 0;
}
