/*
 * Checks the tiles and edges that buildGrid creates in three grid modes: which ids edges get,
 * which tiles they join and which directions are left out. The tests set horizCaps and vertCaps
 * per layer before the call, since a direction without capacity can be dropped from the full grid.
 * expectEdges samples chosen ids against written-out rows, while expectLinksMatchEdges walks a
 * whole grid to show that tile links and edge records agree. Standard output is captured around
 * buildGrid, which keeps its progress text out of the test log.
 */
#include <gtest/gtest.h>

#include "grid_setup.h"

namespace {

struct EdgeCase {
    IdType id;
    IdType tile1, tile2;
    EdgeType type;
};

void expectEdges(const std::vector<Edge>& edges, const std::vector<EdgeType>& types,
                 const std::vector<EdgeCase>& cases) {
    for (const EdgeCase& c : cases) {
        // Leaves this helper before edges[c.id] could read past the end; the calling test itself
        // goes on.
        ASSERT_LT(c.id, edges.size());
        EXPECT_EQ(edges[c.id].tile1, c.tile1) << c.id;
        EXPECT_EQ(edges[c.id].tile2, c.tile2) << c.id;
        EXPECT_EQ(types[c.id], c.type) << c.id;
    }
}

// Every tile link names an edge that starts at that tile and goes the right
// way, and every edge is linked from its first tile.
void expectLinksMatchEdges(const Tarvo& r, const TileGrid& grid, const std::vector<Edge>& edges,
                           const std::vector<EdgeType>& types) {
    std::vector<int> linked(edges.size(), 0);
    for (IdType z = 0; z < grid.size(); ++z)
        for (IdType y = 0; y < r.yTiles; ++y)
            for (IdType x = 0; x < r.xTiles; ++x) {
                const Tile& t = grid[z][y][x];
                // Ids count along x, then y, then z: on the 3 x 2 grid, tile (0,1) of layer 1 is
                // 1*6 + 1*3 + 0 = 9.
                const IdType here = r.xyzToTileId(x, y, z);
                const IdType links[3] = {t.incX, t.incY, t.incZ};
                const EdgeType kinds[3] = {HORIZ, VERT, VIA};
                for (int k = 0; k < 3; ++k) {
                    if (links[k] == noId) continue;
                    EXPECT_EQ(edges[links[k]].tile1, here);
                    EXPECT_EQ(types[links[k]], kinds[k]);
                    ++linked[links[k]];
                }
            }
    // A count of 0 would be an edge that no tile reaches, and 2 an edge claimed by two links.
    for (IdType e = 0; e < edges.size(); ++e) EXPECT_EQ(linked[e], 1) << "edge " << e;
}

// Capacity is nonzero in both directions on each layer, so buildGrid(true) has nothing to skip and
// the ids depend on mode and layer count alone.
std::unique_ptr<Tarvo> threeByTwo(GridMode mode, IdType layers = 2) {
    auto r = makeRouter(3, 2, layers, 40, 40, mode);
    r->horizCaps.assign(layers, 10);
    r->vertCaps.assign(layers, 10);
    testing::internal::CaptureStdout();
    r->buildGrid(true);
    testing::internal::GetCapturedStdout();
    return r;
}

TEST(RoutingGrid, TwoDimensionalIds) {
    auto r = threeByTwo(GridMode::TwoD);
    ASSERT_EQ(r->tiles.size(), 1u);
    ASSERT_EQ(r->edges.size(), 7u);
    EXPECT_EQ(r->nonViaEdges, 7u);
    expectEdges(r->edges, r->edgeTypes,
                {{0, 0, 1, HORIZ}, {1, 1, 2, HORIZ}, {2, 3, 4, HORIZ}, {3, 4, 5, HORIZ},
                 {4, 0, 3, VERT}, {5, 1, 4, VERT}, {6, 2, 5, VERT}});
    expectLinksMatchEdges(*r, r->tiles, r->edges, r->edgeTypes);
    for (CapType c : r->edgeCaps) EXPECT_EQ(c, 0u);
}

// Layer 0 carries the 4 HORIZ edges and layer 1 the 3 VERT edges; 6 vias join them, so 7 + 6 = 13.
// Vias are numbered up each column, which is why via 8 starts at tile 3 and not at tile 1.
TEST(RoutingGrid, TwoAndAHalfDimensionalIds) {
    auto r = threeByTwo(GridMode::TwoPointFiveD);
    ASSERT_EQ(r->tiles.size(), 2u);
    ASSERT_EQ(r->edges.size(), 13u);
    EXPECT_EQ(r->nonViaEdges, 7u);
    expectEdges(r->edges, r->edgeTypes,
                {{0, 0, 1, HORIZ}, {3, 4, 5, HORIZ}, {4, 6, 9, VERT}, {6, 8, 11, VERT},
                 {7, 0, 6, VIA}, {8, 3, 9, VIA}, {9, 1, 7, VIA}, {12, 5, 11, VIA}});
    expectLinksMatchEdges(*r, r->tiles, r->edges, r->edgeTypes);
    for (IdType e = 0; e < 13; ++e) EXPECT_EQ(r->edgeCaps[e], e < 7 ? 0u : 65535u) << e;
}

// The routing grid's own lists stay empty at this stage, because doInit later exchanges them with
// the full grid.
TEST(RoutingGrid, ThreeDimensionalModeBuildsOnlyTheFullGrid) {
    auto r = threeByTwo(GridMode::ThreeD, 3);
    EXPECT_TRUE(r->tiles.empty());
    EXPECT_TRUE(r->edges.empty());
    ASSERT_EQ(r->fulltiles.size(), 3u);
    // 3 layers x (4 HORIZ + 3 VERT), then 2 x 6 vias.
    EXPECT_EQ(r->nonViaFullEdges, 21u);
    EXPECT_EQ(r->fulledges.size(), 33u);
    expectEdges(r->fulledges, r->fulledgeTypes,
                {{0, 0, 1, HORIZ}, {4, 6, 7, HORIZ}, {12, 0, 3, VERT}, {15, 6, 9, VERT},
                 {21, 0, 6, VIA}, {22, 3, 9, VIA}, {27, 6, 12, VIA}});
    expectLinksMatchEdges(*r, r->fulltiles, r->fulledges, r->fulledgeTypes);
}

// Layer 0 has no horizontal and layer 1 no vertical capacity. Skipping leaves 2 * 4 + 2 * 3 = 14
// planar edges, so VERT ids start at 8; without skipping there are 12 + 9 = 21.
TEST(RoutingGrid, FullGridSkipsDirectionsWithoutCapacity) {
    for (bool skipEmpty : {true, false}) {
        SCOPED_TRACE(skipEmpty);
        auto r = makeRouter(3, 2, 3, 40, 40);
        r->horizCaps = {0, 10, 10};
        r->vertCaps = {10, 0, 10};
        testing::internal::CaptureStdout();
        r->buildGrid(skipEmpty);
        testing::internal::GetCapturedStdout();
        expectLinksMatchEdges(*r, r->fulltiles, r->fulledges, r->fulledgeTypes);
        if (skipEmpty) {
            for (const auto& row : r->fulltiles[0])
                for (const Tile& t : row) EXPECT_EQ(t.incX, noId);
            for (const auto& row : r->fulltiles[1])
                for (const Tile& t : row) EXPECT_EQ(t.incY, noId);
            // The first full edge is the first HORIZ edge of layer 1.
            expectEdges(r->fulledges, r->fulledgeTypes, {{0, 6, 7, HORIZ}, {8, 0, 3, VERT}});
            EXPECT_EQ(r->nonViaFullEdges, 2u * 4u + 2u * 3u);
        } else {
            expectEdges(r->fulledges, r->fulledgeTypes, {{0, 0, 1, HORIZ}});
            EXPECT_EQ(r->nonViaFullEdges, 3u * 4u + 3u * 3u);
        }
        // Vias are not subject to skipping: 2 layer gaps of 6 tiles give 12 either way.
        EXPECT_EQ(r->fulledges.size(), r->nonViaFullEdges + 12u);
    }
}

// Four tiles in a line have 3 edges between them and a lone tile has none. With one layer there
// are no vias, so the full grid holds just the planar edges.
TEST(RoutingGrid, SingleColumnOrRowHasNoEdgesAcrossIt) {
    struct Case { IdType xTiles, yTiles; size_t horiz, vert; };
    for (const Case& c : {Case{1, 4, 0, 3}, Case{4, 1, 3, 0}, Case{1, 1, 0, 0}}) {
        auto r = makeRouter(c.xTiles, c.yTiles, 1, 40, 40);
        r->horizCaps = {1};
        r->vertCaps = {1};
        testing::internal::CaptureStdout();
        r->buildGrid(true);
        testing::internal::GetCapturedStdout();
        const auto count = [&](EdgeType t) {
            return size_t(std::count(r->edgeTypes.begin(), r->edgeTypes.end(), t));
        };
        EXPECT_EQ(count(HORIZ), c.horiz) << c.xTiles << "x" << c.yTiles;
        EXPECT_EQ(count(VERT), c.vert) << c.xTiles << "x" << c.yTiles;
        EXPECT_EQ(r->fulledges.size(), c.horiz + c.vert);
    }
}

}  // namespace
