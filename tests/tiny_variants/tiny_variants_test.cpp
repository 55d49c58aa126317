// Variants of the bundled example run end to end: option values and files
// that are refused before any work (a row for every reader, with outputs
// requested that must not appear), files listed twice, placements off the
// grid, lying counts, grids beyond the die or beyond the machine, a run out
// of memory, designs with one metal layer in every grid mode, and a greedy
// pass that stops once an iteration changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "grid/grid_memory.h"
#include "tiny_copy.h"

using inputtest::Edit;

namespace {

// The example on one metal layer that carries both directions; its blockage
// still covers 2 x 2 gcells.
const std::vector<Edit> oneLayer = {
    {"tiny.route", "Grid : 6 5 3", "Grid : 6 5 1"},
    {"tiny.route", "VerticalCapacity : 0 30 0", "VerticalCapacity : 30"},
    {"tiny.route", "HorizontalCapacity : 0 0 30", "HorizontalCapacity : 30"},
    {"tiny.route", "MinWireWidth : 5 5 5", "MinWireWidth : 5"},
    {"tiny.route", "MinWireSpacing : 5 5 5", "MinWireSpacing : 5"},
    {"tiny.route", "ViaSpacing : 5 5 5", "ViaSpacing : 5"},
    {"tiny.route", "io_in 3", "io_in 1"},
    {"tiny.route", "io_out 2", "io_out 1"},
    {"tiny.route", "blk0 2 2 3", "blk0 1 1"},
};
const std::vector<Edit> noBlockage = {
    {"tiny.route", "NumBlockageNodes : 1\n   blk0 1 1", "NumBlockageNodes : 0"}};

// A few rip-up iterations at most: these runs are about other phases.
const std::vector<std::string> fewRipUps = {"-maxRipIter", "2"};

const std::vector<std::string> outputs = {
    "-o",  "out.route", "-WriteSubNetState", "out.state", "-WriteHistoryCostsChange", "out.hist",
    "-WritePl", "out.pl", "-plot", "out", "-summary", "out.json"};
const char* const outputFiles[] = {"out.route", "out.state", "out.hist",
                                   "out.pl",    "out.xpm",   "out.json"};

struct Rejected {
    const char* name;
    std::vector<std::string> args;
    std::vector<Edit> edits;
    std::string line;  // the message, a whole line of standard output
    // Files the row adds to the copy (state files, updates, options).
    std::vector<std::pair<std::string, std::string>> files = {};
    // A line the run must not reach: inputs read after initialization
    // (state files, updates) are still refused before any routing.
    std::string notReached = "***Initializing the router***";
};

std::ostream& operator<<(std::ostream& os, const Rejected& r) { return os << r.name; }

const std::string sane = " takes a number from 0 to 1000000, not ";

const Rejected rejectedRuns[] = {
    // Cost options: negative, not finite, beyond any sane design, not a number.
    {"ViaFactorNegative3d",
     {"-viaFactor", "-1", "-threeD"},
     {},
     "option -viaFactor" + sane + "`-1'"},
    {"ViaFactorNegative2_5d",
     {"-viaFactor", "-0.001", "-twoPointFiveD"},
     {},
     "option -viaFactor" + sane + "`-0.001'"},
    {"ViaFactorOverflowingCosts",
     {"-viaFactor", "1e308", "-threeD"},
     {},
     "option -viaFactor" + sane + "`1e308'"},
    {"ViaFactorInfinite", {"-viaFactor", "inf"}, {}, "option -viaFactor" + sane + "`inf'"},
    {"EpsilonOverflowingCosts",
     {"-epsilon", "1e308", "-threeD"},
     {},
     "option -epsilon" + sane + "`1e308'"},
    {"EpsilonNotANumber", {"-epsilon", "nan"}, {}, "option -epsilon" + sane + "`nan'"},
    {"EpsilonJunk", {"-epsilon", "0.5x"}, {}, "option -epsilon" + sane + "`0.5x'"},
    {"HistIncNegativeUnadjusted",
     {"-noAdjust", "-histInc", "-2"},
     {},
     "option -histInc" + sane + "`-2'"},
    {"RCapJustAboveBound", {"-rCap", "1000000.5"}, {}, "option -rCap" + sane + "`1000000.5'"},
    {"PinBlockageFactorNegative",
     {"-PinBlockageFactor", "-0.5"},
     {},
     "option -PinBlockageFactor" + sane + "`-0.5'"},
    {"StuckIterZero",
     {"-stuckIter", "0"},
     {},
     "option -stuckIter takes a period of at least 1 iteration, not `0'"},

    // Files.
    {"NodeDefinedTwice",
     {},
     {{"tiny.nodes", "   c3 20 50", "   c1 20 50"}},
     "Error in `tiny.nodes', line 10: node `c1' is already defined on line 8"},
    {"NodesFileListedTwice",
     {},
     {{"tiny.aux", "tiny.nodes", "tiny.nodes tiny.nodes"}},
     "Error in `tiny.aux', line 1: `tiny.nodes' is listed twice: a design has one nodes file"},
    {"NetDefinedTwice",
     {},
     {{"tiny.nets", "NetDegree : 2   n1\n", "NetDegree : 2   n0\n"}},
     "Error in `tiny.nets', line 11: net `n0' is already defined on line 7"},
    {"SecondRoutingResourcesFile",
     {},
     {{"tiny.aux", "tiny.route", "tiny.route other.route"}},
     "Error in `tiny.aux', line 1: `other.route' is a second routing-resources file after "
     "`tiny.route': a design has one routing-resources file",
     {{"other.route", "never read\n"}}},
    // c0 (20 x 50) has pins 10 and 20 units off its centre; c11 (40 x 50)
    // has one 5 units below it, which lies on the grid's top edge when c11
    // stands at y = 480.
    {"MovableNodeBeyondTheDie",
     {},
     {{"solution.pl", "c0 20 50 : N", "c0 5000 5000 : N"}},
     "Error in `solution.pl', line 4: movable node `c0' at (5000, 5000) has a pin at (5010, 5040), "
     "off the routing grid (0, 0) to (600, 500)"},
    {"MovableNodeBelowTheDie",
     {},
     {{"solution.pl", "c0 20 50 : N", "c0 -50 -50 : N"}},
     "Error in `solution.pl', line 4: movable node `c0' at (-50, -50) has a pin at (-40, -10), "
     "off the routing grid (0, 0) to (600, 500)"},
    {"MovablePinOneUnitAboveTheGrid",
     {},
     {{"solution.pl", "c11 270 450 : N", "c11 270 481 : N"}},
     "Error in `solution.pl', line 15: movable node `c11' at (270, 481) has a pin at (296, 501), "
     "off the routing grid (0, 0) to (600, 500)"},
    {"NodePlacedTwice",
     {},
     {{"tiny.pl", "c3 110 150 : S", "c1 110 150 : S"}},
     "Error in `tiny.pl', line 7: node `c1' is already placed on line 5"},
    {"NodePlacedTwiceInSolution",
     {},
     {{"solution.pl", "c3 110 150 : S", "c1 110 150 : S"}},
     "Error in `solution.pl', line 7: node `c1' is already placed on line 5"},
    {"NumPinsFarAbovePins",
     {},
     {{"tiny.nets", "NumPins : 29", "NumPins : 4294967295"}},
     "Error in `tiny.nets', line 5: NumPins is 4294967295 but the nets have 29 pins"},
    {"NumPinsOneBelowPins",
     {},
     {{"tiny.nets", "NumPins : 29", "NumPins : 28"}},
     "Error in `tiny.nets', line 5: NumPins is 28 but the nets have 29 pins"},
    // One row per reader, each with the outputs requested (the tests of each
    // reader hold its other faults).
    {"AuxUnknownFileKind",
     {},
     {{"tiny.aux", "tiny.wts", "tiny.txt"}},
     "Error in `tiny.aux', line 1: cannot tell what `tiny.txt' holds from its name"},
    {"NodesHeightNotANumber",
     {},
     {{"tiny.nodes", "   c1 30 50", "   c1 30 5x0"}},
     "Error in `tiny.nodes', line 8: expected the node height (an unsigned integer) but got `5x0'"},
    {"ShapesEndEarly",
     {},
     {{"tiny.shapes", "NumNonRectangularNodes : 0", "NumNonRectangularNodes : 1"}},
     "Error in `tiny.shapes', line 5: the file ends after 0 of 1 non-rectangular nodes"},
    {"RowsEndEarly",
     {},
     {{"tiny.scl", "NumRows : 10", "NumRows : 11"}},
     "Error in `tiny.scl', line 96: the file ends after 10 of 11 rows"},
    {"OptionsFileUnknownOption",
     {"-Vemo12Options", "options"},
     {},
     "-bogus in `options', line 2 is not recognized",
     {{"options", "-maxRipIter 3\n-bogus\n"}}},
    {"OptionsFileCountWraps",
     {"-Vemo12Options", "options"},
     {},
     "-maxRipIter in `options', line 1 takes a whole number from 0 to 4294967295",
     {{"options", "-maxRipIter 4294967296\n"}}},
    {"UnknownCommandLineOption", {"-bogus"}, {}, "unknown commandline option `-bogus'"},
    {"SubnetStateOfAnotherDesign",
     {"-ReadSubNetState", "in.state"},
     {},
     "Error in `in.state', line 1: the file holds 13 nets but the design has 12",
     {{"in.state", "13\n"}},
     "** RRR step***"},
    {"HistoryCostsTimeNotANumber",
     {"-ReadHistoryCostsChange", "in.hist"},
     {},
     "Error in `in.hist', line 1: expected the CPU seconds (a number)",
     {{"in.hist", "soon 0\n"}},
     "***Initial routing***"},
    {"UpdateUnknownNode",
     {"-UpdatePl", "moved.pl"},
     {},
     "Error in `moved.pl', line 3: no node of the nodes file is named `cX'",
     {{"moved.pl", "UCLA pl 1.0\n\ncX 1 1 : N\n"}},
     "***Tarvo Initialized***"},
};

class RejectedRunTest : public testing::TestWithParam<Rejected> {};

TEST_P(RejectedRunTest, EndsWithItsMessageAndStatusOneBeforeAnyWork) {
    const Rejected& rejected = GetParam();
    TinyCopy tiny(rejected.edits);
    for (const auto& file : rejected.files) tiny.write(file.first, file.second);
    const TarvoRun run = tiny.run(rejected.args + outputs);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.hasLine(rejected.line)) << run.out;
    EXPECT_FALSE(run.hasLine(rejected.notReached)) << run.out;
    EXPECT_EQ(run.err, "");
    for (const char* name : outputFiles) EXPECT_FALSE(tiny.exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, RejectedRunTest, testing::ValuesIn(rejectedRuns),
                         [](const testing::TestParamInfo<Rejected>& info) {
                             return info.param.name;
                         });

// A net reaching more gcells than a net's 16-bit subnet numbering can hold
// (65537 on a grid of 2 x 2 unit gcells) is refused, not asserted on.
TEST(TinyVariants, NetBeyondTheSubnetNumberingIsRefused) {
    TinyCopy tiny({{"tiny.route", "Grid : 6 5 3", "Grid : 300 250 3"},
                   {"tiny.route", "TileSize : 100 100", "TileSize : 2 2"},
                   {"tiny.nets", "NumNets : 12", "NumNets : 13"},
                   {"tiny.nets", "NumPins : 29", "NumPins : 65566"}});
    // Pins on node c0 (20 x 50 at (20, 50)), one per gcell, row by row.
    std::string net = "NetDegree : 65537   wide\n";
    for (int k = 0; k < 65537; ++k)
        net += "   c0 I : " + std::to_string(k % 290 * 2 + 1 - 30) + " " +
               std::to_string(k / 290 * 2 + 1 - 75) + "\n";
    tiny.write("tiny.nets", inputtest::readText(tiny.file("tiny.nets")) + net);
    const TarvoRun run = tiny.run(outputs);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.hasLine("Error: net `wide' has pins in 65537 gcells; a net can reach at most "
                            "65536 gcells (65535 subnets)"))
        << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    EXPECT_FALSE(run.hasLine("***Initial routing***"));
    for (const char* name : outputFiles) EXPECT_FALSE(tiny.exists(name)) << name;
}

