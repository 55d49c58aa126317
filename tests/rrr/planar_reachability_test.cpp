// The flood that tells the detour search whether a route within the
// capacities exists: enclosed tiles, walls, and the net's own edges.

#include <gtest/gtest.h>

#include "route/planar_reachability.h"
#include "routing/small_design.h"

namespace {

using namespace routing_test;

// Builds a flat 5 by 5 grid with wire capacity 1, marks chosen edges as full by writing their
// usage directly, and asks joined whether two tiles can still reach each other. No nets are laid;
// a net's own edges are passed in as a separate set.
Point P(CoordType x, CoordType y) { return Point(x, y, 0); }

struct Grid {
    std::unique_ptr<Tarvo> router;
    Grid() {
        GridSetup setup;
        setup.xTiles = setup.yTiles = 5;
        setup.wireCap = 1;
        router = makeRouter(setup);
    }
    // Row by row numbering: tile (2, 2) is 2 + 5 * 2 = 12.
    IdType tile(CoordType x, CoordType y) const { return x + router->xTiles * y; }
    IdType edge(Point a, Point b) const { return edgeBetween(*router, a, b); }
    // Usage 1 equals the capacity, so the edge has no free track left but is not overfull.
    void fill(Point a, Point b) { router->edgeUsages[edge(a, b)] = 1; }
    // Every side of (2, 2) full.
    void enclose() {
        fill(P(2, 2), P(1, 2));
        fill(P(2, 2), P(3, 2));
        fill(P(2, 2), P(2, 1));
        fill(P(2, 2), P(2, 3));
    }
};

TEST(PlanarReachability, EnclosedTileIsUnreachableFromEitherEnd) {
    Grid g;
    g.enclose();
    PlanarReachability reach(*g.router);
    const SegmentHash none;
    EXPECT_FALSE(reach.joined(none, g.tile(0, 0), g.tile(2, 2)));
    EXPECT_FALSE(reach.joined(none, g.tile(2, 2), g.tile(4, 4)));
    EXPECT_TRUE(reach.joined(none, g.tile(0, 0), g.tile(4, 4)));
    // A tile is joined to itself even when all its sides are full.
    EXPECT_TRUE(reach.joined(none, g.tile(2, 2), g.tile(2, 2)));
}

// Each pass opens one side of the enclosed tile, by a different means.
TEST(PlanarReachability, FreeTrackOrOwnEdgeOpensTheWay) {
    for (bool viaOwn : {false, true}) {
        Grid g;
        g.enclose();
        SegmentHash own;
        if (viaOwn)
            own.insert(g.edge(P(2, 2), P(3, 2)));  // full, but the net's own
        else
            g.router->edgeUsages[g.edge(P(2, 2), P(2, 3))] = 0;
        PlanarReachability reach(*g.router);
        EXPECT_TRUE(reach.joined(own, g.tile(0, 4), g.tile(2, 2))) << viaOwn;
    }
}

TEST(PlanarReachability, FullColumnOfEdgesSplitsTheGrid) {
    Grid g;
    // Fills the five edges between columns 2 and 3, leaving columns 0 to 2 and 3 to 4 as separate
    // regions.
    for (CoordType y = 0; y < 5; ++y) g.fill(P(2, y), P(3, y));
    PlanarReachability reach(*g.router);
    const SegmentHash none;
    EXPECT_FALSE(reach.joined(none, g.tile(0, 0), g.tile(4, 4)));
    EXPECT_TRUE(reach.joined(none, g.tile(0, 0), g.tile(2, 4)));
    EXPECT_TRUE(reach.joined(none, g.tile(3, 0), g.tile(4, 4)));
    // Asked again: each answer starts afresh.
    EXPECT_FALSE(reach.joined(none, g.tile(4, 4), g.tile(0, 0)));
}

}  // namespace
