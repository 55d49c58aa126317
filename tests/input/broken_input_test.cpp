// Broken benchmarks, run end to end: each row breaks one thing in a copy of
// the small valid benchmark. Every one must end with exit status 1 and its
// message on standard output, naming the file and line where known, before
// initialization starts.

#include <gtest/gtest.h>

#include "input_fixture.h"
#include "run_tarvo.h"

using namespace inputtest;

namespace {

// One row of the table below. The rows are filled by position, so the order of the fields matters:
// a new field belongs at the end, with a default, or the existing rows would have to change.
struct BrokenInput {
    // Becomes the last part of the generated test name, so it must be unique in the table and
    // consist of letters, digits or underscores, as GoogleTest demands.
    const char* name;             // test name
    // Each edit names a file, the text to find in it and the text to put there. The text to find
    // has to match the valid benchmark exactly, spaces and line breaks included.
    std::vector<Edit> edits;      // what is broken, in which file
    // Matched as a substring, so a row may give only the telling part of a message and leave out
    // the directory or the line number.
    std::string message;          // expected in standard output; $DIR is the benchmark's directory
    // Compared with a whole line, unlike message. Rows that leave it out keep the empty default,
    // which switches the check off. For the unknown node q in the placement solution, a line
    // holding just "q" is expected besides the message.
    std::string ownLine = "";     // a line expected on its own (the echoed name), if any
};

// GoogleTest prints the parameter of a failing test through this operator. Without it the report
// would show the raw bytes of the struct. It has to live in the namespace of BrokenInput to be
// found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const BrokenInput& b) { return os << b.name; }

// Takes the text by value, so the table row itself keeps its marker. Both the .aux message and the
// messages with a full path get their directory here, since it is known only once the benchmark
// has been set up.
std::string withDir(std::string text, const std::string& dir) {
    // Each search starts again from the front, so the loop ends only if dir does not itself
    // contain the marker. The 4 in the replacement is the length of "$DIR".
    for (size_t at = text.find("$DIR"); at != std::string::npos; at = text.find("$DIR"))
        text.replace(at, 4, dir);
    return text;
}

// The complete text of the benchmark's .aux line, which the AuxEmpty row replaces with nothing. It
// must stay equal to that line, and it must be defined before the table: objects in one source
// file are initialized in the order of their definitions, and the table copies this string.
const std::string fullAux =
    "RowBasedPlacement : small.nodes small.nets small.wts small.pl small.scl small.shapes small.route";

// Some rows need several edits to reach a single error. NodesNameRepeated renames c to a in the
// nets and placements too, so that no unknown-name error comes into play.
// RouteZeroPitchWithCapacity clears both width and spacing of layer 2, because only their sum
// counts. RouteTracksAbove16Bits sets spacing to 0, leaving pitches 1 and 2 on layers 2 and 3:
// 65535 / 1 + 65535 / 2 = 65535 + 32767 = 98302 tracks, although each capacity alone fits 16 bits.
// Count rows change the declared number, as in 6 node lines against NumNodes 7.
const BrokenInput brokenInputs[] = {
    // .aux file
    {"AuxWrongKeyword", {{"small.aux", "RowBasedPlacement", "Foo"}},
     "Parsing error. Expected `RowBasedPlacement' but got `Foo' instead\n  in `$DIR/small.aux', line 1"},
    {"AuxEmpty", {{"small.aux", fullAux, ""}},
     "Parsing error. Expected `RowBasedPlacement' but got `' instead"},
    {"AuxUnknownFileKind", {{"small.aux", "small.scl", "notes.txt"}},
     "small.aux', line 1: cannot tell what `notes.txt' holds", "unknown file type notes.txt"},
    {"AuxListedFileMissing", {{"small.aux", "small.nets", "missing.nets"}},
     "Could not open `$DIR/missing.nets' for reading."},
    {"AuxPlacementBeforeNodes", {{"small.aux", "small.nodes small.nets small.wts small.pl", "small.pl small.nodes"}},
     "`small.pl' is listed before the nodes file"},
    {"AuxFileListedTwice", {{"small.aux", "small.nets", "small.nets small.nets"}},
     "small.aux', line 1: `small.nets' is listed twice: a design has one nets file"},
    {"AuxNoRoutingResources", {{"small.aux", " small.route", ""}},
     "small.aux': no routing-resources file (.route) is listed"},

    // nodes
    {"NodesWrongKeyword", {{"small.nodes", "NumNodes", "NumNodez"}},
     "Parsing error. Expected `NumNodes' but got `NumNodez' instead\n  in `$DIR/small.nodes', line 5"},
    {"NodesTerminalCountDisagrees", {{"small.nodes", "NumTerminals : 3", "NumTerminals : 4"}},
     "small.nodes', line 6: NumTerminals is 4 but 3 node lines are terminals"},
    {"NodesFileEndsEarly", {{"small.nodes", "NumNodes : 6", "NumNodes : 7"}},
     "small.nodes', line 14: the file ends after 6 of 7 node lines"},
    {"NodesMoreLinesThanCount", {{"small.nodes", "NumNodes : 6", "NumNodes : 5"}},
     "small.nodes', line 13: more node lines than NumNodes (5)"},
    {"NodesWidthNotANumber", {{"small.nodes", "   b 20 10", "   b 2x0 10"}},
     "small.nodes', line 9: expected the node width (an unsigned integer) but got `2x0'"},
    {"NodesNegativeHeight", {{"small.nodes", "   c 8 8", "   c 8 -8"}},
     "expected the node height (an unsigned integer) but got `-8'"},
    {"NodesWidthBeyond32Bits", {{"small.nodes", "   a 10 4", "   a 4294967296 4"}},
     "the node width `4294967296' is out of range (at most 4294967295)"},
    // A repeated name would leave a node that nets use unreachable.
    {"NodesNameRepeated",
     {{"small.nodes", "   c 8 8", "   a 8 8"},
      {"small.nets", "   c I : 0.5 0.5\n", "   a I : 0.5 0.5\n"},
      {"small.nets", "   c O : 1 1", "   a O : 1 1"},
      {"small.pl", "c 250 150 : S", "a 250 150 : S"},
      {"small.solution.pl", "c 260 160 : N", "a 70 80 : N"}},
     "small.nodes', line 10: node `a' is already defined on line 8"},

    // nets
    {"NetsWrongDegreeKeyword", {{"small.nets", "NetDegree : 2   n2", "NetDegre : 2   n2"}},
     "Parsing error. Expected `NetDegree' but got `NetDegre' instead\n  in `$DIR/small.nets', line 11"},
    {"NetsWrongPinsKeyword", {{"small.nets", "NumPins", "NumPin"}},
     "Parsing error. Expected `NumPins' but got `NumPin' instead"},
    // Both would be routed and written under one name.
    {"NetsNameRepeated", {{"small.nets", "NetDegree : 3   n3", "NetDegree : 3   n1"}},
     "small.nets', line 16: net `n1' is already defined on line 7"},
    {"NetsPinCountDisagrees", {{"small.nets", "NumPins : 9", "NumPins : 10"}},
     "small.nets', line 5: NumPins is 10 but the nets have 9 pins"},
    {"NetsFileEndsEarly", {{"small.nets", "NumNets : 4", "NumNets : 5"}},
     "small.nets', line 20: the file ends after 4 of 5 nets"},
    {"NetsPinWithoutOffsetY", {{"small.nets", "   b I : -3 -3", "   b I : -3"}},
     "the file ends where the pin's y offset was expected"},
    {"NetsPinOnUnknownNode", {{"small.nets", "   c I : 0.5 0.5", "   zz I : 0.5 0.5"}},
     "small.nets': net `n2' has a pin on `zz', which is not a node of the nodes file"},
    {"NetsOffsetNotANumber", {{"small.nets", "   c I : 0.5 0.5", "   c I : 0.5 abc"}},
     "small.nets', line 12: expected the pin's y offset (a number) but got `abc'"},
    {"NetsOffsetNotFinite", {{"small.nets", "-2.5 1.0", "-2.5 inf"}},
     "expected the pin's y offset (a number) but got `inf'"},
    {"NetsOffsetBeyond32Bits", {{"small.nets", "0.5 0.5", "0.5 1e12"}},
     "the pin's y offset `1e12' is outside the 32-bit coordinate range"},

    // placement
    {"PlacementUnknownNode", {{"small.pl", "b 150 50 : N", "q 150 50 : N"}},
     "small.pl', line 5: no node of the nodes file is named `q'"},
    {"PlacementFileEndsEarly", {{"small.pl", "pad 0 140 : N /FIXED_NI\n", ""}},
     "the file ends after 5 of 6 placement lines"},
    {"PlacementWithoutOrientation", {{"small.pl", "b 150 50 : N", "b 150 50"}},
     "small.pl', line 5: the line ends where the separator was expected"},
    {"PlacementCoordinateNotANumber", {{"small.pl", "c 250 150 : S", "c 250 1x0 : S"}},
     "expected the y coordinate (a number) but got `1x0'"},

    // placement solution
    {"SolutionUnknownNode", {{"small.solution.pl", "b 160 60 : N", "q 160 60 : N"}},
     "small.solution.pl', line 6: no node of the nodes file is named `q'", "q"},
    {"SolutionFileEndsEarly", {{"small.solution.pl", "L 200 100 : N /FIXED\n", ""}},
     "small.solution.pl', line 9: the file ends after 5 of 6 placement lines"},

    // shapes
    {"ShapesUnknownNode", {{"small.shapes", "L : 2", "Q : 2"}},
     "small.shapes', line 6: no node of the nodes file is named `Q'", "Q"},
    {"ShapesWrongKeyword", {{"small.shapes", "NumNonRectangularNodes", "NumNonRectangular"}},
     "Parsing error. Expected `NumNonRectangularNodes' but got `NumNonRectangular' instead"},
    {"ShapesFileEndsEarly", {{"small.shapes", "L : 2", "L : 3"}},
     "the file ends where a shape name was expected"},
    {"ShapesSizeNotAnInteger", {{"small.shapes", "200 130 30 30", "200 130 30 3.5"}},
     "expected the shape height (an unsigned integer) but got `3.5'"},

    // rows
    {"RowsEmptyLineBetweenBlocks", {{"small.scl", "End\nCoreRow", "End\n\nCoreRow"}},
     "Parsing error. Expected `CoreRow Horizontal' but got `' instead\n  in `$DIR/small.scl', line 15"},
    {"RowsTrailingBlank", {{"small.scl", "Horizontal\n  Coordinate    :  50", "Horizontal \n  Coordinate    :  50"}},
     "Parsing error. Expected `CoreRow Horizontal' but got `CoreRow Horizontal ' instead"},
    {"RowsFileEndsEarly", {{"small.scl", "NumRows : 2", "NumRows : 3"}},
     "the file ends after 2 of 3 rows"},
    {"RowsHeightBeyond16Bits", {{"small.scl", "Height        :  50", "Height        :  70000"}},
     "small.scl', line 8: the row height `70000' is out of range (at most 65535)"},
    {"RowsWrongKeyword", {{"small.scl", "Sitespacing   :  3", "SiteSpacing   :  3"}},
     "Parsing error. Expected `Sitespacing' but got `SiteSpacing' instead"},

    // routing resources
    {"RouteCommentInsideTable", {{"small.route", "GridOrigin : 0 0\n", "GridOrigin : 0 0\n# tiles\n"}},
     "Parsing error. Expected `TileSize' but got `#' instead"},
    {"RouteNoColumns", {{"small.route", "Grid : 4 3 3", "Grid : 0 3 3"}},
     "small.route', line 4: the grid needs at least one column, one row and one layer"},
    {"RouteNoLayers", {{"small.route", "Grid : 4 3 3", "Grid : 4 3 0"}},
     "the grid needs at least one column, one row and one layer"},
    {"RouteColumnsBeyond16Bits", {{"small.route", "Grid : 4 3 3", "Grid : 70000 3 3"}},
     "the grid has more than 65535 columns, rows or layers"},
    {"RouteTileSizeZero", {{"small.route", "TileSize : 100 100", "TileSize : 0 100"}},
     "small.route', line 11: the tile size must be 1 to 65535 die units"},
    {"RouteTileOf65536Units", {{"small.route", "TileSize : 100 100", "TileSize : 100 65536"}},
     "the tile size must be 1 to 65535 die units"},
    {"RouteGridBeyond32BitCoordinates", {{"small.route", "GridOrigin : 0 0", "GridOrigin : 4294967000 0"}},
     "the grid extends beyond 32-bit die coordinates"},
    {"RoutePinLayerZero", {{"small.route", "   pad 3", "   pad 0"}},
     "small.route', line 15: the pin layer 0 is not a layer (layers are 1 to 3)"},
    {"RoutePinLayerAboveLayers", {{"small.route", "   pad 3", "   pad 4"}},
     "the pin layer 4 is not a layer (layers are 1 to 3)"},
    {"RouteBlockedLayerZero", {{"small.route", "   blk 2 1 3", "   blk 2 0 3"}},
     "small.route', line 19: the blocked layer 0 is not a layer (layers are 1 to 3)"},
    {"RouteBlockedLayerAboveLayers", {{"small.route", "   L 1 2", "   L 1 4"}},
     "the blocked layer 4 is not a layer (layers are 1 to 3)"},
    {"RouteUnknownNiTerminal", {{"small.route", "   pad 3", "   pud 3"}},
     "small.route', line 15: no node of the nodes file is named `pud'"},
    {"RouteUnknownBlockageNode", {{"small.route", "   blk 2 1 3", "   blok 2 1 3"}},
     "no node of the nodes file is named `blok'"},
    {"RouteZeroPitchWithCapacity",
     {{"small.route", "MinWireWidth : 1 1 2", "MinWireWidth : 1 0 2"},
      {"small.route", "MinWireSpacing : 1 1 3", "MinWireSpacing : 1 0 3"}},
     "layer 2 has vertical capacity but its minimum wire width plus spacing is 0"},
    {"RouteTracksAbove16Bits",
     {{"small.route", "VerticalCapacity : 0 20 0", "VerticalCapacity : 0 65535 65535"},
      {"small.route", "MinWireSpacing : 1 1 3", "MinWireSpacing : 0 0 0"}},
     "the vertical capacities add up to 98302 tracks, more than 65535"},
    {"RouteCapacityBeyond16Bits", {{"small.route", "HorizontalCapacity : 0 0 30", "HorizontalCapacity : 0 0 70000"}},
     "a horizontal capacity `70000' is out of range (at most 65535)"},
    {"RoutePorosityNotANumber", {{"small.route", "BlockagePorosity : 0.5", "BlockagePorosity : half"}},
     "expected the blockage porosity (a number) but got `half'"},
    {"RouteWrongNiKeyword", {{"small.route", "NumNiTerminals", "NumNITerminals"}},
     "Parsing error. Expected `NumNiTerminals' but got `NumNITerminals' instead"},
    {"RouteFileEndsEarly", {{"small.route", "NumBlockageNodes : 2", "NumBlockageNodes : 3"}},
     "the file ends after 2 of 3 blockage nodes"},
    {"RouteBlockageBelowGridOrigin", {{"small.route", "GridOrigin : 0 0", "GridOrigin : 30 0"}},
     "small.route': blockage node `blk' has a shape starting at (20, 120), below the grid origin (30, 0)"},
};

// Needs no state of its own; it only ties the parameter type to the test below, which runs once
// for each row.
class BrokenInputTest : public testing::TestWithParam<BrokenInput> {};

// The checks are EXPECTs, so one failing run reports status, message and stray output together.
// The placement solution is passed on each run, so a refusal for a missing -plSol cannot stand in
// for the error under test.
TEST_P(BrokenInputTest, EndsWithItsMessageAndStatusOneBeforeInitialization) {
    const BrokenInput& broken = GetParam();
    // Stays in scope to the end of the test, because its path is needed after the run to fill in
    // the expected message.
    SmallBenchmark bench(broken.edits);
    const TarvoRun run = runTarvo({bench.aux(), "-plSol", bench.solution()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(withDir(broken.message, bench.path())), std::string::npos) << run.out;
    if (!broken.ownLine.empty()) {
        EXPECT_TRUE(run.hasLine(broken.ownLine)) << run.out;
    }
    // The banner's absence shows that the error was found while reading input; a late failure with
    // the same message and status would still fail here.
    EXPECT_EQ(run.out.find("***Initializing the router***"), std::string::npos) << run.out;
    // Errors belong on standard output alone, so even a harmless extra line on standard error
    // fails the row.
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenInputTest, testing::ValuesIn(brokenInputs),
                         [](const testing::TestParamInfo<BrokenInput>& info) { return info.param.name; });

// Files named on the command line rather than in the .aux file.
TEST(BrokenCommandLineFiles, MissingOrUnopenableFilesEndWithStatusOne) {
    // No edits are passed, so the input files are valid and a failure can come only from the
    // arguments.
    SmallBenchmark bench;
    // The table sits inside the test because its paths depend on bench. The last case passes the
    // benchmark's folder as the solution: on Linux a folder can be opened for reading and fails
    // only at the first read, so it gets a message of its own instead of the "Could not open" one.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{bench.aux()}, "please specify a placement solution file with -plSol"},
        {{bench.file("nowhere.aux"), "-plSol", bench.solution()},
         "Could not open `" + bench.file("nowhere.aux") + "' for reading."},
        {{bench.aux(), "-plSol", bench.file("nowhere.pl")},
         "Could not open `" + bench.file("nowhere.pl") + "' for reading."},
        {{bench.aux(), "-plSol", bench.path()},
         "Error in `" + bench.path() + "': it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        // Adds the expected line to a failure report, since the cases share the same checks and
        // would otherwise look alike.
        SCOPED_TRACE(c.line);
        const TarvoRun run = runTarvo(c.args);
        EXPECT_EQ(run.status, 1);
        // A whole-line match is stricter than the substring search used for the table: extra text
        // before or after the message fails the case.
        EXPECT_TRUE(run.hasLine(c.line)) << run.out;
        EXPECT_EQ(run.out.find("***Initializing the router***"), std::string::npos);
    }
}

// Without -plSol the command line is refused before any file is read.
TEST(BrokenCommandLineFiles, MissingSolutionIsReportedBeforeAnyFileIsRead) {
    SmallBenchmark bench;
    // The .aux file named here exists and is valid, so a program that parsed first would get far
    // enough to print its parsing banner before noticing the missing option.
    const TarvoRun run = runTarvo({bench.aux()});
    EXPECT_TRUE(run.hasLine("please specify a placement solution file with -plSol")) << run.out;
    // Both the opening banner and the closing report of parsing must be absent; the right message
    // and status alone would not show when the refusal happened.
    EXPECT_EQ(run.out.find("***Parsing the input file***"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Finished parsing"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 1);
}

}  // namespace
