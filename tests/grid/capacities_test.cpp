/*
 * Checks how normalizeCaps turns the free length of real edges into whole routing tracks. Tests
 * set layer capacities, widths and spacings on a small router, build both grids, block real units
 * or set pin counts, and only then normalize, because the call reads that state and rewrites the
 * edge capacities in place. Results are read from the full edges in three dimensions and from the
 * summed edges in the flattened modes. The printed report is captured and compared as well.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "grid_setup.h"

namespace {

// Real grid, blockage-free, and routing grids of a router set up by hand.
void buildGrids(Tarvo& r) {
    testing::internal::CaptureStdout();
    r.buildGridReal();
    r.buildGrid(true);
    testing::internal::GetCapturedStdout();
}

struct Normalized {
    unsigned countModified;
    std::string out;
};

// Changes the router's capacities, so each router is normalized once and its inputs have to be in
// place before.
Normalized normalize(Tarvo& r) {
    testing::internal::CaptureStdout();
    const unsigned count = r.normalizeCaps();
    return {count, testing::internal::GetCapturedStdout()};
}

// Returns what follows the prefix on the first matching line. "<missing>" equals no expected
// number, so an absent line fails the comparison instead of passing as empty.
std::string reportLine(const std::string& out, const std::string& prefix) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    return "<missing>";
}

TEST(Capacities, FreeLengthBecomesTracks) {
    struct Case {
        bool vertical;
        CapType layerCap, width, spacing;
        LenType freeLen;
        // Tracks are the layer capacity scaled by the free share, cut to a whole number and
        // divided by width plus spacing. With 39 of 40 units free, 80 * 39 / 40 = 78, and 78 / 5
        // gives 15.
        CapType tracks;
        unsigned modified;
        const char *zeroH, *zeroV, *middle;
    };
    // Gcells are 40 wide and 20 high: a vertical edge crosses 40 units, a
    // horizontal one 20.
    const Case cases[] = {
        {true, 80, 1, 1, 40, 40, 0, "0", "0", "0"},
        {true, 80, 1, 1, 30, 30, 1, "0", "0", "1"},  // trunc(80*30/40) = 60, /2
        {true, 80, 1, 1, 0, 0, 1, "0", "1", "0"},
        {true, 80, 2, 3, 1, 0, 1, "0", "1", "1"},    // 2 / 5 = 0 tracks
        {true, 80, 2, 3, 39, 15, 1, "0", "0", "1"},  // 78 / 5
        {false, 80, 1, 1, 20, 40, 0, "0", "0", "0"},
        {false, 80, 1, 1, 10, 20, 1, "0", "0", "0"},  // partly blocked, not intermediate
        {false, 80, 1, 1, 0, 0, 1, "1", "0", "0"},
        {false, 80, 2, 3, 1, 0, 1, "1", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.freeLen
                                        << " free of pitch " << c.width + c.spacing);
        // Two gcells on one layer have a single edge between them, so the counts and the total in
        // the report belong to that edge alone.
        auto r = c.vertical ? makeRouter(1, 2, 1, 40, 20, GridMode::ThreeD)
                            : makeRouter(2, 1, 1, 40, 20, GridMode::ThreeD);
        (c.vertical ? r->vertCaps : r->horizCaps)[0] = c.layerCap;
        r->minWidths[0] = c.width;
        r->minSpacings[0] = c.spacing;
        buildGrids(*r);
        const IdType realEdge = c.vertical ? r->realtiles[0][1][0].incX : r->realtiles[0][0][1].incY;
        const IdType fullEdge = c.vertical ? r->fulltiles[0][0][0].incY : r->fulltiles[0][0][0].incX;
        // Blocks from the start of the edge and leaves freeLen units at its end. When the whole
        // edge is to stay free, the range is [0, 0) and blocks nothing.
        r->blockRealUnits(realEdge, 0, r->realEdgeLength(realEdge) - c.freeLen);
        const Normalized n = normalize(*r);
        EXPECT_EQ(r->fulledgeCaps[fullEdge], c.tracks);
        EXPECT_EQ(n.countModified, c.modified);
        EXPECT_EQ(reportLine(n.out, "number of fulledges H = 0: "), c.zeroH);
        EXPECT_EQ(reportLine(n.out, "number of fulledges V = 0: "), c.zeroV);
        EXPECT_EQ(reportLine(n.out, "number of intermediates  : "), c.middle);
        EXPECT_EQ(reportLine(n.out, "Total normalized edge capacity: "),
                  std::to_string(c.tracks));
    }
}

// Pins on layer 0 take tracks from layers 1 and 2, while layers 0 and 3 keep their 40. Layer 2 has
// only 6 / 2 = 3 tracks and must stop at 0, since an unsigned capacity would wrap below it.
TEST(Capacities, PinBlockageOnSecondAndThirdLayersOnly) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pinsPerLayer;  // in each of the edge's two gcells
        std::vector<CapType> tracks;         // per layer afterwards
    };
    // Layers of 40, 40, 3 and 40 vertical tracks.
    const Case cases[] = {
        {"three pins on layer 0", {3, 0, 0, 0}, {40, 36, 0, 40}},
        {"one pin on each of three layers", {1, 1, 1, 0}, {40, 34, 0, 40}},
        {"no pins", {0, 0, 0, 0}, {40, 40, 3, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = makeRouter(1, 2, 4, 40, 40, GridMode::ThreeD);
        r->vertCaps = {80, 80, 6, 80};
        r->params.pinBlockageFactor = 0.5;
        buildGrids(*r);
        for (IdType m = 0; m < 4; ++m)
            r->realtiles[m][0][0].numPoints = r->realtiles[m][1][0].numPoints = c.pinsPerLayer[m];
        normalize(*r);
        for (IdType z = 0; z < 4; ++z)
            EXPECT_EQ(r->fulledgeCaps[r->fulltiles[z][0][0].incY], c.tracks[z]) << "layer " << z;
    }
}

// Two dimensions: layers 1 and 3 horizontal, 0 and 2 vertical, 10 tracks
// each; two and a half: the same sums, vertical ones on layer 1.
TEST(Capacities, FlattenedModesSumLayersAndUnlinkEmptyEdges) {
    for (GridMode mode : {GridMode::TwoD, GridMode::TwoPointFiveD}) {
        SCOPED_TRACE(mode == GridMode::TwoD ? "2d" : "2.5d");
        const IdType vertLayer = mode == GridMode::TwoD ? 0 : 1;
        auto r = makeRouter(3, 2, 4, 40, 40, mode);
        r->horizCaps = {0, 20, 0, 20};
        r->vertCaps = {20, 0, 20, 0};
        buildGrids(*r);
        // Every layer blocked across the boundary of gcells (0,0)-(1,0).
        for (IdType z = 0; z < 4; ++z) r->blockRealUnits(r->realtiles[z][0][1].incY, 0, 40);
        // Half the horizontal boundary of gcells (2,0)-(2,1) on layer 2.
        r->blockRealUnits(r->realtiles[2][1][2].incX, 0, 20);
        normalize(*r);
        const IdType blockedEdge = 0;  // HORIZ from tile 0 to tile 1
        EXPECT_EQ(r->edgeCaps[blockedEdge], 0u);
        // The tile loses its link so that the empty edge cannot be reached from it, but the edge
        // record stays, so no other edge id shifts.
        EXPECT_EQ(r->tiles[0][0][0].incX, noId);
        EXPECT_EQ(r->edges[blockedEdge].tile1, 0u);  // keeps its id
        // A 3 x 2 grid has 2 * 2 = 4 horizontal edges, ids 0 to 3; the unblocked ones sum 10
        // tracks from each of two layers.
        for (IdType e = 1; e < 4; ++e) EXPECT_EQ(r->edgeCaps[e], 20u) << e;
        EXPECT_EQ(r->edgeCaps[r->tiles[vertLayer][0][0].incY], 20u);
        EXPECT_EQ(r->edgeCaps[r->tiles[vertLayer][0][2].incY], 15u);
        for (IdType e = r->nonViaEdges; e < r->edges.size(); ++e) {
            // Vias carry the largest 16-bit capacity, so normalization must not scale them like
            // wire edges.
            EXPECT_EQ(r->edgeCaps[e], 65535u);
            const Point p = r->tileIdToXYZ(r->edges[e].tile1);
            EXPECT_EQ(r->tiles[0][p.y][p.x].incZ, e);
        }
    }
}

TEST(Capacities, ThreeDimensionsKeepZeroEdgesLinked) {
    auto r = makeRouter(3, 2, 2, 40, 40, GridMode::ThreeD);
    r->horizCaps = {20, 0};
    r->vertCaps = {0, 20};
    buildGrids(*r);
    r->blockRealUnits(r->realtiles[0][0][1].incY, 0, 40);
    normalize(*r);
    // The flattened capacities are not filled in this mode; the full edges hold the result, and
    // edge 0 stays linked with no tracks.
    EXPECT_TRUE(r->edgeCaps.empty());
    EXPECT_EQ(r->fulltiles[0][0][0].incX, 0u);
    EXPECT_EQ(r->fulledgeCaps[0], 0u);
    EXPECT_EQ(r->fulledgeCaps[1], 10u);
}

}  // namespace
