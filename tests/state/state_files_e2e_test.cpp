// The state files end to end: broken files rejected before any routing with
// the file and line named, and a real design's routing carried from one run
// to the next.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "generated_design.h"
#include "run_tarvo.h"
#include "input/input_fixture.h"

namespace {

const std::string tiny = examplePath("tiny/tiny");

std::string tempDir() { return inputtest::scratchDir(); }

std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << '\n';
}

TarvoRun runTiny(const std::vector<std::string>& options) {
    std::vector<std::string> args = {tiny + ".aux", "-plSol", tiny + ".pl"};
    args.insert(args.end(), options.begin(), options.end());
    return runTarvo(args);
}

// The text of the first line starting with `prefix`, empty when none.
std::string lineStarting(const TarvoRun& run, const std::string& prefix) {
    for (const std::string& line : run.lines())
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

void expectRejected(const TarvoRun& run, const std::string& file, unsigned line,
                    const std::string& message) {
    EXPECT_EQ(run.status, 1);
    const std::string error = "Error in `" + file + "', line " + std::to_string(line) + ": ";
    EXPECT_EQ(lineStarting(run, error), error + message) << run.out;
    EXPECT_EQ(lineStarting(run, "***Initial routing***"), "");
    EXPECT_EQ(lineStarting(run, "** RRR step***"), "");
    EXPECT_EQ(lineStarting(run, "***Imported initial state***"), "");
}

}  // namespace

// Each case edits a good file of the tiny design: line `line` (1-based)
// replaced by `text`, or with `keep` set, only the first `keep` lines kept.
// Its net 0 has 2 subnets; subnet 0 has 5 segments on lines 4 to 8, the first
// (0 0 0)H in two dimensions, (0 0 2)H in three, as initial routing leaves
// them (no rip-up and re-route; no layer assignment in two dimensions).
TEST(BrokenStateFiles, SubnetStateRejectedWithFileAndLine) {
    const std::string dir = tempDir();
    const std::string good2D = dir + "/good2d.txt", good3D = dir + "/good3d.txt";
    ASSERT_EQ(runTiny({"-maxRipIter", "0", "-noLayerAssign", "-WriteSubNetState", good2D}).status, 0);
    ASSERT_EQ(runTiny({"-threeD", "-maxRipIter", "0", "-WriteSubNetState", good3D}).status, 0);
    ASSERT_EQ(fileLines(good2D).at(3), "(0 0 0)H");
    ASSERT_EQ(fileLines(good3D).at(3), "(0 0 2)H");
    // The layered routes read into every grid kind, so the checks below do
    // not reject good files.
    for (const char* mode : {"-threeD", "-twoPointFiveD", "-twoD"}) {
        const TarvoRun run = runTiny({mode, "-ReadSubNetState", good3D});
        EXPECT_EQ(run.status, 0) << mode << "\n" << run.out;
        EXPECT_TRUE(run.hasLine("***Imported initial state***")) << mode;
    }

    const struct {
        const char* what;
        bool threeD;
        size_t line;
        const char* text;
        size_t keep;
        unsigned errorLine;
        std::string message;
    } cases[] = {
        {"net count", false, 1, "13", 0, 1, "the file holds 13 nets but the design has 12"},
        {"subnet count", false, 2, "3", 0, 2, "net `n0' has 2 subnets but the file gives 3"},
        {"unknown letter", false, 4, "(0 0 0)X", 0, 4, "unknown edge letter `X' (H, V or v expected)"},
        {"column outside", false, 4, "(6 0 0)H", 0, 4, "gcell (6 0) is outside the 6 x 5 grid"},
        {"row outside", false, 4, "(0 5 0)H", 0, 4, "gcell (0 5) is outside the 6 x 5 grid"},
        {"no edge there", false, 4, "(5 0 0)H", 0, 4, "the grid has no horizontal edge at (5 0 0)"},
        {"not a number", false, 4, "(0 x 0)H", 0, 4, "expected the row (an unsigned integer)"},
        {"negative", false, 4, "(0 -1 0)H", 0, 4, "expected the row (an unsigned integer)"},
        {"beyond 16 bits", false, 4, "(70000 0 0)H", 0, 4, "the column is out of range (at most 65535)"},
        {"no closing parenthesis", false, 4, "(0 0 0 H", 0, 4,
         "expected the closing parenthesis `)' but got `H'"},
        {"text after the letter", false, 4, "(0 0 0)H 7", 0, 4,
         "unexpected text `7' at the end of the line"},
        {"count not a number", false, 3, "five", 0, 3,
         "expected the number of segments of subnet 0 of net `n0' (an unsigned integer)"},
        {"ends inside a route", false, 0, nullptr, 6, 7,
         "the file ends where segment 4 of subnet 0 of net `n0' was expected"},
        {"ends before the nets", false, 0, nullptr, 1, 2,
         "the file ends where the number of subnets of net `n0' was expected"},
        {"edges do not join the ends", false, 5, "(1 1 0)H", 0, 3,
         "the segments of subnet 0 of net `n0' do not join its two ends"},
        // Subnet 1 (lines 9 to 12) then runs from (4 0) to (4 3), where net
        // n0 has no point.
        {"a path that joins no new point", false, 10, "(4 0 0)V", 0, 9,
         "the segments of subnet 1 of net `n0' join no new point of the net to those of the "
         "subnets before it"},
        {"layer outside", true, 4, "(0 0 3)H", 0, 4, "layer 3 is outside the 3 layers of the grid"},
        {"same edge twice", true, 5, "(0 0 2)H", 0, 5, "subnet 0 of net `n0' holds this edge twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = fileLines(c.threeD ? good3D : good2D);
        if (c.keep) lines.resize(c.keep);
        if (c.text) lines.at(c.line - 1) = c.text;
        const std::string file = dir + "/broken.txt";
        writeLines(file, lines);
        std::vector<std::string> options = {"-ReadSubNetState", file};
        if (c.threeD) options.push_back("-threeD");
        expectRejected(runTiny(options), file, c.errorLine, c.message);
    }

    // Extra records after the last net.
    std::vector<std::string> lines = fileLines(good2D);
    lines.push_back("1");
    writeLines(dir + "/long.txt", lines);
    expectRejected(runTiny({"-ReadSubNetState", dir + "/long.txt"}), dir + "/long.txt",
                   unsigned(lines.size()), "unexpected text after the last record");

    const TarvoRun missing = runTiny({"-ReadSubNetState", dir + "/absent.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.hasLine("cannot open " + dir + "/absent.txt for reading"));
}

TEST(BrokenStateFiles, HistoryCostsRejectedWithFileAndLine) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        unsigned errorLine;
        std::string message;
    } cases[] = {
        {"time not a number", {"soon 0"}, 1, "expected the CPU seconds (a number)"},
        {"negative count", {"1.5 -2"}, 1,
         "expected the number of changed edges (an unsigned integer)"},
        {"ends early", {"1.5 2", "(0 0 0)H<3 2>"}, 3,
         "the file ends where changed edge 2 of 2 was expected"},
        {"empty file", {}, 1, "the file ends where the CPU seconds and the number of changed edges "
                              "was expected"},
        {"via letter", {"1 1", "(1 1 0)v<3 2>"}, 2, "unknown edge letter `v' (H or V expected)"},
        {"outside the grid", {"1 1", "(1 9 0)V<3 2>"}, 2, "gcell (1 9) is outside the 6 x 5 grid"},
        {"cost not a number", {"1 1", "(1 1 0)H<high 2>"}, 2, "expected the history cost (a number)"},
        {"negative factor", {"1 1", "(1 1 0)H<3 -2>"}, 2,
         "the factor is out of range (a number from 0 to " +
             std::to_string(std::numeric_limits<float>::max()) + ")"},
        {"no closing bracket", {"1 1", "(1 1 0)H<3 2"}, 2,
         "the line ends where the closing bracket was expected"},
        {"more lines than counted", {"1 1", "(1 1 0)H<3 2>", "(2 1 0)H<3 2>"}, 3,
         "unexpected text after the last record"},
    };
    const std::string dir = tempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir + "/history.txt";
        writeLines(file, c.lines);
        expectRejected(runTiny({"-ReadHistoryCostsChange", file}), file, c.errorLine, c.message);
    }
}

