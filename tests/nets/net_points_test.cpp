/*
 * Checks how a net's pins become points on the routing grid and how the counts per tile follow. A
 * pin's place comes from its node and offset, is rounded and clamped, and gives a gcell; buildNet
 * turns the pins into distinct points and subnets and raises the counts, and clearNet takes the
 * same amounts off again. realtiles counts pins on their own layers, while tiles or fulltiles
 * count points for routing. buildNet returns the number of subnets and leaves routableNets to its
 * caller, but clearNet lowers it, so it has to be raised before a built net is cleared.
 */
#include <gtest/gtest.h>

#include "nets/small_router.h"

TEST(NetPoints, PinPositionRoundsHalfUpAndClampsIntoTheGrid) {
    // Grid: 4 x 3 gcells of 10 units from (100, 200); x in [100, 139], y in [200, 229].
    struct Case {
        const char* name;
        double llx, lly;
        LenType w, h;
        double offX, offY;
        LenType x, y;       // getPinLoc
        CoordType gx, gy;   // pinLocToPoint
    };
    // The position is the lower left corner plus half the size plus the offset. First row: x = 100
    // + 5 - 2.5 = 102.5, rounded to 103, and (103 - 100) / 10 gives gcell 0. The gcell follows the
    // clamped position: 501 becomes 139, the last unit, and so gcell 3.
    const std::vector<Case> cases = {
        {"centre plus offset", 100, 200, 10, 4, -2.5, 1.0, 103, 203, 0, 0},
        {"half rounds up", 110, 210, 2, 2, 0.5, -0.5, 112, 211, 1, 1},
        {"just below a half", 110, 210, 2, 2, 0.49, -0.51, 111, 210, 1, 1},
        {"on a gcell boundary", 109, 209, 2, 2, 0, 0, 110, 210, 1, 1},
        {"beyond the far edges", 500, 900, 2, 2, 0, 0, 139, 229, 3, 2},
        {"left of and below the grid", 50, 20, 2, 2, 0, 0, 100, 200, 0, 0},
        {"negative coordinates", -300, -7, 2, 2, 0, 0, 100, 200, 0, 0},
        {"offset pushes it negative", 100, 200, 2, 2, -5000, 3.2, 100, 204, 0, 0},
        {"last unit of the grid", 137, 227, 4, 4, 0, 0, 139, 229, 3, 2},
    };
    for (const Case& c : cases) {
        auto r = makeRouter(GridMode::TwoD);
        addNode(*r, "n", c.llx, c.lly, c.w, c.h, 1);
        addNet(*r, "net", {{"n", c.offX, c.offY}});
        const Tarvo::PinLoc loc = r->getPinLoc(0, 0);
        EXPECT_EQ(loc.x, c.x) << c.name;
        EXPECT_EQ(loc.y, c.y) << c.name;
        // The pin layer is kept in two dimensions too; folding onto layer 0 happens later, when
        // points are counted for routing.
        EXPECT_EQ(loc.z, 1u) << c.name;
        EXPECT_EQ(r->pinLocToPoint(0, 0), Point(c.gx, c.gy, 1)) << c.name;
    }
}

TEST(NetPoints, PositionsAndWirelengthKeepAllThirtyTwoBits) {
    auto r = makeRouter(GridMode::TwoD, 100, 3);
    r->minX = 70000;
    r->tileWidth = 1000;
    addNode(*r, "a", 70001, 201);
    // This pin lies at x = 150499 + 1, above 65535, so a 16-bit position would wrap. Its gcell is
    // (150500 - 70000) / 1000 = 80.
    addNode(*r, "b", 150499, 221);
    addNet(*r, "wide", {{"a"}, {"b"}});
    EXPECT_EQ(r->getPinLoc(0, 1).x, 150500u);
    EXPECT_EQ(r->pinLocToPoint(0, 1), Point(80, 2, 0));
    EXPECT_EQ(r->calcHPWLNet(0), uint64_t(150500 - 70002) + (222 - 202));
}