// Values at the edges of the accepted range route the example.
TEST(TinyVariants, LargeButSaneValuesRoute) {
    const std::vector<std::vector<std::string>> cases = {
        {"-viaFactor", "1000000", "-threeD"},  {"-epsilon", "1e6", "-threeD"},
        {"-viaFactor", "0", "-twoPointFiveD"}, {"-noAdjust", "-histInc", "1000000"},
        {"-rCap", "1000000", "-epsilon", "0"}, {"-stuckIter", "1"},
    };
    TinyCopy tiny;
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TarvoRun run = tiny.run(args + fewRipUps);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(run.hasLine("final nets routed 12 (100%)")) << run.out;
    }
}

// A grid that covers the die and that the machine could hold, but that
// needs more memory than the process may have: the allocation that fails
// ends the run with a message, whatever phase it is in.
TEST(TinyVariants, RunOutOfMemoryEndsWithStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    TinyCopy tiny(oneLayer + std::vector<Edit>{
                                 {"tiny.route", "Grid : 6 5 1", "Grid : 3000 3000 1"},
                                 {"tiny.route", "TileSize : 100 100", "TileSize : 1 1"},
                                 {"tiny.pl", "io_out 590 250", "io_out 2990 2990"},
                                 {"solution.pl", "io_out 590 250", "io_out 2990 2990"},
                             });
    const TarvoRun run = tiny.run(outputs, "ulimit -v 200000");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.hasLine(
        "Error: out of memory: the design needs more memory than this machine can give"))
        << run.out;
    EXPECT_EQ(run.err, "");
    for (const char* name : outputFiles) EXPECT_FALSE(tiny.exists(name)) << name;
}

