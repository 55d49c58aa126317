#pragma once
// Runs the Tarvo binary as a user would and captures its output and exit
// status, for the end-to-end tests.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TarvoRun {
    int status = -1;      // exit status, or 128 + signal number
    std::string out;      // standard output
    std::string err;      // standard error

    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) result.push_back(line);
        return result;
    }
    bool hasLine(const std::string& line) const {
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `program args...` in `workDir` (the current directory when empty),
// after the shell command `limits` when one is given (e.g. "ulimit -v 200000").
inline TarvoRun runProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workDir = "", const std::string& limits = "") {
    static int counter = 0;
    const std::string errFile = "/tmp/tarvo_e2e_err_" + std::to_string(getpid()) + "_" +
                                std::to_string(counter++);
    std::string cmd;
    if (!workDir.empty()) cmd += "cd " + shellQuote(workDir) + " && ";
    if (!limits.empty()) cmd += limits + " && ";
    cmd += shellQuote(program);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " 2>" + shellQuote(errFile);

    TarvoRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), n);
    const int raw = pclose(pipe);
    if (WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    else if (WIFSIGNALED(raw))
        run.status = 128 + WTERMSIG(raw);
    std::ifstream errIn(errFile);
    std::stringstream ss;
    ss << errIn.rdbuf();
    run.err = ss.str();
    std::remove(errFile.c_str());
    return run;
}

inline TarvoRun runTarvo(const std::vector<std::string>& args, const std::string& workDir = "",
                         const std::string& limits = "") {
    return runProgram(TARVO_BINARY, args, workDir, limits);
}

// The route checker: `Tarvo-check design.aux -plSol placement route-file`.
inline TarvoRun runTarvoCheck(const std::vector<std::string>& args, const std::string& workDir = "") {
    return runProgram(TARVO_CHECK_BINARY, args, workDir);
}

inline std::string fixturePath(const std::string& rel) { return std::string(TARVO_FIXTURES) + "/" + rel; }
inline std::string examplePath(const std::string& rel) {
    return std::string(TARVO_SOURCE_DIR) + "/examples/" + rel;
}

// The folder of the real designs; tests that need them call this first and
// are skipped on a machine without them.
#define REQUIRE_REAL_DESIGNS()                                                 \
    do {                                                                       \
        if (std::string(TARVO_BENCHMARKS).empty())                             \
            GTEST_SKIP() << "real designs not found beside the project";       \
    } while (0)