// A second run that reads the first run's routes and history costs starts
// from the routing the first one ended with. The first run keeps its routes
// on the two-dimensional grid whose history costs it writes (layer
// assignment would move them onto the layered grid, which has none).
TEST(StateFilesRun, RealDesignCarriesItsRoutingIntoTheNextRun) {
    REQUIRE_REAL_DESIGNS();
    const std::string design = std::string(TARVO_BENCHMARKS) + "/serv/serv";
    const std::string dir = tempDir();
    const std::string subnets = dir + "/subnets.txt", history = dir + "/history.txt",
                      placement = dir + "/serv.pl";
    const std::vector<std::string> base = {design + ".aux", "-plSol", design + ".solution.pl"};

    std::vector<std::string> args = base;
    args.insert(args.end(), {"-noLayerAssign", "-WriteSubNetState", subnets,
                             "-WriteHistoryCostsChange", history, "-WritePl", placement});
    const TarvoRun first = runTarvo(args);
    ASSERT_EQ(first.status, 0) << first.out;

    args = base;
    args.insert(args.end(), {"-ReadSubNetState", subnets, "-ReadHistoryCostsChange", history});
    const TarvoRun second = runTarvo(args);
    ASSERT_EQ(second.status, 0) << second.out;

    // The second run's statistics right after the import against the first
    // run's final ones.
    const std::string imported = second.out.substr(second.out.find("reading subnet state file..."));
    TarvoRun importedRun;
    importedRun.out = imported;
    for (const char* figure :
         {"total wirelength ", "total number of vias ", "number of edges overfull is ",
          "total normalized overfill is "}) {
        SCOPED_TRACE(figure);
        const std::string expected = lineStarting(first, std::string("final ") + figure);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ("final " + lineStarting(importedRun, figure), expected);
    }
    const std::string changed = lineStarting(first, "Increased factor or history costs on ");
    ASSERT_FALSE(changed.empty());
    const std::string count = changed.substr(changed.rfind("on ") + 3);
    EXPECT_TRUE(second.hasLine("updating " + count.substr(0, count.find(' ')) + " edges"));

    // Every node once, after the four header lines.
    const std::vector<std::string> pl = fileLines(placement);
    ASSERT_GE(pl.size(), 4u);
    EXPECT_EQ(pl[0], "UCLA pl 1.0");
    EXPECT_EQ(pl.size() - 4, 1575u);
}

