// Two properties of a default run, checked through the binary: the same
// input gives the same outputs, byte for byte, however loaded the machine;
// and a run whose overflow cannot go ends by itself, with its best routing,
// a line saying why, and outputs that agree with each other.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>

#include "../../tools/design_generator.h"
#include "../../tools/design_writer.h"
#include "input/input_fixture.h"
#include "placer/json_reader.h"
#include "run_tarvo.h"

namespace {

// 200 nets on 15 x 15 gcells of 4 layers, wanting twice the tracks there
// are: hundreds of rip-up iterations that never get free of overflow. Its
// .aux file's path.
std::string congestedDesign(const std::string& dir) {
    gen::Options opt;
    opt.dir = dir;
    opt.name = "gen";
    opt.nets = 200;
    opt.layers = 4;
    opt.congestion = 2.0;
    opt.seed = 3;
    gen::Design design(opt);
    design.generate();
    return gen::Writer(design).write();
}

// A process that keeps the other core busy while it lives.
class BusyProcess {
public:
    BusyProcess() : pid(fork()) {
        if (pid == 0)
            for (volatile unsigned long n = 0;; n = n + 1) {
            }
    }
    ~BusyProcess() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

private:
    pid_t pid;
};

// Standard output without the lines that report CPU time or memory.
std::string withoutTimes(const std::string& out) {
    static const std::regex timed("CPU time|VM usage|^[A-Za-z -]+: +[0-9.]+m( |$)");
    std::istringstream in(out);
    std::ostringstream kept;
    std::string line;
    while (std::getline(in, line))
        if (!std::regex_search(line, timed)) kept << line << "\n";
    return kept.str();
}

// The summary without its CPU seconds and its peak memory.
std::string summaryWithoutTimes(const std::string& text) {
    static const std::regex times("\"cpu_seconds\": \\{[^}]*\\},?|\"peak_memory_mb\": [0-9.e+-]+,?");
    return std::regex_replace(text, times, "");
}

jsontest::Value readJson(const std::string& file) {
    jsontest::Value v;
    EXPECT_TRUE(jsontest::Reader(inputtest::readText(file)).read(v)) << file;
    return v;
}

const char* const outputs[] = {"route", "subnets", "history", "hot", "picture.xpm", "placement.pl"};

// A run in `dir` that writes every output there, under the same names
// whatever the folder, so that two runs print the same lines (the picture
// gets its extension from the router).
TarvoRun routeWithEveryOutput(const std::string& aux, const std::string& pl, const std::string& dir,
                              const std::string& mode) {
    return runTarvo({aux, "-plSol", pl, mode, "-o", "route", "-WriteSubNetState", "subnets",
                     "-WriteHistoryCostsChange", "history", "-hotNets", "hot", "-plot",
                     "picture", "-WritePl", "placement.pl", "-summary", "summary.json"},
                    dir);
}

// The first line where two texts differ, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream inA(a), inB(b);
    std::string lineA, lineB;
    for (unsigned n = 1;; ++n) {
        const bool moreA = bool(std::getline(inA, lineA)), moreB = bool(std::getline(inB, lineB));
        if (!moreA && !moreB) return "";
        if (lineA != lineB || moreA != moreB)
            return "line " + std::to_string(n) + ": `" + lineA + "' and `" + lineB + "'";
    }
}

TEST(DefaultRun, SameOutputsUnderLoadInEveryGridMode) {
    inputtest::TempDir dir;
    const std::string aux = congestedDesign(dir.path());
    const std::string pl = dir.file("gen.solution.pl");
    for (const char* mode : {"-twoD", "-twoPointFiveD", "-threeD"}) {
        SCOPED_TRACE(mode);
        const std::string quiet = dir.file(std::string("quiet") + mode);
        const std::string loaded = dir.file(std::string("loaded") + mode);
        ASSERT_EQ(std::system(("mkdir '" + quiet + "' '" + loaded + "'").c_str()), 0);
        const TarvoRun first = routeWithEveryOutput(aux, pl, quiet, mode);
        TarvoRun second;
        {
            BusyProcess busy;
            second = routeWithEveryOutput(aux, pl, loaded, mode);
        }
        ASSERT_EQ(first.status, 0) << first.out;
        ASSERT_EQ(second.status, 0) << second.out;
        // Enough negotiation for the clock of the cost to matter.
        EXPECT_GT(readJson(quiet + "/summary.json").at("exit").at("rip_up_iterations").number, 100);
        for (const char* output : outputs) {
            const std::string a = inputtest::readText(quiet + "/" + output);
            const std::string b = inputtest::readText(loaded + "/" + output);
            EXPECT_FALSE(a.empty()) << output;
            EXPECT_TRUE(a == b) << output << " differs at " << firstDifference(a, b);
        }
        const std::string summaryA = summaryWithoutTimes(inputtest::readText(quiet + "/summary.json"));
        const std::string summaryB = summaryWithoutTimes(inputtest::readText(loaded + "/summary.json"));
        EXPECT_TRUE(summaryA == summaryB) << firstDifference(summaryA, summaryB);
        const std::string outA = withoutTimes(first.out), outB = withoutTimes(second.out);
        EXPECT_TRUE(outA == outB) << firstDifference(outA, outB);
    }
}

