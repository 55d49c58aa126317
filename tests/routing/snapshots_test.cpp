// Saving the routing and rebuilding every derived count from the snapshot.

#include <gtest/gtest.h>

#include "small_design.h"

namespace {

using namespace routing_test;

// Everything a restore must bring back, copied out of the router.
struct RoutingState {
    std::vector<CapType> edgeUsages;
    // The outer index is the edge id. Vector equality depends on order, so the same subnets listed
    // on an edge in another order count as a difference.
    std::vector<std::vector<SubNetIdType>> edgeSubnets;
    uint32_t totalOverflow, overfullEdges, totalSegments, totalVias;
    std::vector<uint32_t> numSegments, numVias;
    std::vector<std::vector<std::vector<IdType>>> segments;
    std::vector<std::vector<unsigned>> routedFlags, shapes, moduli;
    // One entry per net, copied as pairs in the container's iteration order, so two captures are
    // equal only if the containers also iterate alike.
    std::vector<std::vector<std::pair<unsigned, uint64_t>>> hashedSegments, gCells;

    explicit RoutingState(const Tarvo& r)
        : edgeUsages(r.edgeUsages),
          totalOverflow(r.totalOverflow),
          overfullEdges(r.overfullEdges),
          totalSegments(r.totalSegments),
          totalVias(r.totalVias),
          numSegments(r.numSegments),
          numVias(r.numVias) {
        for (const Edge& e : r.edges) edgeSubnets.push_back(e.subnets);
        // Each net opens a new row in the nested vectors and its subnets append to that row, so
        // segments[i][j] belongs to subnet j of net i.
        for (const Net& n : r.nets) {
            segments.emplace_back();
            routedFlags.emplace_back();
            shapes.emplace_back();
            moduli.emplace_back();
            for (const SubNet& s : n.subnets) {
                segments.back().push_back(s.segments);
                routedFlags.back().push_back(s.routed);
                shapes.back().push_back(s.shape);
                moduli.back().push_back(s.modulus);
            }
            hashedSegments.emplace_back(n.hashedSegments.begin(), n.hashedSegments.end());
            gCells.emplace_back(n.gCells.begin(), n.gCells.end());
        }
    }
};

// These are EXPECT checks, so one mismatch does not hide the others and a failing run lists each
// field that differs.
void expectSameState(const RoutingState& a, const RoutingState& b) {
    EXPECT_EQ(a.edgeUsages, b.edgeUsages);
    EXPECT_EQ(a.edgeSubnets, b.edgeSubnets);
    EXPECT_EQ(a.totalOverflow, b.totalOverflow);
    EXPECT_EQ(a.overfullEdges, b.overfullEdges);
    EXPECT_EQ(a.totalSegments, b.totalSegments);
    EXPECT_EQ(a.totalVias, b.totalVias);
    EXPECT_EQ(a.numSegments, b.numSegments);
    EXPECT_EQ(a.numVias, b.numVias);
    EXPECT_EQ(a.segments, b.segments);
    EXPECT_EQ(a.routedFlags, b.routedFlags);
    EXPECT_EQ(a.shapes, b.shapes);
    EXPECT_EQ(a.moduli, b.moduli);
    EXPECT_EQ(a.hashedSegments, b.hashedSegments);
    EXPECT_EQ(a.gCells, b.gCells);
}

// Three nets on a 5 x 4 grid of capacity 1, in two and a half dimensions so
// that routes carry vias; net 0 has two subnets sharing an edge, and net 1
// overflows an edge that net 0 uses.
std::unique_ptr<Tarvo> makeRoutedDesign() {
    GridSetup setup;
    setup.xTiles = 5;
    setup.yTiles = 4;
    setup.numLayers = 2;
    setup.wireCap = 1;
    setup.twoPointFiveD = true;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    addNet(r, {Point(0, 0, 0), Point(3, 0, 0), Point(3, 2, 0)}, {{0, 1}, {0, 2}});
    addNet(r, {Point(1, 0, 0), Point(2, 0, 0)}, {{0, 1}});
    addNet(r, {Point(4, 0, 0), Point(4, 3, 0)}, {{0, 1}});

    layRoute(r, SubNetIdType(0, 0), {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)});
    // The first three edges repeat those of subnet 0. They must load each edge once for the whole
    // net: with capacity 1, counting them per subnet would overflow all three, and the tests rely
    // on a total overflow of 1.
    layRoute(r, SubNetIdType(0, 1),
             {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0), Point(3, 0, 1),
              Point(3, 1, 1), Point(3, 2, 1), Point(3, 2, 0)});
    // This edge already carries net 0, so its usage becomes 2 against a capacity of 1, which is
    // the design's single unit of overflow.
    layRoute(r, SubNetIdType(1, 0), {Point(1, 0, 0), Point(2, 0, 0)});
    layRoute(r, SubNetIdType(2, 0), {Point(4, 0, 0), Point(4, 0, 1), Point(4, 1, 1), Point(4, 2, 1),
                                     Point(4, 3, 1), Point(4, 3, 0)});
    // layRoute sets only the routed flag, so shape and modulus are given by hand to have distinct
    // values for a restore to bring back.
    r.nets[0].subnets[1].shape = Ell;
    r.nets[1].subnets[0].modulus = 5;
    return router;
}