// Every kind of file listed a second time, by the same name or another, is
// refused at its place in the .aux file before any file is read twice.
TEST(TinyVariants, EveryKindListedTwiceIsRefused) {
    const struct {
        const char* file;
        const char* kind;
    } kinds[] = {{"tiny.nodes", "nodes"},
                 {"tiny.nets", "nets"},
                 {"tiny.wts", "weights"},
                 {"tiny.pl", "placement"},
                 {"tiny.scl", "rows"},
                 {"tiny.shapes", "shapes"},
                 {"tiny.route", "routing-resources"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.file);
        const std::string other = std::string("more") + (std::strchr(k.file, '.'));
        for (const std::string& second : {std::string(k.file), other}) {
            TinyCopy tiny({{"tiny.aux", "tiny.route", "tiny.route " + second}});
            tiny.write(other, inputtest::readText(tiny.file(k.file)));
            const TarvoRun run = tiny.run(outputs);
            EXPECT_EQ(run.status, 1);
            const std::string fault = second == k.file ? "`" + second + "' is listed twice"
                                                       : "`" + second + "' is a second " + k.kind +
                                                             " file after `" + k.file + "'";
            EXPECT_TRUE(run.hasLine("Error in `tiny.aux', line 1: " + fault +
                                    ": a design has one " + k.kind + " file"))
                << run.out;
            EXPECT_FALSE(run.hasLine("Finished parsing `tiny.aux"));
            for (const char* name : outputFiles) EXPECT_FALSE(tiny.exists(name)) << name;
        }
    }
}

