// Broken .gr designs, run end to end: each row breaks one thing in a copy of
// the small valid design. Every one ends with exit status 1 and one message
// naming the file and line, before initialization starts; counts that lie
// are caught where the file stops agreeing with them, and reservations stay
// bounded by the file's size.

#include <gtest/gtest.h>

#include "input/input_fixture.h"
#include "run_tarvo.h"

using namespace inputtest;

namespace {

// Turns each row of a table into one test that damages a fresh copy of a valid design, runs the
// router on it and checks how the run is refused. A row pairs text replacements, built by `in`,
// with the part of the message that follows the file name. The test body writes the copy, applies
// the edits, runs the program under a memory limit where it can, and then looks at the status, the
// message and the absence of later output. A new case needs only a new row.
struct BrokenGr {
    const char* name;
    std::vector<Edit> edits;  // on small.gr, a copy of small08.gr
    std::string message;      // expected after "Error in `<file>'"
};

// GoogleTest prints a parameter through this operator, so a failing row shows its name instead of
// a dump of its bytes.
std::ostream& operator<<(std::ostream& os, const BrokenGr& b) { return os << b.name; }

// The file name here has to stay the one the test body writes its copy under.
Edit in(const std::string& from, const std::string& to) { return {"small.gr", from, to}; }

const std::string lastNetAndAfter = "6 6 1\n\n4\n0 0 1 1 0 1 10\n1 2 2 1 1 2 0\n3 0 3 2 0 3 6\n0 1 2 0 2 2 60\n";

const BrokenGr brokenGrs[] = {
    // grid and resources
    {"NoLayer", {in("grid 4 3 3", "grid 4 3 0")},
     ", line 1: the grid needs at least one column, one row and one layer"},
    {"GridCountNotANumber", {in("grid 4 3 3", "grid 4 three 3")},
     ", line 1: expected the grid row count (an unsigned integer) but got `three'"},
    {"CapacityMissingForALayer", {in("vertical capacity 0 40 0", "vertical capacity 0 40")},
     ", line 2: expected `vertical capacity' and a value per layer (5 fields) but got `vertical capacity 0 40'"},
    {"CapacityLineOutOfOrder", {in("horizontal capacity", "horizontal capacities")},
     ", line 3: expected `horizontal capacity' and a value per layer but got"},
    {"CapacityBeyond16Bits", {in("vertical capacity 0 40 0", "vertical capacity 0 70000 0")},
     ", line 2: a vertical capacity `70000' is out of range (at most 65535)"},
    {"CapacityWithoutPitch", {in("minimum width 1 1 1\nminimum spacing 1 1 1", "minimum width 1 0 1\nminimum spacing 1 0 1")},
     ", line 5: layer 2 has vertical capacity but its minimum wire width plus spacing is 0"},
    {"TileSizeZero", {in("0 0 10 10", "0 0 0 10")}, ", line 7: the tile size must be at least 1 die unit"},
    {"NetCountMissing", {in("num net 5", "num nets 5")}, ", line 8: expected the net count `num net N'"},

    // nets and pins
    {"TruncatedNet", {in(lastNetAndAfter, "")}, ", line 23: the file ends after 1 of the 2 pins of net `n4'"},
    {"PinOutsideTheGrid", {in("38 12 3", "40 12 3")},
     ", line 15: the pin at (40, 12) of net `n1' lies outside the grid, (0, 0) to (40, 30)"},
    {"PinBelowTheOrigin", {in("0 0 10 10", "3 0 10 10")},
     ", line 17: the pin at (2, 2) of net `n2' lies outside the grid, (3, 0) to (43, 30)"},
    {"PinOnNoLayer", {in("38 12 3", "38 12 4")}, ", line 15: the pin's layer 4 is not a layer (layers are 1 to 3)"},
    {"PinCoordinateNegative", {in("15 5 1", "-15 5 1")},
     ", line 13: expected the pin's x (an unsigned integer) but got `-15'"},
    {"PinCoordinateReal", {in("15 5 1", "15.5 5 1")},
     ", line 13: expected the pin's x (an unsigned integer) but got `15.5'"},
    {"PinWithExtraField", {in("15 5 1", "15 5 1 1")},
     ", line 13: expected a pin `x y layer' (3 or 2 fields) but got `15 5 1 1'"},
    {"NetIdNotANumber", {in("n1 1 3 1", "n1 one 3 1")},
     ", line 12: expected the net id (an unsigned integer) but got `one'"},
    {"NetNameRepeated", {in("n3 3 2", "n1 3 2")}, ", line 19: net `n1' is already defined on line 12"},
    {"NetIdRepeated", {in("n3 3 2", "n3 1 2")}, ", line 19: net id 1 is already the id of net `n1' on line 12"},

    // counts that lie
    {"MoreNetsThanCounted", {in("num net 5", "num net 4")},
     ", line 22: expected the count of capacity adjustments (1 field) but got `n4 4 2 1'"},
    {"FewerNetsThanCounted", {in("num net 5", "num net 6")},
     ", line 26: expected a net `name id pinCount [minWidth]' (4 or 3 fields) but got `4'"},
    {"NetCountBeyondTheFile", {in("num net 5", "num net 4000000000")},
     ", line 26: expected a net `name id pinCount [minWidth]' (4 or 3 fields) but got `4'"},
    // The extra pin reads as a net of one pin, whose pin is the next net's line.
    {"MorePinsThanCounted", {in("n0 0 2 1", "n0 0 1 1")},
     ", line 12: expected a pin `x y layer' (3 or 2 fields) but got `n1 1 3 1'"},
    {"FewerPinsThanCounted", {in("n0 0 2 1", "n0 0 3 1")},
     ", line 12: expected a pin `x y layer' (3 or 2 fields) but got `n1 1 3 1'"},
    {"PinCountBeyondTheFile", {in("n4 4 2 1", "n4 4 4000000000 1")},
     ", line 26: expected a pin `x y layer' (3 or 2 fields) but got `4'"},
    {"MoreAdjustmentsThanCounted", {in("\n4\n", "\n3\n")},
     ", line 30: unexpected text after the capacity adjustments"},
    {"FewerAdjustmentsThanCounted", {in("\n4\n", "\n5\n")},
     ", line 30: the file ends after 4 of 5 capacity adjustments"},
    {"AdjustmentCountBeyondTheFile", {in("\n4\n", "\n4000000000\n")},
     ", line 30: the file ends after 4 of 4000000000 capacity adjustments"},

    // capacity adjustments
    {"AdjustmentBetweenNonNeighbours", {in("0 0 1 1 0 1 10", "0 0 1 2 0 1 10")},
     ", line 27: the capacity adjustment joins (0, 0, 1) and (2, 0, 1), which are not neighbouring gcells of one layer"},
    {"AdjustmentDiagonal", {in("0 0 1 1 0 1 10", "0 0 1 1 1 1 10")},
     ", line 27: the capacity adjustment joins (0, 0, 1) and (1, 1, 1), which are not neighbouring"},
    {"AdjustmentAcrossLayers", {in("0 0 1 1 0 1 10", "0 0 1 0 0 2 10")},
     ", line 27: the capacity adjustment joins (0, 0, 1) and (0, 0, 2), which are not neighbouring"},
    {"AdjustmentOutsideTheGrid", {in("3 0 3 2 0 3 6", "3 0 3 4 0 3 6")},
     ", line 29: gcell (4, 0) is outside the grid of 4 x 3 gcells"},
    {"AdjustmentOnNoLayer", {in("3 0 3 2 0 3 6", "3 0 4 2 0 4 6")},
     ", line 29: layer 4 is not a layer (layers are 1 to 3)"},
    {"AdjustmentGivesADirectionTheLayerLacks", {in("3 0 3 2 0 3 6", "3 0 3 3 1 3 6")},
     ", line 29: layer 3 has no vertical capacity, so its edges cannot be given some"},
    {"LayerlessAdjustmentWithSeveralLayers", {in("3 0 3 2 0 3 6", "3 0 2 0 6")},
     ", line 29: the capacity adjustment names no layer, but 2 layers have horizontal capacity"},
    {"AdjustmentCapacityNotANumber", {in("3 0 3 2 0 3 6", "3 0 3 2 0 3 6x")},
     ", line 29: expected the capacity (an unsigned integer) but got `6x'"},
};

// Adds nothing to its base; it only gives the table's tests a suite name and access to their row.
class BrokenGrTest : public testing::TestWithParam<BrokenGr> {};

// Every row works in its own folder, so its edits reach neither the fixture nor another row.
TEST_P(BrokenGrTest, EndsWithItsMessageAndStatusOneBeforeInitialization) {
    const BrokenGr& broken = GetParam();
    TempDir dir;
    // The copy has to exist before the edits are applied to it.
    dir.write("small.gr", readText(std::string(TARVO_FIXTURES) + "/gr/small08.gr"));
    applyEdits(dir, broken.edits);
    // A count that a reservation trusted would take gigabytes (the address
    // sanitizer needs more address space than the limit leaves).
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit = "";
#else
    // The shell counts this limit in units of 1024 bytes, so it comes to about 1 GB. Reserving
    // room for 4000000000 pins would exceed it even at one byte each. Without a limit such a
    // reservation might succeed unnoticed, as the system may hand out memory only when it is
    // touched.
    const std::string limit = "ulimit -v 1000000";
#endif
    const TarvoRun run = runTarvo({dir.file("small.gr")}, "", limit);
    EXPECT_EQ(run.status, 1);
    const std::string expected = "Error in `" + dir.file("small.gr") + "'" + broken.message;
    // Searching for a part of the output lets a row stop before the end of a message, as
    // CapacityLineOutOfOrder does after "but got".
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    // This line announces the phase after parsing, so its absence shows that the fault was found
    // while the file was being read.
    EXPECT_EQ(run.out.find("***Initializing the router***"), std::string::npos) << run.out;
    // The message belongs on standard output; text here would mean the run complained in some
    // other way.
    EXPECT_EQ(run.err, "");
}

// The row's name becomes the last part of the test's name, as in
// Table/BrokenGrTest.EndsWithItsMessageAndStatusOneBeforeInitialization/NoLayer. GoogleTest
// therefore needs row names to be unique, non-empty and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, BrokenGrTest, testing::ValuesIn(brokenGrs),
                         [](const testing::TestParamInfo<BrokenGr>& info) { return info.param.name; });

}  // namespace
