// Greedy improvement and cycle breaking on small in-process grids, the
// union-find they use, and a run of a real design.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "routing/small_design.h"
#include "run_tarvo.h"

using namespace routing_test;

namespace {

std::vector<IdType> edgesAlong(const Tarvo& r, const std::vector<Point>& cells) {
    std::vector<IdType> result;
    for (size_t i = 1; i < cells.size(); ++i) result.push_back(edgeBetween(r, cells[i - 1], cells[i]));
    std::sort(result.begin(), result.end());
    return result;
}

// The overflow totals recounted from the usages and capacities.
void expectTotalsMatchEdges(const Tarvo& r) {
    uint32_t overflow = 0, overfull = 0, wires = 0;
    for (IdType e = 0; e < r.edges.size(); ++e) {
        if (r.edgeUsages[e] > r.edgeCaps[e]) {
            overflow += r.edgeUsages[e] - r.edgeCaps[e];
            ++overfull;
        }
        if (r.edgeTypes[e] != VIA) wires += r.edgeUsages[e];
    }
    EXPECT_EQ(r.totalOverflow, overflow);
    EXPECT_EQ(r.overfullEdges, overfull);
    EXPECT_EQ(r.totalSegments, wires);
}

// The subnet's segments form one simple path from its first end's tile to
// its second's, using only edges of its net.
void expectPathJoiningEnds(const Tarvo& r, IdType netId, IdType subId) {
    SCOPED_TRACE("subnet " + std::to_string(netId) + "." + std::to_string(subId));
    const Net& net = r.nets[netId];
    const SubNet& snet = net.subnets[subId];
    EXPECT_TRUE(snet.routed);
    Point a = net.points[snet.one], b = net.points[snet.two];
    a.z = b.z = 0;  // the tests' grids are flat
    const IdType t1 = r.pointToTileId(a), t2 = r.pointToTileId(b);
    std::map<IdType, std::vector<IdType>> next;
    for (IdType e : snet.segments) {
        EXPECT_TRUE(net.hashedSegments.contains(e));
        next[r.edges[e].tile1].push_back(r.edges[e].tile2);
        next[r.edges[e].tile2].push_back(r.edges[e].tile1);
    }
    if (t1 == t2) {
        EXPECT_TRUE(snet.segments.empty());
        return;
    }
    // Walk from t1: every inner tile has two neighbours, the ends one each.
    IdType prev = noId, here = t1;
    size_t steps = 0;
    while (here != t2 && steps <= snet.segments.size()) {
        const std::vector<IdType>& n = next[here];
        ASSERT_EQ(n.size(), here == t1 ? 1u : 2u) << "at tile " << here;
        const IdType to = n[0] != prev ? n[0] : n[1];
        prev = here;
        here = to;
        ++steps;
    }
    EXPECT_EQ(here, t2);
    EXPECT_EQ(next[t2].size(), 1u);
    EXPECT_EQ(steps, snet.segments.size());
}

void runGreedy(Tarvo& r, unsigned iterationsWanted, std::string* output = nullptr) {
    r.params.maxGreedyIter = iterationsWanted;
    CoutCapture out;
    r.doGreedyImprovement();
    if (output) *output = out.text();
}

const Point P(CoordType x, CoordType y) { return Point(x, y, 0); }

}  // namespace

// --- Union-find ---------------------------------------------------------------

TEST(UnionFind, FindCompressesThePath) {
    std::vector<IdType> parent = {0, 1, 3, 5, 4, 5};
    EXPECT_EQ(Tarvo::Find(parent, 2), 5u);
    EXPECT_EQ(parent[2], 5u);  // pointed at the root
    EXPECT_EQ(parent[3], 5u);
    EXPECT_EQ(Tarvo::Find(parent, 5), 5u);
    EXPECT_EQ(Tarvo::Find(parent, 0), 0u);
}

