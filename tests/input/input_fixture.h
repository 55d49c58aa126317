#pragma once
// Helpers of the reader tests: a temporary copy of the small valid benchmark
// (tests/fixtures/input/small) with chosen edits, and in-process reading with
// standard output captured.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Tarvo.h"

namespace inputtest {

const std::vector<std::string> smallFiles = {"small.aux", "small.nodes", "small.nets",
                                             "small.pl",  "small.solution.pl", "small.scl",
                                             "small.shapes", "small.route"};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The names in a folder, sorted; hidden ones too, as a temporary output's is.
inline std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* entry = readdir(d))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One edit of a fixture file: the first occurrence of `from' becomes `to'.
struct Edit {
    std::string file, from, to;
};

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/tarvo_input_test_XXXXXX";
        if (mkdtemp(name)) dir = name;
    }
    ~TempDir() {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& text) const { writeText(file(name), text); }

private:
    std::string dir;
};

// A fresh temporary directory that lives until the test program ends, for
// tests that pass a path around rather than keep a TempDir.
inline std::string scratchDir() {
    static std::deque<TempDir> dirs;
    return dirs.emplace_back().path();
}

// Applies the edits to the files in `dir`, in order. Every `from' must occur
// in its file, so that an edit cannot silently miss.
inline void applyEdits(const TempDir& dir, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) {
        std::string text = readText(dir.file(edit.file));
        const size_t at = text.find(edit.from);
        EXPECT_NE(at, std::string::npos) << edit.file << " has no `" << edit.from << "'";
        if (at == std::string::npos) continue;
        text.replace(at, edit.from.size(), edit.to);
        dir.write(edit.file, text);
    }
}

// A copy of the small benchmark with the edits applied.
class SmallBenchmark : public TempDir {
public:
    explicit SmallBenchmark(const std::vector<Edit>& edits = {}) {
        for (const std::string& name : smallFiles)
            write(name, readText(std::string(TARVO_FIXTURES) + "/input/small/" + name));
        applyEdits(*this, edits);
    }
    std::string aux() const { return file("small.aux"); }
    std::string solution() const { return file("small.solution.pl"); }
};

inline TarvoParams paramsWithSolution(const std::string& solutionFile) {
    TarvoParams params;
    params.PLSolFile = solutionFile;
    return params;
}

// Runs `read' with standard output captured; returns the output.
template <typename Read>
std::string captured(Read read) {
    testing::internal::CaptureStdout();
    read();
    return testing::internal::GetCapturedStdout();
}

inline bool hasLine(const std::string& out, const std::string& line) {
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}

inline size_t countOf(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

}  // namespace inputtest