TEST(NetPoints, HalfPerimeterWirelength) {
    auto r = makeRouter(GridMode::TwoD);
    addNode(*r, "a", 102, 202);  // pin (103, 203)
    addNode(*r, "b", 124, 214);  // pin (125, 215)
    addNode(*r, "c", 110, 228);  // pin (111, 229)
    addNet(*r, "three", {{"a"}, {"b"}, {"c"}});
    addNet(*r, "one", {{"b"}});
    addNet(*r, "none", {});
    addNet(*r, "offsets", {{"a", 10, 0}, {"a", 0, -1}});  // pins (113, 203), (103, 202)
    EXPECT_EQ(r->calcHPWLNet(0), 22u + 26u);
    // A net with one pin or none has no extent.
    EXPECT_EQ(r->calcHPWLNet(1), 0u);
    EXPECT_EQ(r->calcHPWLNet(2), 0u);
    EXPECT_EQ(r->calcHPWLNet(3), 10u + 1u);
    EXPECT_EQ(r->calcHPWL(), 48u + 11u);
}

TEST(NetPoints, PointsAndCountsOfANet) {
    auto r = makeRouter(GridMode::TwoD);
    addNodeIn(*r, "a", 1, 1);
    addNodeIn(*r, "b", 3, 2);
    addNodeIn(*r, "up", 1, 1, 1);
    // Two pins on one node: one point, two real counts.
    addNet(*r, "twice", {{"a"}, {"b"}, {"a", 1.0, 0.0}});
    // The offset of 1 keeps the third pin in gcell (1,1), so it adds to the pin count and not to
    // the points.
    EXPECT_EQ(r->buildNet(0), 1u);
    EXPECT_EQ(r->nets[0].points, (std::vector<Point>{Point(1, 1, 0), Point(3, 2, 0)}));
    EXPECT_EQ(r->realtiles[0][1][1].numPoints, 2u);
    EXPECT_EQ(r->realtiles[0][2][3].numPoints, 1u);
    EXPECT_EQ(r->tiles[0][1][1].numPoints, 1u);
    EXPECT_EQ(r->tiles[0][2][3].numPoints, 1u);

    // All pins in one gcell and layer: real counts only, no subnets.
    addNet(*r, "single", {{"a"}, {"a", 0.5, 0.5}});
    EXPECT_EQ(r->buildNet(1), 0u);
    EXPECT_EQ(r->nets[1].points, (std::vector<Point>{Point(1, 1, 0)}));
    EXPECT_EQ(r->realtiles[0][1][1].numPoints, 4u);
    EXPECT_EQ(r->tiles[0][1][1].numPoints, 1u);

    // One gcell on two layers: two points counted on the single routing
    // layer, but no subnet.
    addNet(*r, "stacked", {{"up"}, {"a"}});
    EXPECT_EQ(r->buildNet(2), 0u);
    // Points come out in order of position, layer 0 first here, although the layer 1 pin was added
    // first.
    EXPECT_EQ(r->nets[2].points, (std::vector<Point>{Point(1, 1, 0), Point(1, 1, 1)}));
    EXPECT_TRUE(r->nets[2].subnets.empty());
    EXPECT_EQ(r->realtiles[1][1][1].numPoints, 1u);
    // One from the first net and two from this one; the net inside a single gcell added none.
    EXPECT_EQ(r->tiles[0][1][1].numPoints, 3u);
}

TEST(NetPoints, RoutingCountsGoToTheLayerOnlyInThreeDimensions) {
    auto flat = makeRouter(GridMode::TwoPointFiveD);
    addNodeIn(*flat, "low", 0, 0);
    addNodeIn(*flat, "high", 2, 1, 1);
    addNet(*flat, "n", {{"low"}, {"high"}});
    flat->buildNet(0);
    EXPECT_EQ(flat->tiles[0][1][2].numPoints, 1u);
    EXPECT_EQ(flat->tiles[1][1][2].numPoints, 0u);

    auto r = makeRouter(GridMode::ThreeD);
    addNodeIn(*r, "low", 0, 0);
    addNodeIn(*r, "high", 2, 1, 1);
    addNet(*r, "n", {{"low"}, {"high"}});
    r->routableNets += r->buildNet(0) > 0;
    // During initialization the layered grid is still the full grid.
    EXPECT_TRUE(r->tiles.empty());
    EXPECT_EQ(r->fulltiles[0][0][0].numPoints, 1u);
    EXPECT_EQ(r->fulltiles[1][1][2].numPoints, 1u);
    EXPECT_EQ(r->fulltiles[0][1][2].numPoints, 0u);
    // From here on tiles holds the layered grid with the counts so far, which clearNet has to
    // reduce.
    makeFullGridRouting(*r);
    r->clearNet(0);
    EXPECT_EQ(r->tiles[1][1][2].numPoints, 0u);
    r->buildNet(0);
    EXPECT_EQ(r->tiles[0][0][0].numPoints, 1u);
    EXPECT_EQ(r->tiles[1][1][2].numPoints, 1u);
}

