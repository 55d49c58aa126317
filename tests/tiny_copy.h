#pragma once
// A copy of the bundled example in a temporary folder, with edits, run
// end to end from inside the folder.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "input/input_fixture.h"
#include "run_tarvo.h"

const std::vector<std::string> tinyFiles = {"tiny.aux", "tiny.nodes", "tiny.nets",   "tiny.wts",
                                            "tiny.pl",  "tiny.scl",   "tiny.shapes", "tiny.route"};

// Its placement doubles as the placement solution, copied to solution.pl so
// that either can be broken.
class TinyCopy : public inputtest::TempDir {
public:
    explicit TinyCopy(const std::vector<inputtest::Edit>& edits = {}) {
        for (const std::string& name : tinyFiles)
            write(name, inputtest::readText(examplePath("tiny/" + name)));
        write("solution.pl", inputtest::readText(examplePath("tiny/tiny.pl")));
        inputtest::applyEdits(*this, edits);
    }
    // Runs Tarvo inside the copy with `args` after the benchmark's files.
    TarvoRun run(const std::vector<std::string>& args, const std::string& limits = "") const {
        std::vector<std::string> all = {"tiny.aux", "-plSol", "solution.pl"};
        all.insert(all.end(), args.begin(), args.end());
        return runTarvo(all, path(), limits);
    }
    bool exists(const std::string& name) const {
        struct stat info;
        return stat(file(name).c_str(), &info) == 0;
    }
};

template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