namespace {

// The figures of a statistics report that do not depend on the via factor,
// from the first report at or after `from' in the run's output.
std::vector<std::string> routingFigures(const TarvoRun& run, const std::string& from,
                                        const std::string& prefix) {
    TarvoRun rest;
    const size_t at = run.out.find(from);
    if (at == std::string::npos) return {};
    rest.out = run.out.substr(at);
    std::vector<std::string> figures;
    for (const char* figure :
         {"nets routed ", "total length for routed nets ", "total number of vias ",
          "number of edges overfull is ", "max normalized overfill is ",
          "total normalized overfill is "})
        figures.push_back(lineStarting(rest, prefix + figure).substr(prefix.size()));
    return figures;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Design {
    std::string name, aux, pl;
};

// A generated design of `nets' nets on 6 layers at medium congestion.
Design generatedDesign(const std::string& dir, uint32_t nets, uint64_t seed) {
    return {std::to_string(nets) + " nets, seed " + std::to_string(seed),
            mediumDesign(dir, nets, seed), dir + "/g.solution.pl"};
}

}  // namespace

// A routing written to the subnet state file reads back as it was, whatever
// tree rip-up and re-route left each net. A run whose grid holds the routes
// as written (the writer's own without layer assignment, three dimensions
// for layered routes) starts from the writer's final figures and, changing
// nothing, writes the same file again; a run in the writer's own grid kind
// reads the file and routes on to a route file the checker passes. The
// generated designs rebuild nets' trees during rip-up and re-route.
TEST(StateFilesRun, SubnetStateReadsBackInEveryGridKind) {
    const std::string dir = tempDir();
    std::vector<Design> designs = {{"tiny", tiny + ".aux", tiny + ".pl"},
                                   generatedDesign(tempDir(), 800, 2),
                                   generatedDesign(tempDir(), 800, 5)};
    if (!std::string(TARVO_BENCHMARKS).empty()) {
        const std::string serv = std::string(TARVO_BENCHMARKS) + "/serv/serv";
        designs.push_back({"serv", serv + ".aux", serv + ".solution.pl"});
    }
    const struct {
        const char* what;
        std::vector<std::string> options;
        bool layered;  // the file holds the layered routes of layer assignment
    } modes[] = {
        {"2-d", {}, true},
        {"2-d, no layer assignment", {"-noLayerAssign"}, false},
        {"2.5-d", {"-twoPointFiveD"}, true},
        {"2.5-d, no layer assignment", {"-twoPointFiveD", "-noLayerAssign"}, false},
        {"3-d", {"-threeD"}, false},
        {"2-d, Steiner trees", {"-initialSteiner"}, true},
        {"3-d, Steiner trees", {"-threeD", "-initialSteiner"}, false},
    };
    const std::string written = dir + "/written.txt", again = dir + "/again.txt",
                      routes = dir + "/read.route";
    for (const Design& design : designs) {
        for (const auto& mode : modes) {
            SCOPED_TRACE(design.name + ", " + mode.what);
            auto run = [&design](std::vector<std::string> options) {
                options.insert(options.begin(), {design.aux, "-plSol", design.pl});
                return runTarvo(options);
            };
            std::vector<std::string> options = mode.options;
            options.insert(options.end(), {"-WriteSubNetState", written});
            const TarvoRun writer = run(options);
            EXPECT_EQ(writer.status, 0) << writer.out;
            if (writer.status != 0) continue;

            options = mode.layered ? std::vector<std::string>{"-threeD"} : mode.options;
            options.insert(options.end(), {"-noLayerAssign", "-maxRipIter", "0", "-maxGreedyIter",
                                           "0", "-ReadSubNetState", written, "-WriteSubNetState",
                                           again});
            const TarvoRun exact = run(options);
            EXPECT_EQ(exact.status, 0) << exact.out;
            if (exact.status != 0) continue;
            EXPECT_EQ(routingFigures(exact, "reading subnet state file...", ""),
                      routingFigures(writer, "final nets routed", "final "));
            EXPECT_TRUE(fileText(again) == fileText(written));

            options = mode.options;
            options.insert(options.end(), {"-ReadSubNetState", written, "-o", routes});
            if (!mode.layered && !mode.options.empty() && mode.options[0] != "-threeD")
                options.push_back("-labyrinth");
            const TarvoRun reader = run(options);
            EXPECT_EQ(reader.status, 0) << reader.out;
            if (reader.status != 0) continue;
            const TarvoRun check = runTarvoCheck({design.aux, "-plSol", design.pl, routes});
            EXPECT_EQ(check.status, 0) << check.out;
        }
    }
}