// Builds a few nets, routes some of their subnets, then clears and rebuilds
// one: every count, point and subnet end must come back as before routing,
// and the routes and totals must be gone.
TEST(NetPoints, ClearAndRebuildLeavesEveryCountUnchanged) {
    for (GridMode mode : {GridMode::TwoD, GridMode::TwoPointFiveD, GridMode::ThreeD}) {
        auto r = makeRouter(mode);
        addNodeIn(*r, "a", 0, 0);
        addNodeIn(*r, "b", 2, 0, 1);
        addNodeIn(*r, "c", 2, 2);
        addNodeIn(*r, "d", 3, 1);
        // Three gcells give two subnets; the fourth pin shares the gcell of the first.
        addNet(*r, "abc", {{"a"}, {"b"}, {"c"}, {"a", 1, 1}});
        addNet(*r, "cd", {{"c"}, {"d"}});
        // It has a single point, so it is not among the two routable nets asserted below.
        addNet(*r, "aa", {{"a"}, {"a"}});
        buildAllNets(*r);
        // Building fills fulltiles in this mode, so the switch has to come after it.
        if (mode == GridMode::ThreeD) makeFullGridRouting(*r);
        ASSERT_EQ(r->routableNets, 2u);
        const std::vector<uint32_t> counts = pointCounts(*r);
        const std::vector<Point> points = r->nets[0].points;
        std::vector<std::pair<CoordType, CoordType>> ends;
        for (const SubNet& s : r->nets[0].subnets) ends.emplace_back(s.one, s.two);
        ASSERT_EQ(ends.size(), 2u);

        // Two subnets of net 0 sharing edge 0, one edge of net 1.
        r->addSegment(SubNetIdType(0, 0), 0);
        r->addSegment(SubNetIdType(0, 0), 1);
        r->addSegment(SubNetIdType(0, 1), 0);
        r->addSegment(SubNetIdType(1, 0), 1);
        r->nets[0].subnets[0].routed = 1;

        r->clearNet(0);
        EXPECT_EQ(r->routableNets, 1u);
        EXPECT_TRUE(r->nets[0].points.empty());
        EXPECT_TRUE(r->nets[0].subnets.empty());
        EXPECT_EQ(r->numSegments[0], 0u);
        // What is left on edge 1 belongs to net 1, which clearing net 0 must not touch.
        EXPECT_EQ(r->totalSegments, 1u);
        EXPECT_EQ(r->edgeUsages[0], 0u);
        EXPECT_EQ(r->edgeUsages[1], 1u);
        EXPECT_TRUE(r->edges[0].subnets.empty());

        EXPECT_EQ(r->buildNet(0), 2u);
        ++r->routableNets;
        EXPECT_EQ(pointCounts(*r), counts);
        EXPECT_EQ(r->nets[0].points, points);
        for (size_t i = 0; i < ends.size(); ++i) {
            const SubNet& s = r->nets[0].subnets[i];
            EXPECT_EQ(std::make_pair(s.one, s.two), ends[i]);
            EXPECT_FALSE(s.routed);
            EXPECT_TRUE(s.segments.empty());
        }
        EXPECT_TRUE(r->nets[0].gCells.empty());
        EXPECT_TRUE(r->nets[0].hashedSegments.empty());
    }
}

