/*
 * Checks how fixed shapes take length away from the real grid, whose edges run along the gcell
 * lines and count free units. A test builds a router by hand, adds blocking nodes, runs
 * addBlockagesReal under output capture, and then compares both the edge state and the printed
 * summary. Edge state is read in two ways that have to agree: the blocked flag of a unit and the
 * remaining capacity of its edge. The real grid must exist before blockages are added, since they
 * are marked on its edges.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "grid_setup.h"

namespace {

// A 10 x 10 grid of 100-unit gcells at the origin, real grid built.
std::unique_ptr<Tarvo> tenByTen(IdType layers = 1) {
    auto r = makeRouter(10, 10, layers, 100, 100);
    r->buildGridReal();
    return r;
}

// Blocked units [from, to) of the HORIZ edge of `column` on horizontal line
// `line` (horiz = true), or of the VERT edge of `row` on vertical line `line`.
struct Stretch {
    bool horiz;
    IdType line, index;
    LenType from, to;
};

// Real tiles are indexed [layer][y][x]. A horizontal line is a y and its column an x, while a
// vertical line is an x and its row a y, so the two indices swap places between the branches.
IdType edgeOf(const Tarvo& r, const Stretch& s, IdType z = 0) {
    return s.horiz ? r.realtiles[z][s.line][s.index].incX : r.realtiles[z][s.index][s.line].incY;
}

// Every real edge of layer z is blocked exactly over the expected stretches.
void expectBlocked(const Tarvo& r, const std::vector<Stretch>& expected, IdType z = 0) {
    // Holds one stretch per edge, and a second one for the same edge would replace the first.
    // Expected lists must therefore merge overlapping stretches themselves.
    std::map<IdType, Stretch> byEdge;
    for (const Stretch& s : expected) byEdge[edgeOf(r, s, z)] = s;
    for (IdType e = 0; e < r.realedges.size(); ++e) {
        // Real tile ids run layer by layer with one more column and row than there are gcells, so
        // on a 10 x 10 grid a layer has 11 * 11 = 121 ids and tile 130 lies on layer 1.
        const IdType layer = r.realedges[e].tile1 / ((r.xTiles + 1) * (r.yTiles + 1));
        if (layer != z) continue;
        const auto it = byEdge.find(e);
        const std::vector<bool> units = blockedUnits(r, e);
        LenType blocked = 0;
        for (LenType u = 0; u < units.size(); ++u) {
            // An edge without an expected stretch has to be free in full, so stray marks anywhere
            // on the layer fail the test too.
            const bool want = it != byEdge.end() && u >= it->second.from && u < it->second.to;
            EXPECT_EQ(units[u], want) << "edge " << e << " unit " << u;
            blocked += units[u];
        }
        // The capacity of a real edge is its count of free units, so it must drop by exactly the
        // units flagged, even where shapes overlap.
        EXPECT_EQ(r.realedgeCaps[e], units.size() - blocked) << "edge " << e;
    }
}

struct BlockageCase {
    const char* name;
    Shape shape;
    int expectedCase;
    // Lists the stretches on layer 0 in full; an empty list means that the shape touches no gcell
    // line.
    std::vector<Stretch> blocked;
};

// The labels end in a space so that the caller can append the count. `c` must be 0 to 3, as the
// array is not bounds-checked.
std::string caseLine(int c) {
    const char* labels[] = {"Case 0 (fully contained within one gcell): ",
                            "Case 1 (spans within one y-span of gcell): ",
                            "Case 2 (spans within one x-span of gcell): ",
                            "Case 3 (spans multiple gcells): "};
    return labels[c];
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Compares whole lines, so an expected count of "1" is not satisfied by a line ending in "12".
bool hasLine(const std::string& text, const std::string& line) {
    for (const auto& l : linesOf(text))
        if (l == line) return true;
    return false;
}

TEST(Blockages, MarkedStretchesAndCaseOfEachShape) {
    const BlockageCase cases[] = {
        {"strictly inside a gcell", rect(150, 150, 20, 20), 0, {}},
        {"on a vertical line", rect(100, 150, 20, 20), 0, {{false, 1, 1, 50, 70}}},
        {"top on the next line", rect(120, 200, 30, 100), 1,
         {{true, 2, 1, 20, 50}, {true, 3, 1, 20, 50}}},
        {"tall inside one column", rect(150, 120, 30, 250), 2,
         {{true, 2, 1, 50, 80}, {true, 3, 1, 50, 80}}},
        {"several gcells", rect(150, 150, 200, 200), 3,
         {{true, 2, 1, 50, 100}, {true, 2, 2, 0, 100}, {true, 2, 3, 0, 50},
          {true, 3, 1, 50, 100}, {true, 3, 2, 0, 100}, {true, 3, 3, 0, 50},
          {false, 2, 1, 50, 100}, {false, 2, 2, 0, 100}, {false, 2, 3, 0, 50},
          {false, 3, 1, 50, 100}, {false, 3, 2, 0, 100}, {false, 3, 3, 0, 50}}},
        {"exactly one gcell", rect(200, 200, 100, 100), 1,
         {{true, 2, 2, 0, 100}, {true, 3, 2, 0, 100}, {false, 2, 2, 0, 100},
          {false, 3, 2, 0, 100}}},
        {"upper right corner of the die", rect(900, 900, 100, 100), 1,
         {{true, 9, 9, 0, 100}, {true, 10, 9, 0, 100}, {false, 9, 9, 0, 100},
          {false, 10, 9, 0, 100}}},
        {"zero-width sliver on a line", rect(300, 310, 0, 50), 0, {{false, 3, 3, 10, 60}}},
    };
    for (const BlockageCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = tenByTen();
        addBlockingNode(*r, {c.shape}, {0});
        // GoogleTest allows one stdout capture at a time, so each capture must be fetched before
        // the next case starts its own.
        testing::internal::CaptureStdout();
        r->addBlockagesReal();
        const std::string out = testing::internal::GetCapturedStdout();
        // All four counters are checked, which shows that the shape was put into its own case and
        // into no other.
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(hasLine(out, caseLine(k) + (k == c.expectedCase ? "1" : "0"))) << out;
        expectBlocked(*r, c.blocked);
    }
}

TEST(Blockages, CaseTwoPrintsItsTraceLines) {
    auto r = tenByTen();
    addBlockingNode(*r, {rect(150, 120, 30, 250)}, {0});
    addBlockingNode(*r, {rect(150, 200, 30, 250)}, {0});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r->addBlockagesReal();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err,
              "indexStartEdge to indexStopEdge: 2 --> 4\n"
              "indexStartEdge to indexStopEdge: 2 --> 5\n");
    // Position 0 means that the trace comes before everything else on stdout, including the
    // summary.
    EXPECT_EQ(out.find("case 2: x spans within one gcell\n"), 0u);
    EXPECT_TRUE(hasLine(out, caseLine(2) + "2"));
}

TEST(Blockages, OverlapsCountOnceAndSummaryCountsTouchedEdges) {
    auto r = tenByTen();
    addBlockingNode(*r, {rect(100, 150, 20, 20)}, {0});
    addBlockingNode(*r, {rect(100, 160, 20, 20)}, {0});
    // This square touches 12 edges, 8 of them by half and 4 in full. Together with its twin and
    // the two small shapes on one edge, the touches come to 8 * 2 + 4 + 2 = 22.
    addBlockingNode(*r, {rect(150, 150, 200, 200)}, {0});
    addBlockingNode(*r, {rect(150, 150, 200, 200)}, {0});
    testing::internal::CaptureStdout();
    r->addBlockagesReal();
    const std::string out = testing::internal::GetCapturedStdout();
    // Line 1, row 1: units 50..79 from the two small ones.
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][1][1].incY], 70u);
    // 1 + 12 distinct edges; the 4 fully blocked ones are touched once
    // (a full edge is skipped afterwards), the others twice each.
    EXPECT_TRUE(hasLine(out, "number of edges touched (total): 9 (13) -- non-unique: 22")) << out;
    EXPECT_TRUE(hasLine(out, "Total number of blockages     : 4")) << out;
    EXPECT_TRUE(hasLine(out, "  Total number of rectangular : 4")) << out;
    EXPECT_TRUE(hasLine(out, "  Total number of non-rect    : 0")) << out;
}

// A node without blocked layers is not counted as a blockage at all. The other node counts once as
// a blockage but twice in its case line, once for each of its two layers.
TEST(Blockages, OnlyListedLayersAndBlockingNodes) {
    auto r = tenByTen(3);
    addBlockingNode(*r, {rect(100, 150, 20, 20)}, {0, 2});
    addBlockingNode(*r, {rect(500, 550, 20, 20)}, {});  // lists no layer
    testing::internal::CaptureStdout();
    r->addBlockagesReal();
    const std::string out = testing::internal::GetCapturedStdout();
    expectBlocked(*r, {{false, 1, 1, 50, 70}}, 0);
    // Layer 1 lies between the two listed layers and must stay free, which would fail if the list
    // were read as a range.
    expectBlocked(*r, {}, 1);
    expectBlocked(*r, {{false, 1, 1, 50, 70}}, 2);
    EXPECT_TRUE(hasLine(out, "Total number of blockages     : 1")) << out;
    EXPECT_TRUE(hasLine(out, caseLine(0) + "2")) << out;
}

TEST(Blockages, NonRectangularNodeBlocksWithItsPiecesOnly) {
    auto r = tenByTen();
    // Outline over half the die, three pieces on lines.
    addBlockingNode(*r,
                    {rect(0, 0, 500, 500), rect(100, 150, 20, 20), rect(120, 200, 30, 100),
                     rect(150, 150, 200, 200)},
                    {0});
    testing::internal::CaptureStdout();
    r->addBlockagesReal();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(hasLine(out, "Total number of blockages     : 1")) << out;
    EXPECT_TRUE(hasLine(out, "  Total number of rectangular : 0")) << out;
    EXPECT_TRUE(hasLine(out, "  Total number of non-rect    : 1")) << out;
    EXPECT_TRUE(hasLine(out, caseLine(0) + "1")) << out;
    EXPECT_TRUE(hasLine(out, caseLine(1) + "1")) << out;
    EXPECT_TRUE(hasLine(out, caseLine(3) + "1")) << out;
    // Line 0 lies under the outline only.
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][0][0].incX], 100u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][1][1].incY], 80u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][2][2].incX], 0u);
}

// Shapes reaching past the grid are cut at its border instead of reaching
// past the real grid; one wholly outside blocks nothing.
TEST(Blockages, ShapesOffTheGridAreCut) {
    auto r = tenByTen();
    // The grid now spans 1000 to 2000 on both axes, which leaves room for shapes below the origin
    // that have no negative coordinates.
    r->minX = 1000;
    r->minY = 1000;
    addBlockingNode(*r, {rect(1850, 1850, 5000, 5000)}, {0});  // past the upper right
    addBlockingNode(*r, {rect(-300, 1000, 1350, 50)}, {0});    // from negative x
    addBlockingNode(*r, {rect(5000, 5000, 10, 10)}, {0});      // wholly outside
    addBlockingNode(*r, {rect(0, 0, 10, 10)}, {0});            // below the origin
    testing::internal::CaptureStdout();
    r->addBlockagesReal();
    testing::internal::GetCapturedStdout();
    // Upper right: lines 9 and 10 from unit 50 (line 9) or whole (line 10).
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][9][8].incX], 50u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][9][9].incX], 0u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][10][8].incX], 50u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][8][8].incX], 100u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][8][10].incY], 50u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][9][10].incY], 0u);
    // From the left border (x = 1000) to x = 1050 on lines 0.
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][0][0].incX], 50u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][0][0].incY], 50u);
    EXPECT_EQ(r->realedgeCaps[r->realtiles[0][0][1].incY], 100u);
}

}  // namespace
