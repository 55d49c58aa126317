// The blockage examples run end to end: a 10 x 10 grid of 100-unit gcells
// whose only fixed objects are the blockages, with no rows file. The grid
// reaches far beyond the objects, which is legal: each design routes (a
// net between two cells in opposite corners where it has one) and the
// route file checks.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "input/input_fixture.h"
#include "run_tarvo.h"

namespace {

// The strings are copied into the design files as they stand, so the number order is that of the
// files. `rects` needs at least one entry, because writeDesign reads rects[0] without asking.
struct Blocker {
    std::string name;
    std::vector<std::string> rects;  // "x y w h": one is the node; more are its pieces
    // The first number is a count and the layers follow it: "2 1 3" blocks two layers, 1 and 3.
    std::string layers;              // blocked layers, from 1
};

struct BlockageExample {
    const char* name;
    unsigned layers;
    std::vector<Blocker> blockers;
    bool withNet;
    std::string caseLine;  // one of the blockage summary lines expected
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BlockageExample& e) { return os << e.name; }

// Writes the design into `dir`; returns the .aux path.
std::string writeDesign(const inputtest::TempDir& dir, const BlockageExample& e) {
    std::string nodes, pl, shapes, blocked;
    size_t nonRect = 0;
    for (const Blocker& b : e.blockers) {
        std::istringstream outline(b.rects[0]);
        double x, y;
        unsigned w, h;
        outline >> x >> y >> w >> h;
        nodes += "   " + b.name + " " + std::to_string(w) + " " + std::to_string(h) + " terminal\n";
        // int() keeps std::to_string from printing decimals, so 150 is written as "150" and not
        // "150.000000". A fractional corner would be truncated here.
        pl +=
            b.name + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " : N /FIXED\n";
        blocked += "   " + b.name + " " + b.layers + "\n";
        // A plain rectangle gets no shapes record and is not counted, which keeps
        // NumNonRectangularNodes equal to the number of records written.
        if (b.rects.size() == 1) continue;
        ++nonRect;
        shapes += b.name + " : " + std::to_string(b.rects.size() - 1) + "\n";
        // Starts at 1 to leave out the outline, in step with the size() - 1 written above: four
        // rects give pieces 1 to 3.
        for (size_t k = 1; k < b.rects.size(); ++k)
            shapes += "   piece" + std::to_string(k) + " " + b.rects[k] + "\n";
    }
    // NumTerminals counts the blockers alone, while NumNodes adds the two movable cells: one
    // blocker and a net make 3 nodes and 1 terminal.
    const size_t fixed = e.blockers.size();
    if (e.withNet) {
        // Cell a covers 20 to 30 on both axes, in gcell (0, 0), and z covers 960 to 970, in gcell
        // (9, 9).
        nodes += "   a 10 10\n   z 10 10\n";
        pl += "a 20 20 : N\nz 960 960 : N\n";
    }
    dir.write("b.aux", "RowBasedPlacement : b.nodes b.nets b.pl b.shapes b.route\n");
    dir.write("b.nodes",
              "UCLA nodes 1.0\nNumNodes : " + std::to_string(fixed + (e.withNet ? 2 : 0)) +
                  "\nNumTerminals : " + std::to_string(fixed) + "\n" + nodes);
    dir.write("b.nets", e.withNet ? "UCLA nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2 n0\n"
                                    "   a O : 0 0\n   z I : 0 0\n"
                                  : "UCLA nets 1.0\nNumNets : 0\nNumPins : 0\n");
    dir.write("b.pl", "UCLA pl 1.0\n" + pl);
    dir.write("b.shapes",
              "shapes 1.0\nNumNonRectangularNodes : " + std::to_string(nonRect) + "\n" + shapes);
    // Puts a space before each value, so three layers of "100" give " 100 100 100" and each list
    // matches the layer count in the Grid line.
    auto values = [&](const std::string& v) {
        std::string all;
        for (unsigned z = 0; z < e.layers; ++z) all += " " + v;
        return all;
    };
    dir.write("b.route", "route 1.0\nGrid : 10 10 " + std::to_string(e.layers) +
                             "\nVerticalCapacity :" + values("100") + "\nHorizontalCapacity :" +
                             values("100") + "\nMinWireWidth :" + values("1") +
                             "\nMinWireSpacing :" + values("1") + "\nViaSpacing :" + values("1") +
                             "\nGridOrigin : 0 0\nTileSize : 100 100\nBlockagePorosity : 0\n\n"
                             "NumNiTerminals : 0\n\nNumBlockageNodes : " +
                             std::to_string(e.blockers.size()) + "\n" + blocked);
    return dir.file("b.aux");
}

const BlockageExample examples[] = {
    {"InsideOneGcell",
     1,
     {{"blk", {"150 150 20 20"}, "1 1"}},
     true,
     "Case 0 (fully contained within one gcell): 1"},
    {"OnAVerticalLine",
     1,
     {{"blk", {"100 150 20 20"}, "1 1"}},
     true,
     "Case 0 (fully contained within one gcell): 1"},
    {"TopOnTheNextLine",
     1,
     {{"blk", {"120 200 30 100"}, "1 1"}},
     true,
     "Case 1 (spans within one y-span of gcell): 1"},
    // The design of nothing but that blockage: most gcells lie beyond it.
    {"TopOnTheNextLineAlone",
     1,
     {{"blk", {"120 200 30 100"}, "1 1"}},
     false,
     "Warning: the grid of 10 x 10 gcells of 100 x 100 units lies mostly outside the die, (120, "
     "200) "
     "to (150, 300) by its rows and nodes: only 1 of its 100 gcells meet the die"},
    {"SeveralGcells",
     1,
     {{"blk", {"150 150 200 200"}, "1 1"}},
     true,
     "Case 3 (spans multiple gcells): 1"},
    {"TwoOverlapping",
     1,
     {{"blk", {"150 150 200 200"}, "1 1"}, {"blk2", {"150 150 200 200"}, "1 1"}},
     true,
     "Case 3 (spans multiple gcells): 2"},
    {"FirstAndThirdLayers",
     3,
     {{"blk", {"150 150 200 200"}, "2 1 3"}},
     true,
     "Case 3 (spans multiple gcells): 2"},  // once per layer
    {"NonRectangularPieces",
     1,
     {{"blk", {"0 0 500 500", "100 150 20 20", "120 200 30 100", "150 150 200 200"}, "1 1"}},
     true,
     "  Total number of non-rect    : 1"},
};

class BlockageExampleRun : public testing::TestWithParam<BlockageExample> {};

TEST_P(BlockageExampleRun, RoutesAndChecks) {
    const BlockageExample& e = GetParam();
    inputtest::TempDir dir;
    const std::string aux = writeDesign(dir, e);
    // The placement given with -plSol is the design's own b.pl, so cells and blockers stay where
    // writeDesign put them.
    const TarvoRun run = runTarvo({aux, "-plSol", dir.file("b.pl"), "-o", dir.file("out.route")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.hasLine(e.caseLine)) << run.out;
    // A design without nets has to report 0%, not a quotient of zero by zero.
    EXPECT_TRUE(run.hasLine(e.withNet ? "final nets routed 1 (100%)" : "final nets routed 0 (0%)"))
        << run.out;
    // The checker reads the same .aux and placement as the router, so the route file is held
    // against the same grid and blockages.
    const TarvoRun check = runTarvoCheck({aux, "-plSol", dir.file("b.pl"), dir.file("out.route")});
    EXPECT_EQ(check.status, 0) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Examples, BlockageExampleRun, testing::ValuesIn(examples),
                         [](const testing::TestParamInfo<BlockageExample>& info) {
                             // This becomes part of the test name, so example names must be unique
                             // and made of letters, digits and underscores.
                             return info.param.name;
                         });

}  // namespace
