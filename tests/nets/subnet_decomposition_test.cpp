/*
 * Checks how a net's points are split into two-point subnets. The tie-break cases call
 * buildSubNetsMST on a router without a grid, so the points alone decide the result. The later
 * tests go through buildNet and doRestructure on a small grid, where pins are first mapped to
 * gcells and the point counts and usages must follow the nets.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "nets/small_router.h"

namespace {

// Indexes into the net's points in stored order, so {1, 0} and {0, 1} are different results.
typedef std::pair<CoordType, CoordType> Ends;  // (one, two)

std::vector<Ends> spanningTree(const std::vector<Point>& sortedPoints) {
    TarvoParams params;
    Tarvo r(params, 0.0);
    r.nets.resize(1);
    r.nets[0].points = sortedPoints;
    const unsigned count = r.buildSubNetsMST(0);
    std::vector<Ends> ends;
    for (const SubNet& s : r.nets[0].subnets) {
        EXPECT_FALSE(s.routed);
        EXPECT_EQ(s.shape, None);
        EXPECT_EQ(s.modulus, 1u);
        EXPECT_TRUE(s.segments.empty());
        ends.emplace_back(s.one, s.two);
    }
    EXPECT_EQ(count, ends.size());
    return ends;
}

}  // namespace

TEST(SubnetDecomposition, SpanningTreeTieBreaks) {
    struct Case {
        const char* name;
        std::vector<Point> points;  // sorted
        std::vector<Ends> subnets;
    };
    // Subnets are expected in the order they are created. In the nearer-parent case (4,0) joins
    // first; (5,0) is then 1 away from it instead of 5 from (0,0), and (9,9) is 13 from (5,0)
    // against 14 from (4,0), which gives the chain 0-1, 1-2, 2-3.
    const std::vector<Case> cases = {
        {"equal distances: lowest index joins first, earliest parent kept",
         {Point(0, 0, 0), Point(1, 2, 0), Point(3, 0, 0)},
         {{0, 1}, {0, 2}}},
        {"one gcell on two layers needs no subnet", {Point(5, 5, 0), Point(5, 5, 2)}, {}},
        {"in one gcell `one` is the end that joined last",
         {Point(2, 2, 0), Point(2, 2, 1), Point(4, 2, 0)},
         {{1, 0}, {0, 2}}},
        {"`one` is the lower end even when it joins last",
         {Point(1, 1, 0), Point(3, 0, 0), Point(3, 1, 0)},
         {{0, 2}, {1, 2}}},
        {"a nearer tree point takes over as parent",
         {Point(0, 0, 0), Point(4, 0, 0), Point(5, 0, 0), Point(9, 9, 0)},
         {{0, 1}, {1, 2}, {2, 3}}},
        {"layers count toward the distance",
         {Point(0, 0, 0), Point(0, 1, 3), Point(2, 0, 0)},
         {{0, 2}, {0, 1}}},
        {"three layers of one gcell still get subnets",
         {Point(7, 7, 0), Point(7, 7, 1), Point(7, 7, 2)},
         {{1, 0}, {2, 1}}},
        {"two points", {Point(0, 3, 0), Point(2, 1, 0)}, {{0, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(spanningTree(c.points), c.subnets) << c.name;
}

TEST(SubnetDecomposition, BuildNetDecomposesThePinGCells) {
    auto r = makeRouter(GridMode::TwoD);
    addNodeIn(*r, "p", 3, 0);
    addNodeIn(*r, "q", 0, 0);
    addNodeIn(*r, "s", 1, 2);
    // Four pins give three points, because the second pin on q is shifted by only 1, 1 and stays
    // in q's gcell.
    addNet(*r, "n", {{"p"}, {"q"}, {"s"}, {"q", 1, 1}});
    EXPECT_EQ(r->buildNet(0), 2u);
    // Points (0,0), (1,2), (3,0): the first tie-break example on real pins.
    EXPECT_EQ(r->nets[0].points, (std::vector<Point>{Point(0, 0, 0), Point(1, 2, 0), Point(3, 0, 0)}));
    EXPECT_EQ(r->nets[0].subnets[0].one, 0);
    EXPECT_EQ(r->nets[0].subnets[0].two, 1);
    EXPECT_EQ(r->nets[0].subnets[1].one, 0);
    EXPECT_EQ(r->nets[0].subnets[1].two, 2);
}

TEST(SubnetDecomposition, RestructureRebuildsMovedNetsAndRenewsTheOrders) {
    auto r = makeRouter(GridMode::TwoD);
    addNodeIn(*r, "a", 0, 0);
    addNodeIn(*r, "b", 1, 0);
    addNodeIn(*r, "c", 3, 2);
    addNet(*r, "ab", {{"a"}, {"b"}});
    addNet(*r, "bc", {{"b"}, {"c"}});
    addNet(*r, "cc", {{"c"}});
    buildAllNets(*r);
    r->fullnetorder = {2, 1, 0};
    r->fullorder = {SubNetIdType(1, 0)};
    // Needs the subnet that buildAllNets created. Without a route to release, the zero totals
    // below would prove nothing.
    r->addSegment(SubNetIdType(0, 0), 0);
    r->nets[0].subnets[0].routed = 1;

    // Node b joins node a's gcell: net "ab" becomes single-point.
    r->nodes[1].shapes[0].lowerLeftX -= 10;
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    // Net 1 is listed twice, so its second pass clears and rebuilds a net already in its new
    // place, and the counts must not drift.
    r->doRestructure({0, 1, 1});
    // Restored before the checks, since cout must not keep pointing to the buffer of a local
    // stream.
    std::cout.rdbuf(old);

    EXPECT_EQ(captured.str(),
              "Restructuring 3 nets.\n"
              "clearing net ab\nbuilding net ab\n"
              "clearing net bc\nbuilding net bc\n"
              "clearing net bc\nbuilding net bc\n");
    // Down from 2: ab and bc were routable before the move, while cc has a single point.
    EXPECT_EQ(r->routableNets, 1u);
    EXPECT_TRUE(r->nets[0].subnets.empty());
    EXPECT_EQ(r->nets[1].points, (std::vector<Point>{Point(0, 0, 0), Point(3, 2, 0)}));
    EXPECT_EQ(r->fullnetorder, (std::vector<IdType>{0, 1, 2}));
    EXPECT_EQ(r->fullorder, (std::vector<SubNetIdType>{SubNetIdType(1, 0)}));
    EXPECT_EQ(r->totalSegments, 0u);
    EXPECT_EQ(r->edgeUsages[0], 0u);
    // Both pins of ab and the b pin of bc make 3.
    EXPECT_EQ(r->realtiles[0][0][0].numPoints, 3u);
    EXPECT_EQ(r->realtiles[0][0][1].numPoints, 0u);
    EXPECT_EQ(r->tiles[0][0][0].numPoints, 1u);
    EXPECT_EQ(r->tiles[0][0][1].numPoints, 0u);
}

TEST(SubnetDecompositionDeathTest, MorePointsThanSubnetIdsCanNameStop) {
    TarvoParams params;
    Tarvo r(params, 0.0);
    r.nets.resize(1);
    // The inclusive bound makes 65537 points; the last index, 65536, is the first that does not
    // fit in 16 bits.
    for (uint32_t i = 0; i <= 65536; ++i)
        r.nets[0].points.push_back(Point(CoordType(i % 256), CoordType(i / 256), 0));
    EXPECT_DEATH(r.buildSubNetsMST(0), failedCondition("n <= maxPoints"));
}