TEST(DefaultRun, UnsolvableOverflowEndsWithTheBestRoutingAndSaysWhy) {
    inputtest::TempDir dir;
    const std::string aux = congestedDesign(dir.path());
    const std::string pl = dir.file("gen.solution.pl");
    const TarvoRun run = runTarvo({aux, "-plSol", pl, "-o", dir.file("route"), "-hotNets",
                                   dir.file("hot"), "-summary", dir.file("summary.json")});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::regex stallLine(
        "Best total overflow ([0-9]+) fell by less than 1% in the last ([0-9]+) iterations \\(from "
        "([0-9]+)\\), quitting with the best routing");
    std::smatch stall;
    ASSERT_TRUE(std::regex_search(run.out, stall, stallLine)) << run.out;
    EXPECT_GE(std::stoul(stall[2]), 150u);

    const jsontest::Value summary = readJson(dir.file("summary.json"));
    const jsontest::Value& end = summary.at("exit");
    EXPECT_EQ(end.at("rip_up_stop").text, "stalled");
    EXPECT_LT(end.at("best_iteration").number, end.at("rip_up_iterations").number);
    EXPECT_EQ(summary.at("options").at("cost_clock").text, "work");
    EXPECT_TRUE(summary.at("options").at("stop_when_stalled").boolean);

    // The route file, the summary and the hot-net list tell of one routing.
    const TarvoRun check = runTarvoCheck({aux, "-plSol", pl, dir.file("route")});
    ASSERT_EQ(check.status, 0) << check.out;
    const double overflow = summary.at("statistics").at("total_overflow").number;
    const double overfull = summary.at("statistics").at("overfull_edges").number;
    EXPECT_GT(overflow, 0);
    EXPECT_TRUE(check.hasLine("total overflow: " + std::to_string(uint64_t(overflow)))) << check.out;
    EXPECT_TRUE(check.hasLine("overfull edges: " + std::to_string(uint64_t(overfull)))) << check.out;
    std::set<std::string> hotEdges;
    const std::string hot = inputtest::readText(dir.file("hot"));
    const std::regex edge("\\([0-9,]+\\)-\\([0-9,]+\\)");
    for (auto it = std::sregex_iterator(hot.begin(), hot.end(), edge); it != std::sregex_iterator(); ++it)
        hotEdges.insert(it->str());
    EXPECT_EQ(double(hotEdges.size()), overfull);
}

TEST(DefaultRun, ExplicitLimitsReplaceTheDefaultStop) {
    inputtest::TempDir dir;
    const std::string aux = congestedDesign(dir.path());
    const std::string pl = dir.file("gen.solution.pl");
    struct Case {
        std::vector<std::string> limit;
        const char* line;
        const char* stop;
        double iterations;  // 0: not checked
    };
    // The default stop would end the loop after some 150 iterations; each
    // limit ends it elsewhere, with its own line.
    const Case cases[] = {
        {{"-maxRipIter", "400"}, "Iterations exceeded, quitting", "iteration limit", 400},
        {{"-maxNonImprove", "5"}, "No improvement seen in last 5 iterations, quitting",
         "no improvement", 0},
        {{"-timeOut", "0"}, "Timeout exceeded, quitting", "time-out", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args = {aux, "-plSol", pl, "-summary", dir.file("summary.json")};
        args.insert(args.end(), c.limit.begin(), c.limit.end());
        const TarvoRun run = runTarvo(args);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(run.hasLine(c.line)) << run.out;
        EXPECT_EQ(run.out.find("quitting with the best routing"), std::string::npos);
        const jsontest::Value summary = readJson(dir.file("summary.json"));
        EXPECT_EQ(summary.at("exit").at("rip_up_stop").text, c.stop);
        if (c.iterations != 0) {
            EXPECT_EQ(summary.at("exit").at("rip_up_iterations").number, c.iterations);
        }
        EXPECT_FALSE(summary.at("options").at("stop_when_stalled").boolean);
    }
}

}  // namespace