// Fixed nodes stand where the placement puts them, on the grid or not (their
// pins are taken to the border gcells), and a movable node's pin may lie on
// the grid's edge.
TEST(TinyVariants, FixedNodesOffTheGridAndPinsOnItsEdgeRoute) {
    TinyCopy tiny({{"solution.pl", "io_in 0 240", "io_in -100 240"},
                   {"solution.pl", "io_out 590 250", "io_out 5000 250"},
                   {"solution.pl", "blk0 220 160", "blk0 5000 5000"},
                   {"solution.pl", "c11 270 450", "c11 270 480"}});
    const TarvoRun run = tiny.run(std::vector<std::string>{"-o", "out.route"} + fewRipUps);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.hasLine("final nets routed 12 (100%)")) << run.out;
    const TarvoRun check =
        runTarvoCheck({"tiny.aux", "-plSol", "solution.pl", "out.route"}, tiny.path());
    EXPECT_EQ(check.status, 0) << check.out;
}

// A grid larger than the placed design routes, with one line of warning
// when most of its gcells lie beyond the rows and nodes.
TEST(TinyVariants, GridMostlyBeyondTheDieRoutesWithAWarning) {
    TinyCopy tiny({{"tiny.route", "Grid : 6 5 3", "Grid : 11 10 3"}});
    const TarvoRun run = tiny.run(std::vector<std::string>{"-o", "out.route"} + fewRipUps);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(
        run.hasLine("Warning: the grid of 11 x 10 gcells of 100 x 100 units lies mostly outside "
                    "the die, (0, 0) "
                    "to (600, 500) by its rows and nodes: only 30 of its 110 gcells meet the die"))
        << run.out;
    EXPECT_TRUE(run.hasLine("final nets routed 12 (100%)")) << run.out;
    const TarvoRun check =
        runTarvoCheck({"tiny.aux", "-plSol", "solution.pl", "out.route"}, tiny.path());
    EXPECT_EQ(check.status, 0) << check.out;

    const TarvoRun fitting = TinyCopy().run(fewRipUps);
    EXPECT_EQ(fitting.out.find("Warning"), std::string::npos);
}

