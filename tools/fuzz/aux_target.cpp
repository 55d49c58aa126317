// Fuzz target for the .aux file: the input lists the example's files (or
// anything else), and the design it names is read.

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    fuzz::writeWorkFile("tiny.aux", std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::tinyRouter(fuzz::tinyParams(), false);
    return 0;
}
