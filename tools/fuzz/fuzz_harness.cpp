// The fuzz targets' shared set-up (see fuzz_harness.h).

#include "fuzz_harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/fatal_error.h"

namespace fuzz {

namespace {

std::string workFolder;

const char* const exampleFiles[] = {"tiny.aux", "tiny.nodes", "tiny.nets",   "tiny.wts",
                                    "tiny.pl",  "tiny.scl",   "tiny.shapes", "tiny.route"};

[[noreturn]] void throwRunEnded(int status) { throw RunEnded{status}; }

std::string exampleText(const std::string& name) {
    std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/examples/tiny/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void setUp() {
    if (!workFolder.empty()) return;
    tarvo::setRunEndHook(throwRunEnded);
    // The readers' progress lines would drown the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    std::cout.setstate(std::ios::badbit);
    struct stat info;
    const std::string base = stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    workFolder = base + "/tarvo-fuzz-" + std::to_string(getpid());
    mkdir(workFolder.c_str(), 0700);
    for (const char* name : exampleFiles) restoreExampleFile(name);
}

std::string workFile(const std::string& name) { return workFolder + "/" + name; }

std::string writeWorkFile(const std::string& name, std::string_view text) {
    const std::string path = workFile(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    return path;
}

void restoreExampleFile(const std::string& name) { writeWorkFile(name, exampleText(name)); }

TarvoParams tinyParams() {
    const std::string aux = workFile("tiny.aux"), placement = workFile("tiny.pl");
    const char* argv[] = {"Tarvo", aux.c_str(), "-plSol", placement.c_str()};
    TarvoParams params(4, const_cast<char**>(argv));
    params.maxRipIter = 2;  // a few iterations show what the input did; more only cost time
    return params;
}

std::unique_ptr<Tarvo> tinyRouter(TarvoParams params, bool init) {
    std::unique_ptr<Tarvo> router = std::make_unique<Tarvo>(params, 0.0);
    const bool ok = survive([&] {
        router->parseInput(workFile("tiny.aux"));
        if (init) router->doInit();
    });
    if (!ok) router.reset();
    return router;
}

bool smallGrid(const Tarvo& router) {
    return uint64_t(router.xTiles) * router.yTiles * router.numLayers <= maxFuzzedGcells;
}

void initializeAndRoute(Tarvo& router) {
    if (!smallGrid(router)) return;
    survive([&] {
        router.doInit();
        router.doInitialRouting();
    });
}

}  // namespace fuzz
