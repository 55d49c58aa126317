// Reading valid benchmarks in process: the records every reader fills, the
// summaries they print, and the conventions of the .aux file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstring>

#include "input_fixture.h"
#include "io/bookshelf_reader.h"
#include "run_tarvo.h"

using namespace inputtest;

namespace {

// The shared start of the ReadSmall tests: each test gets its own copy of the benchmark and its
// own parsed router, so none sees changes of another. The order of the members matters: router's
// initializer asks bench for the solution path, so bench must be built first, and it also goes
// last, removing the folder once the router is gone.
struct ReadSmall : testing::Test {
    SmallBenchmark bench;
    Tarvo router{paramsWithSolution(bench.solution()), 0.0};
    std::string out;

    // The whole parse runs before each test body, so the tests look at finished records. The
    // output is kept for the test that compares the summaries.
    void SetUp() override { out = captured([&] { router.parseInput(bench.aux()); }); }

    // Finds a node by its name through the index. Both lookups use at(), so an unknown name or a
    // bad index throws and fails the test instead of adding an entry or reading past the end.
    const Node& node(const std::string& name) const {
        return router.nodes.at(router.nodeNameToIdx.at(name));
    }
};

TEST_F(ReadSmall, NodesKeepFileOrderKindsAndSizes) {
    // An assertion, not an expectation: the loop below indexes six nodes and must not run on
    // fewer.
    ASSERT_EQ(router.nodes.size(), 6u);
    const struct {
        const char* name;
        NodeType type;
        LenType width, height;
    } expected[] = {{"a", MOVEABLE, 10, 4},  {"b", MOVEABLE, 20, 10},   {"c", MOVEABLE, 8, 8},
                    {"blk", TERMINAL, 100, 60}, {"L", TERMINAL, 60, 60}, {"pad", TERMINAL_NI, 4, 4}};
    // The same i serves the node list, the name index and the table, so a node stored out of file
    // order or indexed under another number fails here.
    for (IdType i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(router.nodes[i].name, expected[i].name);
        EXPECT_EQ(router.nodeNameToIdx.at(expected[i].name), i);
        EXPECT_EQ(router.nodes[i].type, expected[i].type);
        EXPECT_EQ(router.nodes[i].shapes[0].width, expected[i].width);
        EXPECT_EQ(router.nodes[i].shapes[0].height, expected[i].height);
    }
}

TEST_F(ReadSmall, SolutionPositionsOverrideThePlacementButNotItsOrientation) {
    EXPECT_DOUBLE_EQ(node("a").shapes[0].lowerLeftX, 30.0);  // 10.5 in the placement file
    EXPECT_DOUBLE_EQ(node("a").shapes[0].lowerLeftY, 40.0);
    EXPECT_EQ(node("a").orientation, 'F');  // "FS": its first letter
    EXPECT_EQ(node("c").orientation, 'S');
    EXPECT_EQ(node("b").orientation, 'N');
    EXPECT_DOUBLE_EQ(node("b").shapes[0].lowerLeftX, 160.0);
    EXPECT_DOUBLE_EQ(node("pad").shapes[0].lowerLeftY, 140.0);
}

TEST_F(ReadSmall, NonRectangularNodeKeepsItsOutlineFirst) {
    const Node& l = node("L");
    // Three shapes: the outline, then the two rectangles that make up the node. Asserted because
    // the indices below rely on it.
    ASSERT_EQ(l.shapes.size(), 3u);
    EXPECT_EQ(l.shapes[0].width, 60u);  // outline from the nodes file
    // The first rectangle starts at y 100 and is 30 high, so the second starts at 100 + 30 = 130.
    // It is 30 wide on a base of 60, which gives the L.
    EXPECT_DOUBLE_EQ(l.shapes[1].lowerLeftX, 200.0);
    EXPECT_DOUBLE_EQ(l.shapes[1].lowerLeftY, 100.0);
    EXPECT_EQ(l.shapes[1].width, 60u);
    EXPECT_EQ(l.shapes[1].height, 30u);
    EXPECT_DOUBLE_EQ(l.shapes[2].lowerLeftY, 130.0);
    EXPECT_EQ(l.shapes[2].width, 30u);
    // A plain rectangle has the outline alone, so entries from index 1 up mark a node made of
    // several rectangles.
    EXPECT_EQ(node("blk").shapes.size(), 1u);
}

TEST_F(ReadSmall, NetsKeepPinsOffsetsAndTheirOrder) {
    ASSERT_EQ(router.nets.size(), 4u);
    const Net& n1 = router.nets[0];
    EXPECT_EQ(n1.name, "n1");
    ASSERT_EQ(n1.pins.size(), 3u);
    EXPECT_EQ(n1.pins[0].nodeName, "a");
    EXPECT_EQ(n1.pins[0].type, 'O');
    EXPECT_DOUBLE_EQ(n1.pins[0].offsetX, -2.5);
    EXPECT_DOUBLE_EQ(n1.pins[0].offsetY, 1.0);
    EXPECT_EQ(n1.pins[2].nodeName, "pad");
    EXPECT_EQ(n1.pins[2].type, 'B');
    EXPECT_DOUBLE_EQ(n1.pins[2].offsetY, -1.0);
    EXPECT_EQ(router.nets[2].pins.size(), 1u);  // a net of degree 1 is kept
    EXPECT_EQ(router.nets[3].name, "n3");
    EXPECT_DOUBLE_EQ(router.nets[3].pins[2].offsetX, -3.0);

    // The per-net lists run parallel to the nets: entry i of the names, ids and counters belongs
    // to net i. The segment and via counters must already have four entries, at zero, although
    // nothing has been routed.
    EXPECT_EQ(router.netNameToIdx.at("n3"), 3u);
    EXPECT_EQ(router.netNameToIdx.size(), 4u);
    EXPECT_EQ(router.netNames, (std::vector<std::string>{"n1", "n2", "single", "n3"}));
    EXPECT_EQ(router.netIds, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(router.numSegments, (std::vector<uint32_t>(4, 0)));
    EXPECT_EQ(router.numVias, (std::vector<uint32_t>(4, 0)));
}

TEST_F(ReadSmall, RoutingResourcesAreStoredByZeroBasedLayer) {
    EXPECT_EQ(router.xTiles, 4u);
    EXPECT_EQ(router.yTiles, 3u);
    EXPECT_EQ(router.numLayers, 3u);
    // Tiles of one layer only, 4 * 3 = 12; the three layers are not multiplied in.
    EXPECT_EQ(router.xyTiles, 12u);
    // Index 1 is the file's layer 2 and index 2 its layer 3. The capacities differ by direction
    // and layer, so a swapped direction or an index off by one shows.
    EXPECT_EQ(router.vertCaps, (std::vector<CapType>{0, 20, 0}));
    EXPECT_EQ(router.horizCaps, (std::vector<CapType>{0, 0, 30}));
    EXPECT_EQ(router.minWidths, (std::vector<CapType>{1, 1, 2}));
    EXPECT_EQ(router.minSpacings, (std::vector<CapType>{1, 1, 3}));
    EXPECT_EQ(router.viaSpacings, (std::vector<CapType>{1, 2, 3}));
    EXPECT_EQ(router.minX, 0u);
    EXPECT_EQ(router.tileWidth, 100u);
    EXPECT_EQ(router.tileHeight, 100u);
    EXPECT_DOUBLE_EQ(router.blockPorosity, 0.5);
}

TEST_F(ReadSmall, PinLayersAndBlockedLayersAreZeroBased) {
    EXPECT_EQ(node("pad").pinLayer, 2u);  // written as layer 3
    // A node without a written pin layer stays at 0. That is also the index of layer 1, so the
    // value alone does not tell the two cases apart.
    EXPECT_EQ(node("a").pinLayer, 0u);
    EXPECT_EQ(node("blk").blockedLayers, (std::vector<uint32_t>{0, 2}));  // layers 1 and 3
    EXPECT_EQ(node("L").blockedLayers, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(node("pad").blockedLayers.empty());
}

TEST_F(ReadSmall, RowsAreReadInFileOrder) {
    ASSERT_EQ(router.rows.size(), 2u);
    // The rows differ in spacing, origin and site count, yet both end at x 400, the width of the 4
    // tiles of 100: 0 + 200 * 2 and 10 + 130 * 3. Row 1 begins at 50, where row 0 with its height
    // of 50 ends.
    const Row& r0 = router.rows[0];
    const Row& r1 = router.rows[1];
    EXPECT_EQ(r0.coordinate, 0u);
    EXPECT_EQ(r0.height, 50u);
    EXPECT_EQ(r0.siteWidth, 2u);
    EXPECT_EQ(r0.siteSpacing, 2u);
    EXPECT_EQ(r0.siteOrient, 'N');
    EXPECT_EQ(r0.siteSym, 'Y');
    EXPECT_EQ(r0.subRowOrigin, 0u);
    EXPECT_EQ(r0.numSites, 200u);
    EXPECT_EQ(r1.coordinate, 50u);
    EXPECT_EQ(r1.siteSpacing, 3u);
    EXPECT_EQ(r1.siteOrient, 'S');
    EXPECT_EQ(r1.subRowOrigin, 10u);
    EXPECT_EQ(r1.numSites, 130u);
}

TEST_F(ReadSmall, PrintsEverySummaryWithItsSpacing) {
    const std::string dir = bench.path() + "/";
    // The order of the lines is the order of reading: the files of the .aux first, the solution
    // only after the parse has finished, which is how its positions come to replace those of the
    // placement file. The terminal counts add up as 2 fixed + 1 fixed_NI = 3.
    const std::vector<std::string> lines = {
        "Reading from `" + dir + "small.aux' ...",
        "Reading from `" + dir + "small.nodes' ...",
        "Total Nodes             : 6",
        "Terminal Nodes          : 3",
        "Fixed Terminal Nodes    : 2",
        "Fixed_NI Terminal Nodes : 1",
        "Reading from `" + dir + "small.nets' ...",
        "Total Nets          : 4",
        "Total Pins          : 9",
        "Maximum net degree  : 3",
        "Reading from `" + dir + "small.pl' ...",
        "Total Nodes  : 6",
        "Reading from `" + dir + "small.scl' ...",
        "Reading from `" + dir + "small.shapes' ...",
        "Total Non-Rectangular Nodes  : 1",
        "Reading from `" + dir + "small.route' ...",
        "Num Layers           : 3",
        "Grid                 : 4 X 3",
        "Tile Size            : 100 X 100",
        "Num Terminal_NI      : 1",
        "Num Blockages        : 2",
        "Block Porosity       : 0.5",
        "Finished parsing `" + dir + "small.aux",
        "Reading placement solution file...",
        "Reading from `" + dir + "small.solution.pl' ...",
    };
    std::string expected;
    for (const std::string& line : lines) expected += line + "\n";
    EXPECT_EQ(out, expected);  // also: the absent weights file is never opened, and the
                               // blanks after the last listed name read nothing twice
}

// The name index must agree with the ordered map: the last node of a name.
TEST(ReadAux, PathWithoutDirectoryReadsFromTheWorkingDirectory) {
    SmallBenchmark bench;
    char previous[PATH_MAX];
    // The working directory belongs to the whole process, so the old one is kept for the tests
    // that follow.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(bench.path().c_str()), 0);
    Tarvo router(paramsWithSolution("small.solution.pl"), 0.0);
    const std::string out = captured([&] { router.parseInput("small.aux"); });
    // Restored before any result is checked; no assertion stands between the two changes, so a
    // failed check cannot leave later tests in this folder.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(hasLine(out, "Reading from `small.nodes' ...")) << out;
    EXPECT_TRUE(hasLine(out, "Finished parsing `small.aux")) << out;
    EXPECT_EQ(router.nodes.size(), 6u);
}

TEST(ReadNets, HeaderPinCountIsPrintedAndEmptyBodyHasDegreeZero) {
    TempDir dir;
    // The nets are read on their own: no nodes file has introduced a or b, so this reader must
    // keep pins without needing the nodes first.
    dir.write("odd.nets", "UCLA nets 1.0\n\nNumNets : 1\nNumPins : 2\n\nNetDegree : 2 x\n"
                          "   a I : 0 0\n   b O : 1 1\n");
    dir.write("empty.nets", "UCLA nets 1.0\n# nothing\nNumNets : 0\nNumPins : 0\n");
    Tarvo router(TarvoParams(), 0.0);
    std::string out = captured([&] { router.parseInputNets(dir.file("odd.nets")); });
    EXPECT_TRUE(hasLine(out, "Total Pins          : 2")) << out;
    EXPECT_EQ(router.nets.at(0).pins.size(), 2u);

    // A second router, so that nets from the first file cannot stand in for those of the empty
    // one.
    Tarvo empty(TarvoParams(), 0.0);
    out = captured([&] { empty.parseInputNets(dir.file("empty.nets")); });
    EXPECT_TRUE(hasLine(out, "Maximum net degree  : 0")) << out;
    EXPECT_TRUE(empty.nets.empty());
}

TEST(ReadRows, NoRowsLeavesTheRestUnreadEvenWhenNothingFollows) {
    TempDir dir;
    // This file ends right after the 0, without a line end, so the reader must accept the end of
    // the file there. The other one goes on with text that would fail as a row if it were read.
    dir.write("bare.scl", "UCLA scl 1.0\nNumRows : 0");
    dir.write("junk.scl", "UCLA scl 1.0\n\nNumRows : 0\nthis is not a row\n");
    for (const char* file : {"bare.scl", "junk.scl"}) {
        SCOPED_TRACE(file);
        Tarvo router(TarvoParams(), 0.0);
        const std::string out = captured([&] { router.parseInputSCL(dir.file(file)); });
        EXPECT_TRUE(router.rows.empty());
        // The whole output is compared, so a summary or a message about the text after the count
        // would fail too.
        EXPECT_EQ(out, "Reading from `" + dir.file(file) + "' ...\n");
    }
}

// Tokens longer than one read block and files without a final line end.
TEST(ReadNodes, LongNamesAndMissingFinalLineEnd) {
    TempDir dir;
    const std::string longName(3 << 20, 'n');  // longer than a read block
    // The last token is ended by the end of the file, not by a blank or a line end, and it decides
    // the node's type.
    dir.write("long.nodes", "UCLA nodes 1.0\nNumNodes : 2\nNumTerminals : 1\n" + longName +
                                " 5 6\nshort 1 2 terminal");
    Tarvo router(TarvoParams(), 0.0);
    captured([&] { router.parseInputNodes(dir.file("long.nodes")); });
    ASSERT_EQ(router.nodes.size(), 2u);
    EXPECT_EQ(router.nodes[0].name, longName);
    // The height comes after the long name, so it is right only if reading goes on at the proper
    // place once the name is complete.
    EXPECT_EQ(router.nodes[0].shapes[0].height, 6u);
    EXPECT_EQ(router.nodes[1].type, TERMINAL);
    EXPECT_EQ(router.findNode(longName), 0u);
    EXPECT_EQ(router.findNode("short"), 1u);
    // A name that is only the beginning of a stored one must not match.
    EXPECT_EQ(router.findNode("shor"), noId);
}

// A reservation by a header count is bounded by the records the rest of
// the file could hold, so that a lying count in a large file costs memory in
// proportion to the file, not to the count.
TEST(ReadNodes, ReservationIsBoundedByWhatTheRestOfTheFileCanHold) {
    TempDir dir;
    const size_t padding = 1 << 20;
    // The count fits 32 unsigned bits (at most 4294967295) but not 32 signed ones. Only blanks
    // follow it, so no record backs it up.
    dir.write("lying.nodes", "UCLA nodes 1.0\nNumNodes : 4000000000\n" + std::string(padding, ' '));
    BookshelfReader in(dir.file("lying.nodes"), false);
    // These calls move the reader past the header and the count; the bound depends on what remains
    // from there, so they must come first.
    in.skipLine();
    in.keyword("NumNodes");
    const uint32_t count = in.readUnsigned("the node count");
    ASSERT_EQ(count, 4000000000u);
    // 1048576 / 6 gives 174762, so the bound must lie between 174762 and 174764. The slack of two
    // covers the line end left before the padding and rounding up.
    EXPECT_LE(in.reserveBound(count, 6), padding / 6 + 2);
    EXPECT_GE(in.reserveBound(count, 6), padding / 6);
    EXPECT_EQ(in.reserveBound(count, padding * 2), 1u);  // room for one record at least
    EXPECT_EQ(in.reserveBound(15, 6), 15u);              // a true count is kept
}

// Numbers are read exactly as the general conversion reads them, bit for
// bit: whole and decimal forms of up to 15 digits take a shorter way, longer
// ones and exponents the general one.
TEST(ReadNumbers, EveryFormGivesTheCorrectlyRoundedValue) {
    // The chosen forms sit at the edges: zero with a sign, a point with no digit before or after
    // it, exponents, and 15 against 16 digits. Whole numbers of 15 digits stay below 2^53 =
    // 9007199254740992, so a double holds them exactly; with 16 digits that is no longer certain.
    std::vector<std::string> tokens = {"0", "-0", "+7", "-12", "1.", ".5", "-0.0", "0.1", "2.675",
                                       "123456789012345", "1234567890123456", "99999.999999999",
                                       "0.000000000000001", "1e3", "-2.5E-2", "12345678.87654321"};
    // A fixed seed gives the same tokens in every run, so a failure can be repeated.
    uint64_t seed = 12345;
    for (int k = 0; k < 2000; ++k) {  // random decimals of every width up to 16 digits
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits, at most 16 decimal digits, and the length asked for is 1 to
        // 16; substr simply returns fewer when the number is shorter.
        const std::string digits = std::to_string(seed >> 11).substr(0, 1 + (seed >> 3) % 16);
        // The point may fall anywhere, both ends included: 4821 can become .4821, 48.21 or, with
        // the point at the end removed again below, plain 4821.
        const size_t point = (seed >> 20) % (digits.size() + 1);
        std::string token = digits.substr(0, point) + "." + digits.substr(point);
        if (point == digits.size()) token.pop_back();
        tokens.push_back(((seed >> 40) & 1 ? "-" : "") + (token.empty() ? "0" : token));
    }
    std::string text;
    for (const std::string& t : tokens) text += t + "\n";
    TempDir dir;
    dir.write("numbers.txt", text);
    BookshelfReader in(dir.file("numbers.txt"), false);
    for (const std::string& t : tokens) {
        const double read = in.readReal("a number");
        // from_chars takes no leading plus sign, so it is stepped over here; the reader gets the
        // token with it.
        const char* first = t.c_str() + (t[0] == '+');
        double expected = 0.0;
        std::from_chars(first, t.c_str() + t.size(), expected);
        // The bytes are compared because == holds -0.0 and 0.0 equal, which would hide a lost
        // sign.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << t;
    }
}

// The real designs: parsing only (the counts are those of each design's
// statistics file).
TEST(ReadRealBenchmarks, AllParseWithTheirPublishedCounts) {
    REQUIRE_REAL_DESIGNS();
    for (const char* design : {"serv", "serv_osu035", "picorv32"}) {
        SCOPED_TRACE(design);
        const std::string dir = std::string(TARVO_BENCHMARKS) + "/" + design + "/";
        const std::string stats = readText(dir + design + ".stats.json");
        // The numbers after "key": in the statistics file; a list gives several.
        auto numbers = [&](const std::string& key, size_t count) {
            std::vector<unsigned long> values;
            // The quotes and the colon are part of the search, so a key that is only a piece of a
            // longer one, or that occurs as a value, is not taken.
            size_t at = stats.find("\"" + key + "\":");
            EXPECT_NE(at, std::string::npos) << key;
            while (at != std::string::npos && values.size() < count) {
                at = stats.find_first_of("0123456789", at);
                if (at == std::string::npos) break;
                size_t end = 0;
                // stoul stops at the first character that is not a digit and reports the length in
                // end. For a list such as [40, 30, 9] the first round reads 40 and moves on by 2
                // to the comma, from where the next digit is sought.
                values.push_back(std::stoul(stats.substr(at), &end));
                at += end;
            }
            // Filled up with zeros when too few numbers were found, so that indexing the result
            // stays in range and the comparison fails instead.
            values.resize(count);
            return values;
        };
        auto number = [&](const std::string& key) { return numbers(key, 1)[0]; };
        const std::vector<unsigned long> grid = numbers("grid", 3);

        Tarvo router(paramsWithSolution(dir + design + ".solution.pl"), 0.0);
        captured([&] { router.parseInput(dir + design + ".aux"); });
        size_t pins = 0, ni = 0, blockages = 0;
        for (const Net& net : router.nets) pins += net.pins.size();
        for (const Node& n : router.nodes) {
            // Each comparison adds 0 or 1. Blockages are counted by node, not by layer: a node
            // blocking two layers counts once.
            ni += n.type == TERMINAL_NI;
            blockages += !n.blockedLayers.empty();
        }
        EXPECT_EQ(router.nodes.size(), number("nodes"));
        EXPECT_EQ(router.nets.size(), number("nets"));
        EXPECT_EQ(pins, number("pins"));
        EXPECT_EQ(router.rows.size(), number("rows"));
        EXPECT_EQ(ni, number("terminal_NI"));
        EXPECT_EQ(blockages, number("blockage_nodes"));
        // The grid list holds the tiles in x, the tiles in y and the layers, in that order.
        EXPECT_EQ(router.xTiles, grid[0]);
        EXPECT_EQ(router.yTiles, grid[1]);
        EXPECT_EQ(router.numLayers, grid[2]);
        EXPECT_EQ(router.tileWidth, number("tile"));
    }
}

}  // namespace