TEST(Snapshots, RestoreBringsBackEveryCountAndEdgeList) {
    auto router = makeRoutedDesign();
    Tarvo& r = *router;
    ASSERT_EQ(r.totalOverflow, 1u);
    ASSERT_EQ(r.overfullEdges, 1u);
    // Copied before saveSolution runs, so a save that disturbed the live routing would also fail
    // the final comparison.
    const RoutingState atSnapshot(r);
    r.saveSolution();

    // Reroute net 1 away from the shared edge, and rip up net 2 entirely.
    r.ripUpSubNet(SubNetIdType(1, 0));
    // The detour takes three wire edges and four vias, and none of its edges is used by another
    // net, so the overflow drops to 0.
    layRoute(r, SubNetIdType(1, 0),
             {Point(1, 0, 0), Point(1, 0, 1), Point(1, 1, 1), Point(1, 1, 0), Point(2, 1, 0),
              Point(2, 1, 1), Point(2, 0, 1), Point(2, 0, 0)});
    r.nets[1].subnets[0].shape = Astar;
    r.nets[1].subnets[0].modulus = 9;
    r.ripUpSubNet(SubNetIdType(2, 0));
    r.edgeCosts[0].historyCost = 7.5f;
    // Confirms that the live state has really moved away from the snapshot; otherwise the
    // comparison after the restore would prove little.
    ASSERT_EQ(r.totalOverflow, 0u);

    r.reinstateSavedSolution();
    expectSameState(RoutingState(r), atSnapshot);
    // History costs are not part of the snapshot.
    EXPECT_FLOAT_EQ(r.edgeCosts[0].historyCost, 7.5f);
    EXPECT_EQ(r.savedOverflow, 1u);
}

TEST(Snapshots, RestoreTwiceGivesTheSameState) {
    auto router = makeRoutedDesign();
    Tarvo& r = *router;
    r.saveSolution();
    r.reinstateSavedSolution();
    const RoutingState once(r);
    // The second restore starts from already restored routing, so counts or edge lists that were
    // added to instead of replaced would grow here and differ from the first result.
    r.reinstateSavedSolution();
    expectSameState(RoutingState(r), once);
}

// The totals are set by hand without any nets, so the saved wirelength must come from the running
// totals: 100 + 20 * 1 = 120 and 100 + 20 * 3 = 160. The overflow of 4 is saved separately and
// does not enter the sum.
TEST(Snapshots, SavedWirelengthCountsViasByTheViaFactor) {
    const struct {
        double viaFactor;
        double expected;
    } cases[] = {{1.0, 120.0}, {3.0, 160.0}};
    for (const auto& c : cases) {
        GridSetup setup;
        auto router = makeRouter(setup);
        router->params.viaFactor = c.viaFactor;
        router->totalSegments = 100;
        router->totalVias = 20;
        router->totalOverflow = 4;
        router->saveSolution();
        EXPECT_DOUBLE_EQ(router->savedWL, c.expected);
        EXPECT_EQ(router->savedOverflow, 4u);
    }
}

}  // namespace