// A grid whose records alone need more memory than the machine has is
// refused before anything is allocated, with its line and both figures.
TEST(TinyVariants, GridBeyondTheMachinesMemoryIsRefused) {
    TarvoParams params;
    params.twoD = params.twoPointFiveD = false;
    params.threeD = true;
    Tarvo grid(params, 0.0);
    grid.xTiles = grid.yTiles = 20000;
    grid.numLayers = 3;
    grid.vertCaps = {0, 30, 0};
    grid.horizCaps = {0, 0, 30};
    const uint64_t needed = gridMemoryBytes(grid);
    if (needed <= physicalMemoryBytes()) GTEST_SKIP() << "this machine could hold the grid";
    TinyCopy tiny({{"tiny.route", "Grid : 6 5 3", "Grid : 20000 20000 3"}});
    const TarvoRun run = tiny.run(std::vector<std::string>{"-threeD"} + outputs);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        run.hasLine("Error in `tiny.route', line 5: the grid of 20000 x 20000 gcells on 3 layers "
                    "needs at least " +
                    gibibytes(needed) + " of memory, more than the " +
                    gibibytes(physicalMemoryBytes()) + " this machine has"))
        << run.out;
    EXPECT_FALSE(run.hasLine("***Initializing the router***"));
    for (const char* name : outputFiles) EXPECT_FALSE(tiny.exists(name)) << name;
}

// A header count far above the records, in a file padded with blank lines
// to a few megabytes: the reservation is bounded by the records the file
// can hold, so the run ends with the count's fault and not out of memory,
// also under an address-space limit a reservation by bytes would break.
TEST(TinyVariants, LyingCountInAPaddedFileIsAnInputError) {
    const std::string padding(3 << 20, '\n');
    const std::string huge = "4000000000";
    const struct {
        const char* file;
        Edit count;
        bool padAtEnd;  // else the padding follows the count's line
        std::string fault;
    } cases[] = {
        {"tiny.nodes",
         {"tiny.nodes", "NumNodes : 15", "NumNodes : " + huge},
         true,
         "the file ends after 15 of 4000000000 node lines"},
        {"tiny.nets",
         {"tiny.nets", "NumNets : 12", "NumNets : " + huge},
         true,
         "the file ends after 12 of 4000000000 nets"},
        {"tiny.nets",
         {"tiny.nets", "NetDegree : 2   n11", "NetDegree : " + huge + "   n11"},
         true,
         "the file ends where a pin's node name was expected"},
        {"tiny.scl",
         {"tiny.scl", "NumRows : 10", "NumRows : " + huge},
         false,
         "the file ends after 10 of 4000000000 rows"},
        {"tiny.shapes",
         {"tiny.shapes", "NumNonRectangularNodes : 0", "NumNonRectangularNodes : 1\nc0 : " + huge},
         true,
         "the file ends where a shape name was expected"},
        {"tiny.route",
         {"tiny.route", "blk0 2 2 3", "blk0 " + huge + " 2 3"},
         true,
         "the file ends where the blocked layer was expected"},
    };
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit = "";  // the sanitizer needs more address space
#else
    const std::string limit = "ulimit -v 150000";
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count.to);
        Edit count = c.count;
        if (!c.padAtEnd) count.to += padding;
        TinyCopy tiny({count});
        if (c.padAtEnd) tiny.write(c.file, inputtest::readText(tiny.file(c.file)) + padding);
        const std::string text = inputtest::readText(tiny.file(c.file));
        const size_t lastLine = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
        const TarvoRun run = tiny.run(outputs, limit);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.hasLine("Error in `" + std::string(c.file) + "', line " +
                                std::to_string(lastLine) + ": " + c.fault))
            << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
        EXPECT_FALSE(run.hasLine("***Initializing the router***"));
        for (const char* name : outputFiles) EXPECT_FALSE(tiny.exists(name)) << name;
    }
}

