// Fuzz target for the contest options file (-Vemo12Options), read while the
// command line is parsed.

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const std::string path =
        fuzz::writeWorkFile("options", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string aux = fuzz::workFile("tiny.aux"), pl = fuzz::workFile("tiny.pl");
    const char* argv[] = {"Tarvo", aux.c_str(), "-plSol", pl.c_str(), "-Vemo12Options", path.c_str()};
    fuzz::survive([&] { TarvoParams params(6, const_cast<char**>(argv)); });
    return 0;
}
