// The placement update end to end: moved nodes take their new positions
// during initialization, or, after an imported routing, exactly the nets of
// the moved nodes are rebuilt and routed again while every other net keeps
// its route; broken update files are refused before any node moves; and an
// imported routing carries a generated design's routing and history into
// the next run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated_design.h"
#include "tiny_copy.h"

using inputtest::Edit;

namespace {

// The example with three more cells: c12 and c13 share net n12 inside gcell
// (0,0); c14 has no net.
const std::vector<Edit> threeMoreCells = {
    {"tiny.nodes", "NumNodes : 15", "NumNodes : 18"},
    {"tiny.nodes", "   c11 40 50\n", "   c11 40 50\n   c12 20 50\n   c13 20 50\n   c14 20 50\n"},
    {"tiny.pl", "c11 270 450 : N\n", "c11 270 450 : N\nc12 10 10 : N\nc13 50 10 : N\nc14 500 10 : N\n"},
    {"solution.pl", "c11 270 450 : N\n",
     "c11 270 450 : N\nc12 10 10 : N\nc13 50 10 : N\nc14 500 10 : N\n"},
    {"tiny.nets", "NumNets : 12", "NumNets : 13"},
    {"tiny.nets", "NumPins : 29", "NumPins : 31"},
    {"tiny.nets", "NetDegree : 2   n11\n   c11 O : 6 -5\n   c2 I : 5 10\n",
     "NetDegree : 2   n11\n   c11 O : 6 -5\n   c2 I : 5 10\n"
     "NetDegree : 2   n12\n   c12 O : 0 0\n   c13 I : 0 0\n"},
};

// c7 and c9 share n9 (c7 is also on n1, c9 on n4); c13 takes n12 into gcell
// (2,0); c14 moves without nets.
const std::vector<Edit> moves = {
    {"moved.pl", "c7 150 350 : N", "c7 150 50 : N"},
    {"moved.pl", "c9 450 400 : N", "c9 250 250 : N"},
    {"moved.pl", "c13 50 10 : N", "c13 250 10 : N"},
    {"moved.pl", "c14 500 10 : N", "c14 300 10 : N"},
};

// The placement with the moves, as moved.pl.
void writeMoved(const TinyCopy& tiny, const std::vector<Edit>& edits) {
    tiny.write("moved.pl", inputtest::readText(tiny.file("solution.pl")));
    inputtest::applyEdits(tiny, edits);
}

// A subnet-state file cut into one text per net.
std::vector<std::string> netBlocks(const std::string& path) {
    std::istringstream in(inputtest::readText(path));
    std::vector<std::string> blocks;
    std::string line;
    std::getline(in, line);
    const unsigned numNets = unsigned(std::stoul(line));
    for (unsigned i = 0; i < numNets && std::getline(in, line); ++i) {
        std::string block = line + "\n";
        const unsigned subnets = unsigned(std::stoul(line));
        for (unsigned s = 0; s < subnets && std::getline(in, line); ++s) {
            block += line + "\n";
            const unsigned segments = unsigned(std::stoul(line));
            for (unsigned k = 0; k < segments && std::getline(in, line); ++k) block += line + "\n";
        }
        blocks.push_back(block);
    }
    return blocks;
}

// The lines of the run that start with one of the prefixes, in order.
std::vector<std::string> linesStarting(const TarvoRun& run, const std::vector<std::string>& prefixes) {
    std::vector<std::string> found;
    for (const std::string& line : run.lines())
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

size_t lineIndex(const TarvoRun& run, const std::string& line) {
    const std::vector<std::string> lines = run.lines();
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Only the import and the update: no rip-up, layer or greedy change follows.
const std::vector<std::string> importOnly = {"-noLayerAssign", "-initialRouteOnly"};

}  // namespace

TEST(PlacementUpdate, RebuildsAndReroutesOnlyTheNetsOfMovedNodes) {
    TinyCopy tiny(threeMoreCells);
    writeMoved(tiny, moves);
    const TarvoRun first = tiny.run({"-noLayerAssign", "-WriteSubNetState", "first.state"});
    ASSERT_EQ(first.status, 0) << first.out;

    const TarvoRun update = tiny.run(std::vector<std::string>{"-ReadSubNetState", "first.state",
                                                              "-UpdatePl", "moved.pl",
                                                              "-WriteSubNetState", "second.state"} +
                                     importOnly);
    ASSERT_EQ(update.status, 0) << update.out;
    // A net on two moved nodes is listed twice but rebuilt once.
    const std::vector<std::string> expected = {
        "updating node c7",   "pushing back net 1", "pushing back net 9",
        "updating node c9",   "pushing back net 4", "pushing back net 9",
        "updating node c13",  "pushing back net 12", "updating node c14",
        "clearing net n1",    "clearing net n4",    "clearing net n9",
        "clearing net n12",   "rerouting 1,0",      "rerouting 4,0",
        "rerouting 9,0",      "rerouting 12,0"};
    EXPECT_EQ(linesStarting(update, {"updating node", "pushing back net", "clearing net", "rerouting"}),
              expected);
    EXPECT_TRUE(update.hasLine("node c13 has changed from 50,10 to 250,10"));
    EXPECT_TRUE(update.hasLine("Restructuring 4 nets."));
    // n12 lay in one gcell: one point, no subnet; now it joins two gcells.
    EXPECT_TRUE(update.hasLine("n12 with 2 pins and 1 points."));
    EXPECT_TRUE(update.hasLine("nets routed 13 (100%)")) << update.out;

    const std::vector<std::string> before = netBlocks(tiny.file("first.state"));
    const std::vector<std::string> after = netBlocks(tiny.file("second.state"));
    ASSERT_EQ(before.size(), 13u);
    ASSERT_EQ(after.size(), 13u);
    for (size_t i = 0; i < before.size(); ++i) {
        if (i == 1 || i == 4 || i == 9 || i == 12) continue;
        EXPECT_EQ(after[i], before[i]) << "net " << i << " was not moved";
    }
    EXPECT_EQ(before[12], "0\n");
    EXPECT_EQ(after[12], "1\n2\n(0 0 0)H\n(1 0 0)H\n");

    // The whole flow after the update gives a route file that checks.
    const TarvoRun routed = tiny.run(
        {"-ReadSubNetState", "first.state", "-UpdatePl", "moved.pl", "-o", "out.route"});
    ASSERT_EQ(routed.status, 0) << routed.out;
    const TarvoRun check = runTarvoCheck({"tiny.aux", "-plSol", "moved.pl", "out.route"}, tiny.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Without an imported routing the nets are built from the moved positions:
// the run equals one given the moved placement from the start.
TEST(PlacementUpdate, WithoutImportedRoutesTheMovesTakeEffectAtInitialization) {
    TinyCopy tiny(threeMoreCells);
    writeMoved(tiny, moves);
    const TarvoRun update = tiny.run(std::vector<std::string>{"-UpdatePl", "moved.pl",
                                                              "-WriteSubNetState", "update.state"} +
                                     importOnly);
    ASSERT_EQ(update.status, 0) << update.out;
    EXPECT_LT(lineIndex(update, "node c7 has changed from 150,350 to 150,50"),
              lineIndex(update, "***Tarvo Initialized***"));
    EXPECT_TRUE(linesStarting(update, {"updating node", "Restructuring"}).empty());

    const TarvoRun direct = runTarvo(std::vector<std::string>{"tiny.aux", "-plSol", "moved.pl",
                                                              "-WriteSubNetState", "direct.state"} +
                                         importOnly,
                                     tiny.path());
    ASSERT_EQ(direct.status, 0) << direct.out;
    EXPECT_EQ(inputtest::readText(tiny.file("update.state")),
              inputtest::readText(tiny.file("direct.state")));
}

TEST(PlacementUpdate, EveryNodeInPlaceMovesNothing) {
    TinyCopy tiny;
    writeMoved(tiny, {});
    ASSERT_EQ(tiny.run({"-noLayerAssign", "-WriteSubNetState", "first.state"}).status, 0);
    const TarvoRun update = tiny.run(
        std::vector<std::string>{"-ReadSubNetState", "first.state", "-UpdatePl", "moved.pl"} +
        importOnly);
    ASSERT_EQ(update.status, 0) << update.out;
    EXPECT_TRUE(update.hasLine("reading from moved.pl ..."));
    EXPECT_TRUE(linesStarting(update, {"node ", "updating node", "original net info", "Restructuring"})
                    .empty())
        << update.out;
}

namespace {

struct BrokenUpdate {
    const char* name;
    std::vector<Edit> edits;  // on moved.pl, a copy of the placement
    std::string message;      // the whole error line
    unsigned keepLines = 0;   // when set, moved.pl keeps only its first lines
    const char* source = nullptr;  // when set, moved.pl is a copy of this file instead
};

std::ostream& operator<<(std::ostream& os, const BrokenUpdate& b) { return os << b.name; }

class BrokenUpdateFile : public testing::TestWithParam<BrokenUpdate> {};

// The example's placement has a header, a comment and an empty line, then
// its 15 nodes on lines 4 to 18, c0 first and the blockage blk0 on line 16.
// Every case also moves c0 before the fault, so a move applied early would
// show.
const BrokenUpdate brokenUpdates[] = {
    {"Truncated", {}, "Error in `moved.pl', line 9: the file ends after 5 of 15 node lines", 8},
    {"UnknownNode",
     {{"moved.pl", "c1 240 0", "cX 240 0"}},
     "Error in `moved.pl', line 5: no node of the nodes file is named `cX'"},
    {"BadNumber",
     {{"moved.pl", "c1 240 0", "c1 24O 0"}},
     "Error in `moved.pl', line 5: expected the x coordinate (a number) but got `24O'"},
    {"NodeNamedTwice",
     {{"moved.pl", "c1 240 0", "c0 30 50"}},
     "Error in `moved.pl', line 5: node `c0' is already placed on line 4"},
    {"FixedNodeMoves",
     {{"moved.pl", "blk0 220 160", "blk0 230 160"}},
     "Error in `moved.pl', line 16: fixed node `blk0' cannot move"},
    {"OffTheGrid",
     {{"moved.pl", "c1 240 0", "c1 600 0"}},
     "Error in `moved.pl', line 5: movable node `c1' at (600, 0) has a pin at (615, 40), off the "
     "routing grid (0, 0) to (600, 500)"},
    {"NotAPlacement",
     {},
     "Error in `moved.pl', line 4: no node of the nodes file is named `NumNodes'",
     0,
     "tiny.nodes"},
};

}  // namespace

TEST_P(BrokenUpdateFile, IsRefusedBeforeAnyNodeMoves) {
    const BrokenUpdate& broken = GetParam();
    TinyCopy tiny;
    if (broken.source) {
        tiny.write("moved.pl", inputtest::readText(tiny.file(broken.source)));
    } else {
        writeMoved(tiny, std::vector<Edit>{{"moved.pl", "c0 20 50", "c0 30 50"}} + broken.edits);
    }
    if (broken.keepLines) {
        std::istringstream in(inputtest::readText(tiny.file("moved.pl")));
        std::string kept, line;
        for (unsigned i = 0; i < broken.keepLines && std::getline(in, line); ++i) kept += line + "\n";
        tiny.write("moved.pl", kept);
    }
    const TarvoRun run = tiny.run({"-UpdatePl", "moved.pl"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.hasLine(broken.message)) << run.out;
    EXPECT_TRUE(linesStarting(run, {"node c0 has changed", "***Tarvo Initialized***"}).empty())
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(PlacementUpdate, BrokenUpdateFile, testing::ValuesIn(brokenUpdates),
                         [](const testing::TestParamInfo<BrokenUpdate>& info) {
                             return std::string(info.param.name);
                         });

// The update and the placement solution hold a movable node to one rule:
// every pin on the routing grid, its edges included. The same position
// gives the same verdict and message in either file.
TEST(PlacementUpdate, OffGridNodesAreRefusedAsInThePlacementSolution) {
    // c0 (20 x 50 at (x, y)) has pins at (x + 10, y + 40) and (x + 16, y + 20);
    // c11 (40 x 50) at (x + 16, y + 13) and (x + 26, y + 20).
    const struct {
        Edit move;
        bool accepted;
    } cases[] = {
        {{"", "c0 20 50 : N", "c0 5000 5000 : N"}, false},
        {{"", "c0 20 50 : N", "c0 -50 -50 : N"}, false},
        {{"", "c0 20 50 : N", "c0 -10 -20 : N"}, true},  // pins on the left and bottom edges
        {{"", "c0 20 50 : N", "c0 -11 -20 : N"}, false},
        {{"", "c0 20 50 : N", "c0 -10 -21 : N"}, false},
        {{"", "c11 270 450 : N", "c11 270 480 : N"}, true},  // a pin on the top edge
        {{"", "c11 270 450 : N", "c11 270 481 : N"}, false},
        {{"", "c11 270 450 : N", "c11 574 450 : N"}, true},  // one on the right edge
        {{"", "c11 270 450 : N", "c11 575 450 : N"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move.to);
        TinyCopy tiny;
        Edit solution = c.move, update = c.move;
        solution.file = "solution.pl";
        update.file = "moved.pl";
        writeMoved(tiny, {update});
        inputtest::applyEdits(tiny, {solution});
        const TarvoRun bySolution = tiny.run({"-maxRipIter", "1"});
        const TarvoRun byUpdate =
            runTarvo({"tiny.aux", "-plSol", "tiny.pl", "-UpdatePl", "moved.pl", "-maxRipIter", "1"},
                     tiny.path());
        EXPECT_EQ(bySolution.status, c.accepted ? 0 : 1) << bySolution.out;
        EXPECT_EQ(byUpdate.status, c.accepted ? 0 : 1) << byUpdate.out;
        if (c.accepted) continue;
        const std::vector<std::string> faults =
            linesStarting(bySolution, {"Error in `solution.pl'"});
        ASSERT_EQ(faults.size(), 1u) << bySolution.out;
        const std::string fault = faults[0].substr(std::string("Error in `solution.pl'").size());
        EXPECT_TRUE(byUpdate.hasLine("Error in `moved.pl'" + fault)) << fault << "\n"
                                                                     << byUpdate.out;
        EXPECT_NE(fault.find("movable node"), std::string::npos);
    }
}

TEST(PlacementUpdate, UnopenableFileEndsTheRun) {
    TinyCopy tiny;
    const TarvoRun run = tiny.run({"-UpdatePl", "missing.pl"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.hasLine("cannot open `missing.pl' for reading ")) << run.out;
}

// A second run that reads the first run's routes and history costs starts
// where the first ended: its statistics right after the import are the
// first run's final ones, and its history costs are the first run's, with
// or without layer assignment in the first run.
TEST(ImportedRouting, GeneratedDesignCarriesRoutesAndHistoryIntoTheNextRun) {
    inputtest::TempDir dir;
    const gen::WrittenDesign generated = congestedDesign(dir.path(), 2500);
    const std::vector<std::string> design = {generated.aux, "-plSol", generated.solution};

    // The generated design keeps some overflow: a few rip-up iterations.
    const TarvoRun first = runTarvo(design + std::vector<std::string>{
        "-maxRipIter", "5", "-noLayerAssign", "-WriteSubNetState", dir.file("first.state"),
        "-WriteHistoryCostsChange", dir.file("first.history")});
    ASSERT_EQ(first.status, 0) << first.out;
    const TarvoRun second = runTarvo(design + std::vector<std::string>{
        "-ReadSubNetState", dir.file("first.state"), "-ReadHistoryCostsChange",
        dir.file("first.history"), "-maxRipIter", "0", "-noLayerAssign",
        "-WriteHistoryCostsChange", dir.file("second.history")});
    ASSERT_EQ(second.status, 0) << second.out;

    const std::vector<std::string> lines = second.lines();
    const auto imported = std::find(lines.begin(), lines.end(), "reading subnet state file...");
    ASSERT_NE(imported, lines.end());
    for (const char* figure : {"total wirelength ", "total number of vias ",
                               "number of edges overfull is ", "total normalized overfill is "}) {
        SCOPED_TRACE(figure);
        const std::vector<std::string> finals = linesStarting(first, {std::string("final ") + figure});
        ASSERT_EQ(finals.size(), 1u);
        const auto atImport = std::find_if(imported, lines.end(), [&](const std::string& line) {
            return line.rfind(figure, 0) == 0;
        });
        ASSERT_NE(atImport, lines.end());
        EXPECT_EQ("final " + *atImport, finals[0]);
    }
    // The first line carries the CPU time of the runs; the edges follow it.
    const auto edgeLines = [&dir](const std::string& name) {
        const std::string text = inputtest::readText(dir.file(name));
        const size_t firstLineEnd = text.find('\n');
        return std::make_pair(text.substr(text.find(' '), firstLineEnd - text.find(' ')),
                              text.substr(firstLineEnd));
    };
    EXPECT_EQ(edgeLines("second.history"), edgeLines("first.history"));
    EXPECT_NE(edgeLines("first.history").first, " 0");

    // Layer assignment puts the routes on a grid without history; the
    // history written is still the negotiation's.
    const TarvoRun layered = runTarvo(design + std::vector<std::string>{
        "-maxRipIter", "5", "-WriteHistoryCostsChange", dir.file("layered.history")});
    ASSERT_EQ(layered.status, 0) << layered.out;
    EXPECT_EQ(edgeLines("layered.history"), edgeLines("first.history"));
}
