// The congestion estimate of a connection and the rebuilding of a net's tree
// over it, on small in-process designs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "routing/small_design.h"

namespace {

using namespace routing_test;

Point P(CoordType x, CoordType y) { return Point(x, y, 0); }

// 5 x 5 gcells, 20 tracks on every wire edge, width plus spacing 2.
std::unique_ptr<Tarvo> makeGrid() {
    GridSetup setup;
    setup.xTiles = setup.yTiles = 5;
    setup.wireCap = 20;
    return makeRouter(setup);
}

struct CrossingCase {
    const char* name;
    CapType cap, usage;
    float hist;
    bool weak;
    double expected;
};

TEST(CongestionEstimate, OneCrossingFollowsTheUsageAndHistory) {
    const double lnOf05 = std::log(0.05);
    const CrossingCase cases[] = {
        {"empty", 20, 0, 1.0f, false, 1.0 * 0.1 + 2},
        {"full after the typical wire", 20, 18, 1.0f, false, 1.0 * 1.0 + 2},
        // Just past capacity the logarithmic form falls below an empty edge.
        {"congested", 20, 19, 10.0f, false, 10.0 * (lnOf05 + 2) + 2},
        {"twice the capacity", 20, 38, 1.0f, false, 1.0 * 2 + 2},
        {"weak, twice the capacity", 20, 38, 1.0f, true, 1.0 * 2 + 2},
        {"weak, beyond twice", 20, 39, 1.0f, true, 1.0 * (2 * 41.0 / 20 - 1) + 2},
        {"no capacity", 0, 0, 1.0f, false, 100000.0},
        {"capped", 20, 0, 2e6f, false, 100000.0},
    };
    for (const CrossingCase& c : cases) {
        auto router = makeGrid();
        Tarvo& r = *router;
        const IdType e = edgeBetween(r, P(1, 1), P(2, 1));
        r.edgeCaps[e] = c.cap;
        r.edgeUsages[e] = c.usage;
        r.edgeCosts[e].historyCost = c.hist;
        r.params.weakCostFunction = c.weak;
        EXPECT_NEAR(r.congEstScoreSegment(0, P(1, 1), P(2, 1)), c.expected, 1e-4) << c.name;
        EXPECT_NEAR(r.congEstScoreSegment(0, P(2, 1), P(1, 1)), c.expected, 1e-4) << c.name;
    }
}

TEST(CongestionEstimate, EachCrossingUsesTheWireSizeOfItsOwnLayer) {
    // Two and a half dimensions: horizontal edges on layer 0, vertical on 1.
    GridSetup setup;
    setup.xTiles = setup.yTiles = 5;
    setup.wireCap = 20;
    setup.numLayers = 2;
    setup.twoPointFiveD = true;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    r.minWidths = {1, 4};
    r.minSpacings = {1, 4};
    EXPECT_NEAR(r.congEstScoreSegment(0, P(1, 1), P(2, 1)), 2.0 / 20 + 2, 1e-6);
    EXPECT_NEAR(r.congEstScoreSegment(0, P(1, 1), P(1, 2)), 8.0 / 20 + 2, 1e-6);
}

TEST(CongestionEstimate, SameGcellCostsNothing) {
    auto router = makeGrid();
    EXPECT_EQ(router->congEstScoreSegment(0, P(2, 3), P(2, 3)), 0.0);
}

TEST(CongestionEstimate, CheaperOfTheTwoLShapes) {
    // From (0,0) to (2,1): x first runs along row 0 and up column 2, y first
    // up column 0 and along row 1.
    const std::vector<std::pair<Point, Point>> xFirst = {
        {P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}, {P(2, 0), P(2, 1)}};
    const std::vector<std::pair<Point, Point>> yFirst = {
        {P(0, 0), P(0, 1)}, {P(0, 1), P(1, 1)}, {P(1, 1), P(2, 1)}};
    for (const auto* dear : {&xFirst, &yFirst}) {
        auto router = makeGrid();
        Tarvo& r = *router;
        r.edgeCosts[edgeBetween(r, (*dear)[0].first, (*dear)[0].second)].historyCost = 10.0f;
        EXPECT_NEAR(r.congEstScoreSegment(0, P(0, 0), P(2, 1)), 3 * 2.1, 1e-6);
        EXPECT_NEAR(r.congEstScoreSegment(0, P(2, 1), P(0, 0)), 3 * 2.1, 1e-6);
    }
}

// Everything a rebuild may change, read out of the router.
struct NetState {
    std::vector<std::pair<CoordType, CoordType>> ends;
    std::vector<std::vector<IdType>> segments;
    std::vector<RouteShape> shapes;
    std::vector<CapType> edgeUsages;
    uint32_t totalSegments, totalOverflow;