// One metal layer, with and without a blockage over several gcells, routes
// in every grid mode; two and a half dimensions need a second layer, so that
// run routes on the two-dimensional grid, exactly as -twoD does.
TEST(TinyVariants, OneMetalLayerRoutesInEveryGridMode) {
    for (const auto& blockage : {std::vector<Edit>{}, noBlockage}) {
        SCOPED_TRACE(blockage.empty() ? "with the blockage" : "without blockages");
        TinyCopy tiny(oneLayer + blockage);
        for (const std::string mode : {"-twoD", "-twoPointFiveD", "-threeD"}) {
            SCOPED_TRACE(mode);
            const TarvoRun run = tiny.run(
                std::vector<std::string>{mode, "-WriteSubNetState", mode.substr(1) + ".state"} +
                fewRipUps);
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(run.hasLine("final nets routed 12 (100%)")) << run.out;
            EXPECT_EQ(run.hasLine("Only one metal layer - routing in 2D."),
                      mode == "-twoPointFiveD");
        }
        EXPECT_EQ(inputtest::readText(tiny.file("twoPointFiveD.state")),
                  inputtest::readText(tiny.file("twoD.state")));
    }
}

// The lines of the final report that do not measure time or memory.
std::vector<std::string> finalFigures(const TarvoRun& run) {
    std::vector<std::string> figures;
    for (const std::string& line : run.lines())
        if (line.rfind("final ", 0) == 0 && line.find("CPU time") == std::string::npos &&
            line.find("VM usage") == std::string::npos)
            figures.push_back(line);
    return figures;
}

// Greedy improvement is deterministic, so it stops after an iteration that
// changed no route; the routes and figures are those of a run limited to
// exactly as many iterations.
TEST(TinyVariants, GreedyPassStopsOnceNothingChanges) {
    const std::regex stopLine("greedy improvement iteration ([0-9]+) changed no route: stopping");
    TinyCopy tiny;
    for (const std::string mode : {"-twoD", "-twoPointFiveD", "-threeD"}) {
        SCOPED_TRACE(mode);
        const TarvoRun many = tiny.run(std::vector<std::string>{mode, "-maxGreedyIter", "100000",
                                                                "-WriteSubNetState", "many.state"} +
                                       fewRipUps);
        ASSERT_EQ(many.status, 0) << many.out << many.err;
        std::smatch stop;
        ASSERT_TRUE(std::regex_search(many.out, stop, stopLine)) << many.out;
        const std::string taken = stop[1];
        EXPECT_EQ(inputtest::countOf(many.out, "\nexamining "), std::stoul(taken));

        const TarvoRun exact =
            tiny.run(std::vector<std::string>{mode, "-maxGreedyIter", taken, "-WriteSubNetState",
                                              "exact.state"} +
                     fewRipUps);
        ASSERT_EQ(exact.status, 0) << exact.out << exact.err;
        EXPECT_FALSE(std::regex_search(exact.out, stopLine));  // no iteration was left to skip
        EXPECT_EQ(inputtest::readText(tiny.file("many.state")),
                  inputtest::readText(tiny.file("exact.state")));
        EXPECT_EQ(finalFigures(many), finalFigures(exact));
        EXPECT_FALSE(finalFigures(many).empty());
    }
}

}  // namespace
