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

// Empty until setUp has run, so it doubles as the flag that set-up is done; the paths built by
// workFile rest on it.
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
    // The freopen covers C stdio; with badbit set, insertions into std::cout do nothing, so text
    // isn't even formatted.
    std::cout.setstate(std::ios::badbit);
    struct stat info;
    const std::string base = stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    // The process id keeps fuzzers running side by side out of each other's files. This must be
    // set before the loop below, which writes through workFile.
    workFolder = base + "/tarvo-fuzz-" + std::to_string(getpid());
    mkdir(workFolder.c_str(), 0700);
    for (const char* name : exampleFiles) restoreExampleFile(name);
}

std::string workFile(const std::string& name) { return workFolder + "/" + name; }

std::string writeWorkFile(const std::string& name, std::string_view text) {
    const std::string path = workFile(name);
    // Truncating drops the tail of a longer earlier input, and the stream's destructor flushes the
    // file before the caller can open it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    return path;
}

void restoreExampleFile(const std::string& name) { writeWorkFile(name, exampleText(name)); }

TarvoParams tinyParams(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"Tarvo", workFile("tiny.aux"), "-plSol", workFile("tiny.pl")};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of args, so args must be complete before this loop and
    // outlive the parsing below.
    for (std::string& arg : args) argv.push_back(arg.data());
    TarvoParams params(int(argv.size()), argv.data());
    params.maxRipIter = 2;  // a few iterations show what the input did; more only cost time
    return params;
}

std::unique_ptr<Tarvo> tinyRouter(TarvoParams params, bool init) {
    std::unique_ptr<Tarvo> router = std::make_unique<Tarvo>(params, 0.0);
    const bool ok = survive([&] {
        router->parseInput(workFile("tiny.aux"));
        if (init) router->doInit();
    });
    // A router stopped partway through reading is destroyed here, so callers see either a finished
    // one or null.
    if (!ok) router.reset();
    return router;
}

std::vector<std::string> takeOptionLine(std::string_view& text) {
    std::vector<std::string> options;
    if (text.substr(0, 3) != "#! ") return options;
    const size_t end = text.find('\n');
    // For "#! -a 1\nrest", end is 7, so 4 characters from index 3 give "-a 1", split at whitespace
    // into two options; text becomes "rest".
    std::istringstream line(std::string(text.substr(3, end == std::string_view::npos ? end : end - 3)));
    for (std::string option; line >> option;) options.push_back(option);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return options;
}

bool smallGrid(const Tarvo& router) {
    // Casting first makes the whole product 64-bit. A 64 by 64 grid with one layer gives 4096 and
    // passes; a second layer rules it out.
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
