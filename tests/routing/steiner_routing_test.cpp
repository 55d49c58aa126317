// Steiner-guided initial routing: a subnet routes the tree edges on its tree
// path and keeps the fewest-edge path through their union; nets without a
// tree are routed as two-point subnets; one real design end to end.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <set>

#include "run_tarvo.h"
#include "small_design.h"

namespace {

using namespace routing_test;

typedef std::pair<Point, Point> TreeEdge;
const CostType noLimit = std::numeric_limits<CostType>::max();

class SteinerRouting : public ::testing::Test {
protected:
    void SetUp() override { resetShapeStats(); }
    void TearDown() override { resetShapeStats(); }
    static void resetShapeStats() {
        for (auto& row : shapeStats)
            for (uint32_t& count : row) count = 0;
    }
    static uint32_t shapeCount() {
        uint32_t total = 0;
        for (auto& row : shapeStats)
            for (uint32_t count : row) total += count;
        return total;
    }
};

// Three metal layers, flattened to one routing layer or to two.
std::unique_ptr<Tarvo> makeGrid(IdType size, bool twoPointFiveD = false) {
    GridSetup setup;
    setup.xTiles = setup.yTiles = size;
    setup.twoPointFiveD = twoPointFiveD;
    setup.numLayers = 3;
    return makeRouter(setup);
}

IdType addTreeNet(Tarvo& r, const std::vector<Point>& points,
                  const std::vector<std::pair<CoordType, CoordType>>& subnets,
                  const std::vector<TreeEdge>& tree) {
    const IdType id = addNet(r, points, subnets);
    r.nets[id].steinerTree = tree;
    return id;
}

CostType routeSteiner(Tarvo& r, SubNetIdType id, CostType maxCost = noLimit) {
    DLMCost cost(r);
    SearchRequest request = r.noExtraBox();
    request.maxCost = maxCost;
    return r.routeSubNetSteiner(id, request, cost);
}

// The edge count of the route from a to b through the given edges (breadth
// first), or -1 when they do not join.
int fewestEdges(const Tarvo& r, const std::set<IdType>& union_, Point a, Point b) {
    std::map<Point, int> depth{{a, 0}};
    std::deque<Point> queue{a};
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        if (p == b) return depth[p];
        for (IdType e : union_) {
            const Edge& edge = r.edges[e];
            const Point t1 = r.tileIdToXYZ(edge.tile1), t2 = r.tileIdToXYZ(edge.tile2);
            const Point other = t1 == p ? t2 : t2 == p ? t1 : p;
            if (other == p || depth.count(other)) continue;
            depth[other] = depth[p] + 1;
            queue.push_back(other);
        }
    }
    return -1;
}

// The route of a subnet is a simple path between its two points.
void expectPathBetween(const Tarvo& r, SubNetIdType id) {
    const Net& net = r.nets[id.netId];
    const SubNet& snet = net.subnets[id.subId];
    const std::set<IdType> own(snet.segments.begin(), snet.segments.end());
    EXPECT_EQ(fewestEdges(r, own, net.points[snet.one], net.points[snet.two]),
              int(snet.segments.size()));
}

TEST_F(SteinerRouting, SubnetThroughASteinerPointRoutesBothTreeEdges) {
    auto r = makeGrid(8);
    // Terminals (0,0), (1,5), (4,2) meet at (1,2).
    const Point s(1, 2, 0);
    const IdType net = addTreeNet(*r, {Point(0, 0, 0), Point(1, 5, 0), Point(4, 2, 0)},
                                  {{0, 2}, {0, 1}},
                                  {{Point(0, 0, 0), s}, {s, Point(1, 5, 0)}, {s, Point(4, 2, 0)}});
    const SubNetIdType id(net, 0);
    const CostType cost = routeSteiner(*r, id);
    const SubNet& snet = r->nets[net].subnets[0];
    EXPECT_TRUE(snet.routed);
    EXPECT_EQ(snet.shape, None);  // the shape is not recorded
    EXPECT_EQ(shapeCount(), 0u);
    EXPECT_EQ(snet.segments.size(), 6u);
    EXPECT_GE(cost, 6 * edgeBase);  // the two searches' costs
    EXPECT_LT(cost, noLimit);
    // The tree edge (1,2)-(4,2) was searched inside its own box: a straight row.
    for (CoordType x = 1; x < 4; ++x)
        EXPECT_TRUE(r->nets[net].hashedSegments.contains(
            edgeBetween(*r, Point(x, 2, 0), Point(x + 1, 2, 0))));
    expectPathBetween(*r, id);
    EXPECT_EQ(r->totalSegments, 6u);
}

