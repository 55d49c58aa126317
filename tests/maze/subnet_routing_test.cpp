// Two-point subnet routing: bounded attempt, whole-grid fallback, recording of
// the route and its shape, and the report of a subnet that cannot be routed.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "maze/maze_grid.h"

using maze_test::Grid;
using maze_test::UsageCost;

namespace {

const CostType noLimit = std::numeric_limits<CostType>::max();

// routeSubNet adds to the global shapeStats, which the tests in this process share. Clearing it on
// both sides of a test keeps exact counts such as 1u or 3u independent of what ran before, and
// leaves nothing behind for later tests.
class SubnetRouting : public ::testing::Test {
protected:
    void SetUp() override { resetShapeStats(); }
    void TearDown() override { resetShapeStats(); }
    static void resetShapeStats() {
        for (auto& row : shapeStats)
            for (uint32_t& count : row) count = 0;
    }
};

// Takes a copy, so the caller's list keeps its order. A subnet's segments are compared in
// ascending edge id, while Grid::walk returns ids in walk order.
std::vector<IdType> sorted(std::vector<IdType> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Net 1 joins (0,0) and (2,0) on a 3 x 2 grid of capacity 1. Its bounding box
// is row 0, whose edge (0,0)-(1,0) may be taken by net 0.
struct FallbackCase {
    const char* name;
    bool boxFull;
    bool allowOverflow;
    // The price limit of the bounded attempt; the last case shows that it does not bind the
    // whole-grid fallback.
    CostType maxCost;
    // Set on the subnet before routing; it picks the row of shapeStats in which the new route is
    // counted.
    RouteShape previousShape;
    std::vector<Point> expectedCells;
    CostType expectedCost;
    uint32_t expectedOverflow;
};

TEST_F(SubnetRouting, FallsBackToTheWholeGrid) {
    const std::vector<Point> straight = {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)};
    const std::vector<Point> detour = {Point(0, 0, 0), Point(0, 1, 0), Point(1, 1, 0),
                                       Point(2, 1, 0), Point(2, 0, 0)};
    // A wire costs 2 plus the usage after adding the net, a bend 1. Over the full edge the
    // straight route costs (2 + 2) + (2 + 1) = 7 and overflows by 1; the detour has four free
    // edges and two bends, 4 * 3 + 2 = 14. With the box empty the route costs 6, over the limit of
    // 1, so the bounded attempt finds nothing and the fallback has to.
    const std::vector<FallbackCase> cases = {
        {"full box, overflow allowed", true, true, noLimit, None, straight, 4.0 + 3.0, 1},
        {"full box, overflow refused", true, false, noLimit, Ell, detour, 14.0, 0},
        {"box too dear for the cost limit", false, true, 1.0, None, straight, 6.0, 0},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so SetUp does not run between them.
        resetShapeStats();
        Grid g(3, 2);
        Tarvo& r = g.r();
        const IdType blocker = g.addNet({Point(0, 0, 0), Point(1, 0, 0)}, {{0, 1}});
        if (c.boxFull) g.lay(SubNetIdType(blocker, 0), {Point(0, 0, 0), Point(1, 0, 0)});
        const IdType n = g.addNet({Point(0, 0, 0), Point(2, 0, 0)}, {{0, 1}});
        const SubNetIdType id(n, 0);
        r.nets[n].subnets[0].shape = c.previousShape;
        UsageCost cost;
        SearchRequest request = r.noExtraBox();
        request.allowOverflow = c.allowOverflow;
        request.maxCost = c.maxCost;
        const CostType found = r.routeSubNet(id, request, cost);
        const SubNet& snet = r.nets[n].subnets[0];
        EXPECT_DOUBLE_EQ(found, c.expectedCost);
        EXPECT_TRUE(snet.routed);
        EXPECT_EQ(snet.segments, sorted(g.walk(c.expectedCells)));
        EXPECT_EQ(r.totalOverflow, c.expectedOverflow);
        const RouteShape shape = c.expectedCells.size() == 3 ? Ell : Astar;
        EXPECT_EQ(snet.shape, shape);
        EXPECT_EQ(shapeStats[c.previousShape][shape], 1u);
    }
}

TEST_F(SubnetRouting, EndsInOneGcellOfTheFlatGridNeedNoWire) {
    Grid g(3, 3);
    Tarvo& r = g.r();
    // The second pin lies on a layer the 2-d grid does not have.
    const IdType n = g.addNet({Point(1, 1, 0), Point(1, 1, 1)}, {{0, 1}});
    UsageCost cost;
    r.routeSubNet(SubNetIdType(n, 0), r.noExtraBox(), cost);
    const SubNet& snet = r.nets[n].subnets[0];
    EXPECT_TRUE(snet.routed);
    EXPECT_TRUE(snet.segments.empty());
    EXPECT_EQ(snet.shape, None);
    // A subnet without wire has no shape to record, so not even the None to None cell is raised.
    for (auto& row : shapeStats)
        for (uint32_t count : row) EXPECT_EQ(count, 0u);
}

TEST_F(SubnetRouting, RoutesEveryUnroutedSubnet) {
    Grid g(4, 4);
    Tarvo& r = g.r();
    const IdType a = g.addNet({Point(0, 0, 0), Point(3, 0, 0)}, {{0, 1}});
    const IdType b = g.addNet({Point(0, 1, 0), Point(0, 3, 0), Point(3, 3, 0)}, {{0, 1}, {1, 2}});
    const IdType c = g.addNet({Point(1, 1, 0), Point(2, 1, 0)}, {{0, 1}});
    g.lay(SubNetIdType(c, 0), {Point(1, 1, 0), Point(2, 1, 0)});
    r.fullorder = {SubNetIdType(b, 1), SubNetIdType(a, 0), SubNetIdType(c, 0),
                   SubNetIdType(b, 0)};
    UsageCost cost;
    r.routeSubNets(true, cost);
    for (const SubNetIdType& id : r.fullorder)
        EXPECT_TRUE(r.nets[id.netId].subnets[id.subId].routed);
    // The already routed subnet was skipped: it keeps its one edge.
    EXPECT_EQ(r.nets[c].subnets[0].segments.size(), 1u);
    EXPECT_EQ(r.totalSegments, 3u + 2u + 3u + 1u);
    // The three new routes are straight and go from None to Ell; c was laid by hand and is not
    // counted.
    EXPECT_EQ(shapeStats[None][Ell], 3u);
}

// Each of the four shapes appears at least once as the old and once as the new one, which covers
// both sets of labels.
TEST_F(SubnetRouting, ShapeStatisticsLabelsAndReset) {
    shapeStats[None][Ell] = 3;
    shapeStats[Ell][Astar] = 2;
    shapeStats[Mono][None] = 1;
    shapeStats[Mono][Mono] = 5;
    shapeStats[Astar][Astar] = 4;
    ::testing::internal::CaptureStdout();
    printShapeStats();
    // Printing clears the table: the second call finds no counts and writes the heading and the
    // blank line alone. Cells at zero get no line.
    printShapeStats();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Route shape statistics:\n"
              "  Unrouted to L shape: 3\n"
              "  L shape to Maze: 2\n"
              "  Monontonic to Unrouted: 1\n"
              "  Monotonic to Monotonic: 5\n"
              "  Maze to Maze: 4\n"
              "\n"
              "Route shape statistics:\n"
              "\n");
}

// Column 2 of a 3 x 1 grid is cut off from the rest.
Grid cutOffGrid() {
    Grid g(3, 1);
    g.r().tiles[0][0][1].incX = noId;
    g.addNet({Point(0, 0, 0), Point(2, 0, 0)}, {{0, 1}});
    return g;
}

TEST_F(SubnetRouting, UnroutableSubnetReport) {
    Grid g = cutOffGrid();
    ::testing::internal::CaptureStdout();
    g.r().printUnroutable(SubNetIdType(0, 0));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "snet 0,0 is not routed.\n"
              "p1: 0,0,0 --> p2: 2,0,0\n"
              "nodes involved: \n"
              "n0_p0\n"
              "n0_p1\n");
}

TEST_F(SubnetRouting, UnroutableSubnetStopsTheRun) {
    Grid g = cutOffGrid();
    Tarvo& r = g.r();
    UsageCost cost;
    // The exit happens in a child process, so the test run itself goes on. With no path in the box
    // or on the whole grid, the router ends with code 1 instead of returning a cost.
    EXPECT_EXIT(r.routeSubNet(SubNetIdType(0, 0), r.noExtraBox(), cost),
                ::testing::ExitedWithCode(1), "");
}

}  // namespace