    NetState(const Tarvo& r, IdType netId)
        : edgeUsages(r.edgeUsages), totalSegments(r.totalSegments),
          totalOverflow(r.totalOverflow) {
        for (const SubNet& s : r.nets[netId].subnets) {
            ends.emplace_back(s.one, s.two);
            segments.push_back(s.segments);
            shapes.push_back(s.shape);
        }
    }
};

// A net of the points (0,0), (3,0) and (3,1), its old tree laid along the
// given gcell paths, one per subnet.
struct TreeDesign {
    std::unique_ptr<Tarvo> router = makeGrid();
    IdType net = 0;

    void layOldTree(const std::vector<std::pair<CoordType, CoordType>>& ends,
                    const std::vector<std::vector<Point>>& routes) {
        net = addNet(*router, {P(0, 0), P(3, 0), P(3, 1)}, ends);
        for (size_t i = 0; i < routes.size(); ++i) {
            layRoute(*router, SubNetIdType(net, IdType(i)), routes[i]);
            SubNet& s = router->nets[net].subnets[i];
            s.shape = i == 0 ? Astar : Mono;
            s.modulus = 5;
        }
    }
    // Row 0 between columns 0 and 3 one track short of full, with a high
    // history: its estimate is below an empty edge's, its price far above.
    void congestRow0() {
        for (CoordType x = 0; x < 3; ++x) {
            const IdType e = edgeBetween(*router, P(x, 0), P(x + 1, 0));
            router->edgeUsages[e] = 19;
            router->edgeCosts[e].historyCost = 10.0f;
        }
    }
    void setHistory(Point a, Point b, float hist) {
        router->edgeCosts[edgeBetween(*router, a, b)].historyCost = hist;
    }
    void rebuild() {
        DLMCost f(*router);
        router->redoTree(net, true, true, true, f);
    }
    IdType edge(Point a, Point b) const { return edgeBetween(*router, a, b); }
    const Net& theNet() const { return router->nets[net]; }
};

void expectRoutedWithModulus1(const Net& theNet) {
    for (const SubNet& s : theNet.subnets) {
        EXPECT_TRUE(s.routed);
        EXPECT_EQ(s.modulus, 1u);
    }
}

TEST(RedoTree, NetWithOneSubnetIsLeftAsItIs) {
    TreeDesign d;
    d.router->nets.clear();
    d.net = addNet(*d.router, {P(0, 0), P(2, 0)}, {{0, 1}});
    layRoute(*d.router, SubNetIdType(d.net, 0), {P(0, 0), P(0, 1), P(1, 1), P(2, 1), P(2, 0)});
    d.router->nets[d.net].subnets[0].modulus = 5;
    const NetState before(*d.router, d.net);
    d.rebuild();
    const NetState after(*d.router, d.net);
    EXPECT_EQ(after.segments, before.segments);
    EXPECT_EQ(after.edgeUsages, before.edgeUsages);
    EXPECT_EQ(d.theNet().subnets[0].modulus, 5u);
}

TEST(RedoTree, CheaperOldTreeIsRestoredWithItsRoutesAndShapes) {
    // The estimate joins (0,0) and (3,0) over the congested row, whose
    // routing costs far more than the old tree's detour over row 1.
    TreeDesign d;
    d.congestRow0();
    d.layOldTree({{0, 2}, {1, 2}}, {{P(0, 0), P(0, 1), P(1, 1), P(2, 1), P(3, 1)},
                                    {P(3, 0), P(3, 1)}});
    const NetState before(*d.router, d.net);
    d.rebuild();
    const NetState after(*d.router, d.net);
    EXPECT_EQ(after.ends, before.ends);
    EXPECT_EQ(after.segments, before.segments);
    EXPECT_EQ(after.shapes, before.shapes);
    EXPECT_EQ(after.edgeUsages, before.edgeUsages);
    EXPECT_EQ(after.totalSegments, before.totalSegments);
    EXPECT_EQ(after.totalOverflow, before.totalOverflow);
    expectRoutedWithModulus1(d.theNet());
}

TEST(RedoTree, CheaperNewTreeReplacesTheOldRouting) {
    TreeDesign d;
    d.layOldTree({{0, 1}, {1, 2}},
                 {{P(0, 0), P(0, 1), P(0, 2), P(1, 2), P(2, 2), P(3, 2), P(3, 1), P(3, 0)},
                  {P(3, 0), P(3, 1)}});
    d.rebuild();
    const NetState after(*d.router, d.net);
    EXPECT_EQ(after.ends, (std::vector<std::pair<CoordType, CoordType>>{{1, 0}, {2, 1}}));
    std::vector<IdType> row0 = {d.edge(P(0, 0), P(1, 0)), d.edge(P(1, 0), P(2, 0)),
                                d.edge(P(2, 0), P(3, 0))};
    std::sort(row0.begin(), row0.end());
    EXPECT_EQ(after.segments[0], row0);
    EXPECT_EQ(after.segments[1], std::vector<IdType>{d.edge(P(3, 0), P(3, 1))});
    EXPECT_EQ(after.edgeUsages[d.edge(P(0, 1), P(0, 2))], 0);
    EXPECT_EQ(after.edgeUsages[d.edge(P(3, 1), P(3, 2))], 0);
    for (IdType e : row0) EXPECT_EQ(after.edgeUsages[e], 1);
    for (RouteShape shape : after.shapes) EXPECT_NE(shape, None);
    expectRoutedWithModulus1(d.theNet());
}

TEST(RedoTree, EqualScoresKeepTheOldTree) {
    // Without history every edge costs exactly 2, and the new tree takes the
    // old tree's edges with its subnets' ends the other way round.
    TreeDesign d;
    for (EdgeCost& c : d.router->edgeCosts) c.historyCost = 0.0f;
    d.layOldTree({{0, 1}, {1, 2}},
                 {{P(0, 0), P(1, 0), P(2, 0), P(3, 0)}, {P(3, 0), P(3, 1)}});
    const NetState before(*d.router, d.net);
    d.rebuild();
    const NetState after(*d.router, d.net);
    EXPECT_EQ(after.ends, before.ends);
    EXPECT_EQ(after.segments, before.segments);
    EXPECT_EQ(after.shapes, before.shapes);
    expectRoutedWithModulus1(d.theNet());
}

TEST(RedoTree, EdgesSharedByNewSubnetsArePaidOnce) {
    // The new tree is (3,0)-(0,0) over the congested row (36), then
    // (3,1)-(0,0) up column 3 (3.5) and back over the row's 3 edges at
    // epsilon each: 42.5, or 39.5 once the shared edges count once. The old
    // tree costs 36 + 3 x 2.05 = 42.15, between the two.
    TreeDesign d;
    d.congestRow0();
    d.setHistory(P(3, 0), P(3, 1), 30.0f);
    d.setHistory(P(2, 0), P(2, 1), 30.0f);
    d.setHistory(P(1, 0), P(1, 1), 30.0f);
    d.layOldTree({{0, 1}, {1, 2}}, {{P(0, 0), P(1, 0), P(2, 0), P(3, 0)},
                                    {P(3, 0), P(4, 0), P(4, 1), P(3, 1)}});
    d.rebuild();
    const NetState after(*d.router, d.net);
    EXPECT_EQ(after.ends, (std::vector<std::pair<CoordType, CoordType>>{{1, 0}, {2, 0}}));
    for (CoordType x = 0; x < 3; ++x)
        EXPECT_EQ(d.theNet().hashedSegments.getCount(d.edge(P(x, 0), P(x + 1, 0))), 2u) << x;
    EXPECT_EQ(after.edgeUsages[d.edge(P(4, 0), P(4, 1))], 0);
    expectRoutedWithModulus1(d.theNet());
}

// The tree of a net of many points over a grid of varied usage and history:
// the estimates that redoTree reads along shared rows and columns give the
// tree that Prim's algorithm gives over congEstScoreSegment, pair by pair.
TEST(RedoTree, NewTreeIsPrimsTreeOverTheSegmentEstimates) {
    GridSetup setup;
    setup.xTiles = setup.yTiles = 16;
    setup.wireCap = 20;
    std::unique_ptr<Tarvo> router = makeRouter(setup);
    Tarvo& r = *router;
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (IdType e = 0; e < r.edges.size(); ++e) {
        r.edgeUsages[e] = CapType(next(26));  // some beyond the 20 tracks
        r.edgeCosts[e].historyCost = 1.0f + float(next(90)) / 10.0f;
    }
    std::vector<Point> points;
    while (points.size() < 14) {
        const Point p = P(CoordType(next(15)), CoordType(next(14)));
        if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
    }
    std::sort(points.begin(), points.end());
    // Prim's algorithm from point 0, over the grid without the net's routes,
    // as redoTree builds the tree.
    std::vector<std::pair<CoordType, CoordType>> expected;
    const size_t n = points.size();
    std::vector<double> distance(n, std::numeric_limits<double>::max());
    std::vector<unsigned> parent(n, 0);
    std::vector<bool> inTree(n, false);
    for (unsigned current = 0; expected.size() + 1 < n;) {
        inTree[current] = true;
        unsigned best = 0;
        double bestDistance = std::numeric_limits<double>::max();
        for (unsigned k = 0; k < n; ++k) {
            if (inTree[k]) continue;
            const double d = r.congEstScoreSegment(0, points[k], points[current]);
            if (d < distance[k]) {
                distance[k] = d;
                parent[k] = current;
            }
            if (distance[k] < bestDistance) {
                best = k;
                bestDistance = distance[k];
            }
        }
        expected.emplace_back(CoordType(best), CoordType(parent[best]));
        current = best;
    }
    // The old tree: a chain, each link detoured over the top row.
    std::vector<std::pair<CoordType, CoordType>> chain;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        chain.emplace_back(CoordType(k), CoordType(k + 1));
    const IdType net = addNet(r, points, chain);
    for (IdType k = 0; k < chain.size(); ++k) {
        const Point a = points[k], b = points[k + 1];
        std::vector<Point> cells;
        if (a.x == b.x) {  // points are sorted: b lies above a
            for (CoordType y = a.y; y <= b.y; ++y) cells.push_back(P(a.x, y));
            layRoute(r, SubNetIdType(net, k), cells);
            continue;
        }
        for (CoordType y = a.y; y < 15; ++y) cells.push_back(P(a.x, y));
        for (CoordType x = a.x; x != b.x; x = CoordType(a.x < b.x ? x + 1 : x - 1))
            cells.push_back(P(x, 15));
        for (CoordType y = 15; y > b.y; --y) cells.push_back(P(b.x, y));
        cells.push_back(b);
        layRoute(r, SubNetIdType(net, k), cells);
    }
    DLMCost f(r);
    r.redoTree(net, true, true, true, f);
    EXPECT_EQ(NetState(r, net).ends, expected);
}

}  // namespace