TEST(UnionFind, SmallerRootJoinsLarger) {
    std::vector<IdType> parent = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Tarvo::Union(parent, 4, 1);
    EXPECT_EQ(parent[1], 4u);
    Tarvo::Union(parent, 1, 9);  // roots 4 and 9
    EXPECT_EQ(parent[4], 9u);
    EXPECT_EQ(Tarvo::Find(parent, 1), 9u);
}

TEST(UnionFindDeathTest, JoiningOneSetTwiceStops) {
    std::vector<IdType> parent = {0, 1, 2};
    Tarvo::Union(parent, 1, 2);
    EXPECT_DEATH(Tarvo::Union(parent, 2, 1), "pA != pB");
}

// --- Greedy improvement ---------------------------------------------------------

TEST(GreedyImprovement, ZeroIterationsDoNothing) {
    GridSetup g;
    auto r = makeRouter(g);
    const IdType n = addNet(*r, {P(0, 0), P(2, 0)}, {{0, 1}});
    const std::vector<Point> detour = {P(0, 0), P(0, 1), P(1, 1), P(2, 1), P(2, 0)};
    layRoute(*r, SubNetIdType(n, 0), detour);
    r->fullorder = {SubNetIdType(n, 0)};
    iterations = 7;
    std::string out;
    runGreedy(*r, 0, &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(r->nets[n].subnets[0].segments, edgesAlong(*r, detour));
    EXPECT_EQ(iterations, 7u);
}

TEST(GreedyImprovement, DetourShortened) {
    GridSetup g;
    auto r = makeRouter(g);
    const IdType n = addNet(*r, {P(0, 0), P(2, 0)}, {{0, 1}});
    layRoute(*r, SubNetIdType(n, 0), {P(0, 0), P(0, 1), P(1, 1), P(2, 1), P(2, 0)});
    r->fullorder = {SubNetIdType(n, 0)};
    std::string out;
    runGreedy(*r, 2, &out);

    EXPECT_EQ(r->nets[n].subnets[0].segments, edgesAlong(*r, {P(0, 0), P(1, 0), P(2, 0)}));
    EXPECT_TRUE(r->nets[n].subnets[0].routed);
    EXPECT_EQ(r->totalSegments, 2u);
    expectTotalsMatchEdges(*r);
    EXPECT_EQ(iterations, 3u);
    // Messages in order; the progress counter shows 0 and a carriage return.
    const std::vector<std::string> wanted = {
        "performing 2 greedy improvement iteration(s)\n", "\nexamining 1 subnets \n0\r",
        "after greedy improvement iteration 1\n", "\nexamining 1 subnets \n0\r",
        "after greedy improvement iteration 2\n"};
    size_t at = 0;
    for (const std::string& w : wanted) {
        const size_t found = out.find(w, at);
        ASSERT_NE(found, std::string::npos) << "missing " << w << " in\n" << out;
        at = found + w.size();
    }
}

// An iteration that changes no route leaves the next one nothing to do: the
// pass stops there, saying so. A re-route that keeps its subnet's route but
// leaves a cycle in its net to break is a change all the same.
TEST(GreedyImprovement, StopsAfterAnIterationThatChangesNoRoute) {
    GridSetup g;
    const struct {
        const char* name;
        std::vector<std::vector<Point>> routes;  // one subnet each, between its route's ends
        std::vector<Point> after;                 // subnet 0's route at the end
    } cases[] = {
        {"detour shortened",
         {{P(0, 0), P(0, 1), P(1, 1), P(2, 1), P(2, 0)}},
         {P(0, 0), P(1, 0), P(2, 0)}},
        {"straight subnet beside a loop",
         {{P(0, 0), P(1, 0)}, {P(0, 0), P(0, 1), P(1, 1), P(1, 0)}},
         {P(0, 0), P(1, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = makeRouter(g);
        const std::vector<std::pair<CoordType, CoordType>> ends(c.routes.size(), {0, 1});
        const IdType n = addNet(*r, {c.routes[0].front(), c.routes[0].back()}, ends);
        for (IdType j = 0; j < c.routes.size(); ++j) layRoute(*r, SubNetIdType(n, j), c.routes[j]);
        r->fullorder = {SubNetIdType(n, 0)};
        std::string out;
        runGreedy(*r, 100, &out);
        EXPECT_NE(out.find("after greedy improvement iteration 2\n"), std::string::npos) << out;
        EXPECT_NE(out.find("greedy improvement iteration 2 changed no route: stopping\n"),
                  std::string::npos);
        EXPECT_EQ(out.find("iteration 3"), std::string::npos) << out;
        EXPECT_EQ(r->nets[n].subnets[0].segments, edgesAlong(*r, c.after));
        EXPECT_LT(r->nets[n].hashedSegments.size(), r->nets[n].gCells.size());  // no cycle left
    }
}

// With a corridor the re-route keeps to the gcells within its radius of the
// old route: a detour over the top of the grid comes down only as far as the
// corridor lets it, and all the way once the corridor reaches the straight
// route. Radius 0 searches the whole grid.
TEST(GreedyImprovement, CorridorBoundsTheReroute) {
    GridSetup g;
    g.xTiles = 8;
    std::vector<Point> overTheTop, straight;
    for (CoordType y = 0; y < 3; ++y) overTheTop.push_back(P(0, y));
    for (CoordType x = 0; x < 8; ++x) overTheTop.push_back(P(x, 3));
    for (CoordType y = 3; y-- > 0;) overTheTop.push_back(P(7, y));
    for (CoordType x = 0; x < 8; ++x) straight.push_back(P(x, 0));
    const struct {
        unsigned radius;
        size_t length;  // wire edges after the pass
    } cases[] = {{0, 7}, {1, 11}, {2, 9}, {3, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        auto r = makeRouter(g);
        r->params.greedyCorridor = c.radius;
        const IdType n = addNet(*r, {P(0, 0), P(7, 0)}, {{0, 1}});
        layRoute(*r, SubNetIdType(n, 0), overTheTop);
        r->fullorder = {SubNetIdType(n, 0)};
        runGreedy(*r, 1);
        const SubNet& snet = r->nets[n].subnets[0];
        EXPECT_EQ(snet.segments.size(), c.length);
        expectPathJoiningEnds(*r, n, 0);
        if (c.length == 7) {
            EXPECT_EQ(snet.segments, edgesAlong(*r, straight));
        }
        if (c.radius == 0) continue;
        for (IdType e : snet.segments)
            for (IdType t : {r->edges[e].tile1, r->edges[e].tile2}) {
                const Point p = r->tileIdToXYZ(t);
                // Steps to the old route: to its columns 0 and 7 or to its row 3.
                const unsigned toRoute = std::min({unsigned(p.x), 7u - p.x, 3u - p.y});
                EXPECT_LE(toRoute, c.radius) << "tile " << p.x << "," << p.y;
            }
    }
}

// A full edge is refused even when it would shorten a route, and an edge
// overfull at the start may keep its overflow but gains none.
TEST(GreedyImprovement, AddsNoOverflow) {
    GridSetup g;
    g.wireCap = 1;
    auto r = makeRouter(g);
    // Four nets on (1,0)-(2,0): overfull by 3.
    std::vector<SubNetIdType> order;
    for (int k = 0; k < 4; ++k) {
        const IdType n = addNet(*r, {P(1, 0), P(2, 0)}, {{0, 1}});
        layRoute(*r, SubNetIdType(n, 0), {P(1, 0), P(2, 0)});
        order.push_back(SubNetIdType(n, 0));
    }
    // One net on (0,2)-(1,2): full, not overfull.
    const IdType full = addNet(*r, {P(0, 2), P(1, 2)}, {{0, 1}});
    layRoute(*r, SubNetIdType(full, 0), {P(0, 2), P(1, 2)});
    order.push_back(SubNetIdType(full, 0));
    // Detours that could shorten through the overfull and the full edge.
    const std::vector<Point> aroundOverfull = {P(1, 0), P(1, 1), P(2, 1), P(2, 0)};
    const IdType a = addNet(*r, {P(1, 0), P(2, 0)}, {{0, 1}});
    layRoute(*r, SubNetIdType(a, 0), aroundOverfull);
    const std::vector<Point> aroundFull = {P(0, 2), P(0, 3), P(1, 3), P(1, 2)};
    const IdType b = addNet(*r, {P(0, 2), P(1, 2)}, {{0, 1}});
    layRoute(*r, SubNetIdType(b, 0), aroundFull);
    order.push_back(SubNetIdType(a, 0));
    order.push_back(SubNetIdType(b, 0));
    r->fullorder = order;
    const IdType overfullEdge = edgeBetween(*r, P(1, 0), P(2, 0));
    ASSERT_EQ(r->totalOverflow, 3u);

    runGreedy(*r, 1);
    EXPECT_EQ(r->edgeCaps[overfullEdge], 1);  // capacity restored
    EXPECT_EQ(r->edgeUsages[overfullEdge], 4);
    EXPECT_EQ(r->totalOverflow, 3u);
    EXPECT_EQ(r->overfullEdges, 1u);
    expectTotalsMatchEdges(*r);
    // The detours stay as long as they were: no shorter way is free.
    EXPECT_EQ(r->nets[a].subnets[0].segments.size(), 3u);
    EXPECT_FALSE(r->nets[a].hashedSegments.contains(overfullEdge));
    EXPECT_EQ(r->nets[b].subnets[0].segments.size(), 3u);
    EXPECT_FALSE(r->nets[b].hashedSegments.contains(edgeBetween(*r, P(0, 2), P(1, 2))));
    for (const SubNetIdType& id : order) expectPathJoiningEnds(*r, id.netId, id.subId);
}

// A re-route that leaves the net's long way round for a short cut closes a
// loop with the net's other subnets; the loop is broken and every subnet
// still joins its ends.
TEST(GreedyImprovement, ShortCutLeavesNoCycle) {
    GridSetup g;
    auto r = makeRouter(g);
    const IdType n = addNet(*r, {P(0, 0), P(3, 0), P(3, 3)}, {{0, 1}, {0, 2}, {1, 2}});
    const std::vector<Point> up = {P(0, 0), P(0, 1), P(0, 2), P(0, 3), P(1, 3), P(2, 3), P(3, 3)};
    const std::vector<Point> down = {P(3, 3), P(3, 2), P(3, 1), P(3, 0)};
    std::vector<Point> around = up;
    around.insert(around.end(), down.begin() + 1, down.end());
    layRoute(*r, SubNetIdType(n, 0), around);
    layRoute(*r, SubNetIdType(n, 1), up);
    layRoute(*r, SubNetIdType(n, 2), down);
    r->fullorder = {SubNetIdType(n, 0)};
    runGreedy(*r, 1);

    // The short cut made a loop of 12 edges; its highest goes, and with it
    // whatever no subnet's re-derived path needs.
    std::vector<IdType> loop = edgesAlong(*r, around);
    for (IdType e : edgesAlong(*r, {P(0, 0), P(1, 0), P(2, 0), P(3, 0)})) loop.push_back(e);
    const IdType highest = *std::max_element(loop.begin(), loop.end());
    const Net& net = r->nets[n];
    EXPECT_FALSE(net.hashedSegments.contains(highest));
    EXPECT_LE(net.hashedSegments.size(), 11u);
    EXPECT_LT(net.hashedSegments.size(), net.gCells.size());
    for (IdType j = 0; j < 3; ++j) expectPathJoiningEnds(*r, n, j);
    expectTotalsMatchEdges(*r);
}

// --- Cycle breaking -----------------------------------------------------------

TEST(BreakCycle, SinglePathUntouched) {
    GridSetup g;
    auto r = makeRouter(g);
    const IdType n = addNet(*r, {P(0, 0), P(2, 2)}, {{0, 1}});
    // Not the shortest way inside the net's routing, but acyclic: kept.
    const std::vector<Point> cells = {P(0, 0), P(0, 1), P(1, 1), P(1, 2), P(2, 2)};
    layRoute(*r, SubNetIdType(n, 0), cells);
    r->breakCycle(n);
    EXPECT_EQ(r->nets[n].subnets[0].segments, edgesAlong(*r, cells));
    EXPECT_TRUE(r->nets[n].subnets[0].routed);
}

// Four subnets, one per side of a unit square: the side with the highest
// edge id goes and only that side's subnet is re-derived, round the other
// three. A fifth subnet between two pin layers of one gcell keeps its empty
// route.
TEST(BreakCycle, LoopLosesItsHighestEdge) {
    GridSetup g;
    g.numLayers = 3;
    auto r = makeRouter(g);
    // Points in order: (0,0) twice (layers 0 and 2), (0,1), (1,0), (1,1).
    const IdType n = addNet(*r, {Point(0, 0, 0), Point(0, 0, 2), P(0, 1), P(1, 0), P(1, 1)},
                            {{0, 3}, {3, 4}, {4, 2}, {2, 1}, {0, 1}});
    const std::vector<std::vector<Point>> sides = {
        {P(0, 0), P(1, 0)}, {P(1, 0), P(1, 1)}, {P(1, 1), P(0, 1)}, {P(0, 1), P(0, 0)}};
    IdType highest = 0;
    for (IdType j = 0; j < 4; ++j) {
        layRoute(*r, SubNetIdType(n, j), sides[j]);
        highest = std::max(highest, edgeBetween(*r, sides[j][0], sides[j][1]));
    }
    r->nets[n].subnets[4].routed = 1;
    const uint32_t before = r->totalSegments;

    r->breakCycle(n);
    const Net& net = r->nets[n];
    EXPECT_FALSE(net.hashedSegments.contains(highest));
    EXPECT_EQ(net.hashedSegments.size(), 3u);
    EXPECT_EQ(r->totalSegments, before - 1);
    for (IdType j = 0; j < 4; ++j) {
        const IdType side = edgeBetween(*r, sides[j][0], sides[j][1]);
        EXPECT_EQ(net.subnets[j].segments.size(), side == highest ? 3u : 1u) << "side " << j;
    }
    for (IdType j = 0; j < 5; ++j) expectPathJoiningEnds(*r, n, j);
    expectTotalsMatchEdges(*r);
}

// Two subnets with the same ends around a unit square: after the loop is
// broken both take the same two sides and the fourth side, used by neither,
// is freed.
TEST(BreakCycle, SideNoPathNeedsIsFreed) {
    GridSetup g;
    auto r = makeRouter(g);
    const IdType n = addNet(*r, {P(0, 0), P(1, 1), P(2, 1)}, {{0, 1}, {0, 2}});
    layRoute(*r, SubNetIdType(n, 0), {P(0, 0), P(1, 0), P(1, 1)});
    layRoute(*r, SubNetIdType(n, 1), {P(0, 0), P(0, 1), P(1, 1), P(2, 1)});
    r->breakCycle(n);
    const Net& net = r->nets[n];
    EXPECT_EQ(net.hashedSegments.size(), 3u);
    EXPECT_EQ(r->totalSegments, 3u);
    for (IdType j = 0; j < 2; ++j) expectPathJoiningEnds(*r, n, j);
    expectTotalsMatchEdges(*r);
}

// A route that holds its path and a spur off it is traced back to its path
// when the loop is broken, though it lost no edge.
TEST(BreakCycle, SpurIsTracedAwayFromARouteNoLoopEdgeLeft) {
    GridSetup g;
    auto r = makeRouter(g);
    const IdType n = addNet(*r, {P(0, 0), P(1, 1), P(2, 0)}, {{0, 2}, {1, 2}});
    const std::vector<Point> path = {P(0, 0), P(1, 0), P(2, 0)};
    layRoute(*r, SubNetIdType(n, 0), path);
    r->addSegment(SubNetIdType(n, 0), edgeBetween(*r, P(1, 0), P(1, 1)));
    // The loop (1,0) (2,0) (2,1) (1,1) loses its highest edge, (2,0)-(2,1),
    // a side of subnet 1's; subnet 0 loses no edge but still holds its spur.
    layRoute(*r, SubNetIdType(n, 1), {P(2, 0), P(2, 1), P(1, 1)});
    const IdType rightSide = edgeBetween(*r, P(2, 0), P(2, 1));
    ASSERT_GT(rightSide, edgeBetween(*r, P(1, 0), P(1, 1)));
    r->breakCycle(n);
    EXPECT_FALSE(r->nets[n].hashedSegments.contains(rightSide));
    EXPECT_EQ(r->nets[n].subnets[0].segments, edgesAlong(*r, path));
    for (IdType j = 0; j < 2; ++j) expectPathJoiningEnds(*r, n, j);
    expectTotalsMatchEdges(*r);
}

// A loop is broken, and a subnet whose ends the remaining routing does not
// join keeps its own state.
TEST(BreakCycle, UnjoinedUnroutedSubnetKeepsItsState) {
    GridSetup g;
    auto r = makeRouter(g);
    const IdType n = addNet(*r, {P(0, 0), P(1, 1), P(3, 3)}, {{0, 1}, {0, 1}, {1, 2}});
    layRoute(*r, SubNetIdType(n, 0), {P(0, 0), P(1, 0), P(1, 1)});
    layRoute(*r, SubNetIdType(n, 1), {P(0, 0), P(0, 1), P(1, 1)});
    r->breakCycle(n);
    const Net& net = r->nets[n];
    EXPECT_EQ(net.hashedSegments.size(), 2u);
    expectPathJoiningEnds(*r, n, 0);
    expectPathJoiningEnds(*r, n, 1);
    EXPECT_FALSE(net.subnets[2].routed);
    EXPECT_TRUE(net.subnets[2].segments.empty());
    expectTotalsMatchEdges(*r);
}

// A subnet taken as routed whose route loses a loop edge and whose ends the
// rest of the routing cannot join has lost its route: the run stops.
TEST(BreakCycleDeathTest, RoutedSubnetLosingItsRouteStops) {
    GridSetup g;
    auto r = makeRouter(g);
    const IdType n = addNet(*r, {P(0, 0), P(3, 3)}, {{0, 1}});
    layRoute(*r, SubNetIdType(n, 0), {P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)});
    EXPECT_DEATH(r->breakCycle(n), "!beforeRouted\\[j\\] \\|\\| snetRouted\\[j\\]");
}

// --- A real design ---------------------------------------------------------------

namespace {

// The first figure of the line that begins with `label` after `marker`.
double figureAfter(const std::string& out, const std::string& marker, const std::string& label) {
    const size_t from = out.find(marker);
    if (from == std::string::npos) return -1.0;
    const size_t at = out.find("\n" + label, from);
    if (at == std::string::npos) return -1.0;
    return std::stod(out.substr(at + 1 + label.size()));
}

}  // namespace

TEST(GreedyImprovementRun, ServGetsNoLongerAndNoMoreOverflow) {
    REQUIRE_REAL_DESIGNS();
    const std::string design = std::string(TARVO_BENCHMARKS) + "/serv/";
    const TarvoRun run = runTarvo({design + "serv.aux", "-plSol", design + "serv.solution.pl"},
                                  ::testing::TempDir());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("performing 1 greedy improvement iteration(s)"));
    // The pass runs on the layered routes; it may trade vias for wire, so
    // the wire length alone can grow while the wirelength with vias cannot.
    const std::string before = "\nafter layer assignment\n";
    const std::string after = "\nafter greedy improvement phase\n";
    for (const std::string label : {"total wirelength ", "total normalized overfill is ",
                                    "number of edges overfull is "}) {
        SCOPED_TRACE(label);
        const double was = figureAfter(run.out, before, label);
        const double now = figureAfter(run.out, after, label);
        ASSERT_GE(was, 0.0) << run.out;
        ASSERT_GE(now, 0.0) << run.out;
        EXPECT_LE(now, was);
    }
}