TEST_F(SteinerRouting, AdjacentTreePointsRouteOneEdgeInsideItsBox) {
    auto r = makeGrid(6);
    const IdType net =
        addTreeNet(*r, {Point(0, 1, 0), Point(4, 1, 0), Point(4, 4, 0)}, {{0, 1}},
                   {{Point(0, 1, 0), Point(4, 1, 0)}, {Point(4, 1, 0), Point(4, 4, 0)}});
    routeSteiner(*r, SubNetIdType(net, 0));
    const SubNet& snet = r->nets[net].subnets[0];
    ASSERT_EQ(snet.segments.size(), 4u);
    for (IdType e : snet.segments) {
        EXPECT_EQ(r->tileIdToXYZ(r->edges[e].tile1).y, 1);
        EXPECT_EQ(r->tileIdToXYZ(r->edges[e].tile2).y, 1);
    }
}

// The subnet keeps the fewest-edge path through the union of its tree
// edges' routes, which cuts across where the routes meet before the
// Steiner point. The union is rebuilt here with the same searches.
TEST_F(SteinerRouting, KeepsTheFewestEdgePathOfTheUnion) {
    const Point a(0, 0, 0), b(6, 0, 0), s(3, 4, 0), c(3, 6, 0);
    const struct {
        const char* name;
        std::vector<std::pair<Point, Point>> busy;  // full edges to steer the searches
        bool routesMeetEarly;  // both run along the bottom row to the Steiner column
    } cases[] = {
        {"free grid", {}, false},
        {"columns above the ends full",
         {{Point(0, 0, 0), Point(0, 1, 0)}, {Point(6, 0, 0), Point(6, 1, 0)}},
         true},
        {"bottom row full",
         {{Point(0, 0, 0), Point(1, 0, 0)}, {Point(5, 0, 0), Point(6, 0, 0)}},
         false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto r = makeGrid(8);
        for (const auto& busy : tc.busy) r->edgeUsages[edgeBetween(*r, busy.first, busy.second)] = 2;
        const IdType net = addTreeNet(*r, {a, c, b}, {{0, 2}}, {{a, s}, {s, c}, {s, b}});
        DLMCost cost(*r);
        std::set<IdType> union_;
        for (const TreeEdge& e : {TreeEdge(b, s), TreeEdge(s, a)}) {
            std::vector<IdType> path;
            RouteShape shape = None;
            SearchRequest request;
            request.botleft = Point(std::min(e.first.x, e.second.x), std::min(e.first.y, e.second.y), 0);
            request.topright = Point(std::max(e.first.x, e.second.x), std::max(e.first.y, e.second.y), 0);
            request.allowOverflow = false;
            r->routeMazeConstrain(SubNetIdType(net, 0), e.first, e.second, request, cost, path, shape);
            ASSERT_FALSE(path.empty());
            union_.insert(path.begin(), path.end());
        }
        routeSteiner(*r, SubNetIdType(net, 0));
        const SubNet& snet = r->nets[net].subnets[0];
        EXPECT_TRUE(snet.routed);
        EXPECT_EQ(int(snet.segments.size()), fewestEdges(*r, union_, a, b));
        if (tc.routesMeetEarly) {
            EXPECT_EQ(snet.segments.size(), 6u);  // straight along the row
        }
        for (IdType e : snet.segments) EXPECT_TRUE(union_.count(e)) << "edge " << e;
        expectPathBetween(*r, SubNetIdType(net, 0));
    }
}

TEST_F(SteinerRouting, ATreeEdgeWithoutRouteLeavesTheSubnetEmpty) {
    auto r = makeGrid(8);
    const Point s(4, 0, 0);
    const IdType net = addTreeNet(*r, {Point(0, 0, 0), Point(4, 3, 0), Point(5, 0, 0)}, {{0, 2}},
                                  {{Point(0, 0, 0), s}, {s, Point(4, 3, 0)}, {s, Point(5, 0, 0)}});
    // The limit admits the target side's one edge but not the start side's
    // four, on the whole grid too.
    const CostType cost = routeSteiner(*r, SubNetIdType(net, 0), 3 * edgeBase);
    EXPECT_EQ(cost, std::numeric_limits<CostType>::max());
    EXPECT_FALSE(r->nets[net].subnets[0].routed);
    EXPECT_TRUE(r->nets[net].subnets[0].segments.empty());
    EXPECT_EQ(r->totalSegments, 0u);
    for (CapType usage : r->edgeUsages) EXPECT_EQ(usage, 0);
    // With room for both, the same subnet routes.
    routeSteiner(*r, SubNetIdType(net, 0));
    EXPECT_EQ(r->nets[net].subnets[0].segments.size(), 5u);
}

// Pin layers the flattened grid lacks are routed on layer 0, and two ends in
// one gcell on different layers are joined as a two-point subnet.
TEST_F(SteinerRouting, EndsOnOtherLayers) {
    {
        SCOPED_TRACE("pin layer above a two-dimensional grid");
        auto r = makeGrid(6);
        const IdType net = addTreeNet(
            *r, {Point(0, 0, 2), Point(3, 0, 0), Point(3, 3, 0)}, {{0, 1}},
            {{Point(0, 0, 0), Point(3, 0, 0)}, {Point(3, 0, 0), Point(3, 3, 0)}});
        routeSteiner(*r, SubNetIdType(net, 0));
        EXPECT_TRUE(r->nets[net].subnets[0].routed);
        EXPECT_EQ(r->nets[net].subnets[0].segments.size(), 3u);
    }
    {
        SCOPED_TRACE("one gcell, two layers of a two-and-a-half-dimensional grid");
        auto r = makeGrid(6, true);
        const IdType net = addTreeNet(*r, {Point(1, 1, 0), Point(1, 1, 1), Point(3, 1, 0)},
                                      {{1, 0}}, {{Point(1, 1, 0), Point(3, 1, 0)}});
        routeSteiner(*r, SubNetIdType(net, 0));
        const SubNet& snet = r->nets[net].subnets[0];
        EXPECT_TRUE(snet.routed);
        ASSERT_EQ(snet.segments.size(), 1u);
        EXPECT_EQ(r->edgeTypes[snet.segments[0]], VIA);
    }
}

TEST_F(SteinerRouting, NetsWithoutATreeAreRoutedAsTwoPointSubnets) {
    auto r = makeGrid(8);
    const Point s(1, 2, 0);
    const IdType withTree =
        addTreeNet(*r, {Point(0, 0, 0), Point(1, 5, 0), Point(4, 2, 0)}, {{0, 2}, {0, 1}},
                   {{Point(0, 0, 0), s}, {s, Point(1, 5, 0)}, {s, Point(4, 2, 0)}});
    const IdType without = addNet(*r, {Point(5, 5, 0), Point(7, 6, 0)}, {{0, 1}});
    for (IdType i = 0; i < r->nets.size(); ++i)
        for (IdType j = 0; j < r->nets[i].subnets.size(); ++j) r->fullorder.emplace_back(i, j);
    DLMCost cost(*r);
    r->routeSubNetsSteiner(true, cost);
    for (const SubNetIdType& id : r->fullorder) {
        EXPECT_TRUE(r->nets[id.netId].subnets[id.subId].routed);
        expectPathBetween(*r, id);
    }
    // Only the two-point route records its shape.
    EXPECT_EQ(r->nets[withTree].subnets[0].shape, None);
    EXPECT_NE(r->nets[without].subnets[0].shape, None);
    EXPECT_EQ(shapeCount(), 1u);
    EXPECT_EQ(r->nets[without].subnets[0].segments.size(), 3u);
}

// A subnet whose tree path cannot be routed is routed on its own instead of
// being left unrouted for the later phases.
TEST_F(SteinerRouting, ASubnetItsTreeCannotRouteIsRoutedDirectly) {
    auto r = makeGrid(8);
    const Point s(2, 2, 0);
    const IdType net = addTreeNet(*r, {Point(0, 0, 0), Point(4, 0, 0)}, {{0, 1}},
                                  {{Point(0, 0, 0), s}, {s, Point(4, 0, 0)}});
    // The tree's Steiner point is walled in by full edges.
    const auto& layer = r->tiles[0];
    for (IdType e : {layer[2][2].incX, layer[2][1].incX, layer[2][2].incY, layer[1][2].incY})
        r->edgeCaps[e] = 0;
    r->fullorder.emplace_back(net, 0);
    DLMCost cost(*r);
    r->routeSubNetsSteiner(false, cost);
    const SubNet& snet = r->nets[net].subnets[0];
    EXPECT_TRUE(snet.routed);
    EXPECT_EQ(snet.segments.size(), 4u);
    EXPECT_NE(snet.shape, None);
    expectPathBetween(*r, SubNetIdType(net, 0));
}

TEST_F(SteinerRouting, TargetOutsideTheTreeStops) {
    auto r = makeGrid(6);
    const IdType net = addTreeNet(*r, {Point(0, 0, 0), Point(2, 2, 0), Point(4, 4, 0)}, {{0, 2}},
                                  {{Point(0, 0, 0), Point(2, 2, 0)}});
    EXPECT_DEATH(routeSteiner(*r, SubNetIdType(net, 0)), "parent.find\\(target\\) != parent.end\\(\\)");
    const IdType bare = addNet(*r, {Point(0, 0, 0), Point(4, 4, 0)}, {{0, 1}});
    EXPECT_DEATH(routeSteiner(*r, SubNetIdType(bare, 0)),
                 "nets\\[subNetId.netId\\].steinerTree.size\\(\\) > 0");
}

TEST(SteinerRoutingRun, RealDesignRoutesEveryNet) {
    REQUIRE_REAL_DESIGNS();
    const std::string dir = std::string(TARVO_BENCHMARKS) + "/serv/";
    const TarvoRun run =
        runTarvo({dir + "serv.aux", "-plSol", dir + "serv.solution.pl", "-initialSteiner"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.hasLine("Using Steiner trees instead of MSTs."));
    int reports = 0;
    for (const std::string& line : run.lines()) {
        const size_t at = line.find("nets routed ");
        if (at == std::string::npos || (at != 0 && line.rfind("final ", 0) != 0)) continue;
        ++reports;
        EXPECT_NE(line.find("(100%)"), std::string::npos) << line;
    }
    EXPECT_GE(reports, 2);
}

}  // namespace