// A node that moved after its nets were built: clearing takes the pin counts
// off where building added them, not where the pins are now.
TEST(NetPoints, ClearingAfterANodeMovedRestoresTheRealCounts) {
    auto r = makeRouter(GridMode::TwoD);
    addNodeIn(*r, "m", 0, 0);
    addNodeIn(*r, "s", 3, 2);
    addNet(*r, "n", {{"m"}, {"s"}, {"m", 0.5, 0}});
    const std::vector<uint32_t> empty = pointCounts(*r);
    buildAllNets(*r);
    // The node moves by two gcells of 10 units. Clearing by the present position would look in
    // gcell (2,0), which has no pins, and leave the two counts in (0,0) behind.
    r->nodes[0].shapes[0].lowerLeftX += 20;  // now in gcell (2, 0)
    r->clearNet(0);
    EXPECT_EQ(pointCounts(*r), empty);
    r->buildNet(0);
    EXPECT_EQ(r->realtiles[0][0][2].numPoints, 2u);
    EXPECT_EQ(r->realtiles[0][0][0].numPoints, 0u);
    EXPECT_EQ(r->tiles[0][0][2].numPoints, 1u);
}

TEST(NetPoints, ClearingANetNeverBuiltChangesNothing) {
    auto r = makeRouter(GridMode::TwoD);
    addNodeIn(*r, "a", 0, 0);
    addNodeIn(*r, "b", 1, 0);
    addNet(*r, "n", {{"a"}, {"b"}});
    const std::vector<uint32_t> before = pointCounts(*r);
    // Without points there is nothing to take off, and routableNets stays at 0 instead of tripping
    // the check that it is positive.
    r->clearNet(0);
    EXPECT_EQ(pointCounts(*r), before);
    EXPECT_EQ(r->routableNets, 0u);
}

// EXPECT_DEATH runs its statement in a child process, so the failing call changes nothing in r and
// the next step starts from the state before it. Each expected message is built from the text of
// the condition that fails, so rewording a check means changing it here as well.
TEST(NetPointsDeathTest, BrokenInvariantsStop) {
    auto make = [](GridMode mode) {
        auto r = makeRouter(mode);
        addNodeIn(*r, "a", 0, 0);
        addNodeIn(*r, "b", 1, 2, 1);
        addNet(*r, "n", {{"a"}, {"b"}});
        return r;
    };
    {
        auto r = make(GridMode::TwoD);
        EXPECT_DEATH(r->clearNet(1), failedCondition("netId < nets.size()"));
        r->routableNets += r->buildNet(0) > 0;
        EXPECT_DEATH(r->buildNet(0),
                     failedCondition("theNet.points.size() == 0 && theNet.subnets.size() == 0"));
        r->clearNet(0);
        r->nodes[1].pinLayer = 2;
        EXPECT_DEATH(r->buildNet(0), failedCondition("p.z < realtiles.size()"));
    }
    {
        auto r = make(GridMode::TwoD);
        r->buildNet(0);  // routableNets not raised
        EXPECT_DEATH(r->clearNet(0), failedCondition("routableNets > 0"));
        ++r->routableNets;
        // The indices are layer, y, x: node b is at (1,2) on layer 1, and in two dimensions its
        // routing count sits on layer 0.
        r->tiles[0][2][1].numPoints = 0;
        EXPECT_DEATH(r->clearNet(0),
                     failedCondition("tiles[0][theNet.points[i].y][theNet.points[i].x].numPoints > 0"));
        // Puts the routing count back, so that clearing gets as far as the count of real pins.
        r->tiles[0][2][1].numPoints = 1;
        r->realtiles[1][2][1].numPoints = 0;
        EXPECT_DEATH(r->clearNet(0), failedCondition("realtiles[p.z][p.y][p.x].numPoints > 0"));
    }
    {
        auto r = make(GridMode::ThreeD);
        r->routableNets += r->buildNet(0);
        makeFullGridRouting(*r);
        // In three dimensions the same count is kept on the pin's own layer.
        r->tiles[1][2][1].numPoints = 0;
        EXPECT_DEATH(r->clearNet(0),
                     failedCondition("tiles[theNet.points[i].z][theNet.points[i].y][theNet.points[i].x].numPoints > 0"));
    }
}
