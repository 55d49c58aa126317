// Fuzz target for one file of the bundled example (FUZZED_FILE: its nodes,
// shapes, placement, nets, rows or routing resources): the input replaces
// that file, the whole design is read with the other files unchanged, and a
// design that reads is initialized and routed once. The placement file is
// also the placement solution, so its target feeds both readers.

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    fuzz::writeWorkFile(FUZZED_FILE, std::string_view(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<Tarvo> router = fuzz::tinyRouter(fuzz::tinyParams(), false);
    if (router) fuzz::initializeAndRoute(*router);
    return 0;
}
