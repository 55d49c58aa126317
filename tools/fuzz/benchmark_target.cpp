// Fuzz target for a whole small benchmark: the input holds the nodes, nets,
// placement, rows, shapes and routing-resources files one after another,
// each ended by "@@" and a line end (missing files are empty). The design is read,
// initialized and routed once.

#include "fuzz_harness.h"

namespace {

const char* const designFiles[] = {"tiny.nodes", "tiny.nets",   "tiny.pl",
                                   "tiny.scl",   "tiny.shapes", "tiny.route"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (const char* name : designFiles) {
        const size_t end = rest.find("@@\n");
        fuzz::writeWorkFile(name, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 3);
    }
    std::unique_ptr<Tarvo> router = fuzz::tinyRouter(fuzz::tinyParams(), false);
    if (router) fuzz::initializeAndRoute(*router);
    return 0;
}
