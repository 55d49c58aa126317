// The decisions inside one rip-up iteration: which overfull edges form a
// cluster, which subnets of a cluster are picked, how a net's siblings come
// along, and how history costs, cost factors and the history step move.

#include <gtest/gtest.h>

#include <cstdlib>

#include "route/rip_up_state.h"
#include "routing/small_design.h"

namespace {

using namespace routing_test;

Point P(CoordType x, CoordType y) { return Point(x, y, 0); }

// Edges and their overflow set directly: clustering and the history update
// read nothing but usages, capacities and totals.
struct Row {
    std::unique_ptr<Tarvo> router;
    RipUpState s;

    explicit Row(IdType length, CapType cap) {
        GridSetup setup;
        setup.xTiles = length;
        setup.yTiles = 1;
        setup.wireCap = cap;
        router = makeRouter(setup);
        s.visitedEdges.resize(uint32_t(router->edges.size()));
    }
    IdType edge(CoordType x) const { return edgeBetween(*router, P(x, 0), P(x + 1, 0)); }
    void setUsage(CoordType x, CapType usage) { router->edgeUsages[edge(x)] = usage; }
    std::vector<std::vector<IdType>> clusters() {
        router->updateHistoryCosts(s);
        router->clusterOverfullEdges(s);
        std::vector<std::vector<IdType>> result;
        for (const EdgeCluster& c : s.groupedEdges) result.emplace_back(s.begin(c), s.end(c));
        return result;
    }
};

TEST(OverflowClusters, BusyEdgeJoinsOverfullNeighboursAndLightOneSeparates) {
    // Edges 0 and 2 of a row overfull; edge 1 (capacity 8) joins them when
    // used to floor(3 * 8 / 4) = 6 or more.
    for (CapType middle : {CapType(6), CapType(5)}) {
        Row row(5, 8);
        row.setUsage(0, 9);
        row.setUsage(1, middle);
        row.setUsage(2, 10);
        row.setUsage(3, 1);
        const auto clusters = row.clusters();
        if (middle == 6)
            EXPECT_EQ(clusters, (std::vector<std::vector<IdType>>{{row.edge(0), row.edge(2)}}));
        else
            EXPECT_EQ(clusters,
                      (std::vector<std::vector<IdType>>{{row.edge(0)}, {row.edge(2)}}));
        EXPECT_TRUE(row.s.visitedEdges.getSetBits().empty());
    }
}

TEST(OverflowClusters, ViaAndZeroCapacityEdgesAlwaysConnect) {
    // 2.5-d: an unused edge of capacity 0 between two overfull edges
    // passes the busy test (0 >= 0), and so does every via.
    GridSetup setup;
    setup.xTiles = 4;
    setup.yTiles = 1;
    setup.numLayers = 2;
    setup.twoPointFiveD = true;
    setup.wireCap = 2;
    auto r = makeRouter(setup);
    RipUpState s;
    s.visitedEdges.resize(uint32_t(r->edges.size()));
    const IdType a = edgeBetween(*r, P(0, 0), P(1, 0));
    const IdType gap = edgeBetween(*r, P(1, 0), P(2, 0));
    const IdType b = edgeBetween(*r, P(2, 0), P(3, 0));
    r->edgeUsages[a] = r->edgeUsages[b] = 3;
    r->edgeCaps[gap] = 0;
    r->updateHistoryCosts(s);
    r->clusterOverfullEdges(s);
    ASSERT_EQ(s.groupedEdges.size(), 1u);
    EXPECT_EQ(std::vector<IdType>(s.begin(s.groupedEdges[0]), s.end(s.groupedEdges[0])),
              (std::vector<IdType>{a, b}));
}

// Capacity 2 everywhere: nets 0 to 2 and net 3 (with both its subnets) over
// one edge, overflow 2. Net 3's second subnet takes a detour whose edges are
// busy (usage 1 of 2) but whose neighbours are free, so the cluster stays
// local.
struct Crossing {
    std::unique_ptr<Tarvo> router;
    RipUpState s;
    IdType hot;

    Crossing() {
        GridSetup setup;
        setup.xTiles = 6;
        setup.yTiles = 3;
        setup.wireCap = 2;
        router = makeRouter(setup);
        Tarvo& r = *router;
        for (int i = 0; i < 3; ++i) layRoute(r, {addNet(r, {P(0, 0), P(1, 0)}, {{0, 1}}), 0},
                                             {P(0, 0), P(1, 0)});
        // Net 3: subnets 0 and 1 both cross the hot edge.
        const IdType sib = addNet(r, {P(0, 0), P(1, 0), P(2, 0)}, {{0, 1}, {1, 2}});
        layRoute(r, {sib, 0}, {P(0, 0), P(1, 0)});
        layRoute(r, {sib, 1}, {P(1, 0), P(0, 0), P(0, 1), P(1, 1), P(1, 0), P(2, 0)});
        hot = edgeBetween(r, P(0, 0), P(1, 0));
        s.visitedEdges.resize(uint32_t(r.edges.size()));
        s.recalcModulus1 = true;  // moduli stay as the tests set them
    }
    // Far away: an edge whose overflow (nets - 2) makes the hot cluster a minority.
    void addDistantOverflow(int nets) {
        Tarvo& r = *router;
        for (int i = 0; i < nets; ++i)
            layRoute(r, {addNet(r, {P(4, 2), P(5, 2)}, {{0, 1}}), 0}, {P(4, 2), P(5, 2)});
    }
    void setModulus(IdType net, IdType sub, unsigned m) {
        router->nets[net].subnets[sub].modulus = m;
    }
    const EdgeCluster& hotCluster() {
        router->updateHistoryCosts(s);
        router->clusterOverfullEdges(s);
        for (const EdgeCluster& c : s.groupedEdges)
            if (*s.begin(c) == hot) return c;
        ADD_FAILURE() << "no cluster holds the hot edge";
        return s.groupedEdges[0];
    }
    std::vector<std::pair<SubNetIdType, bool>> candidates() const { return s.subnetsToRip; }
};

std::vector<SubNetIdType> ids(const std::vector<std::pair<SubNetIdType, bool>>& list) {
    std::vector<SubNetIdType> result;
    for (const auto& c : list) result.push_back(c.first);
    return result;
}

TEST(RipUpSelection, IterationZeroFlagsEveryCrossingSubnet) {
    Crossing c;
    for (IdType n = 0; n < 4; ++n) c.setModulus(n, 0, 7);
    c.setModulus(3, 1, 7);
    iterations = 0;
    ASSERT_TRUE(c.router->selectRipUps(c.hotCluster(), c.s));
    // Four nets on capacity 2; net 3 counts once however many subnets cross.
    EXPECT_EQ(c.s.groupOverflow, 2u);
    EXPECT_EQ(c.s.numIllegalEdges, 1);
    EXPECT_DOUBLE_EQ(c.s.groupRatio, 1.0);
    EXPECT_DOUBLE_EQ(c.s.groupOFRatio, 1.0);
    for (const auto& cand : c.candidates()) EXPECT_TRUE(cand.second);
    EXPECT_EQ(ids(c.candidates()), (std::vector<SubNetIdType>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}));
}

TEST(RipUpSelection, LaterIterationsTakeSubnetsInTurnByModulus) {
    Crossing c;
    // Iteration 5: (5 + net + sub) mod 3 is 0 for nets 1 (sub 0) and 3 (sub 1).
    for (IdType n = 0; n < 4; ++n) c.setModulus(n, 0, 3);
    c.setModulus(3, 1, 3);
    iterations = 5;
    ASSERT_TRUE(c.router->selectRipUps(c.hotCluster(), c.s));
    // The cluster holds all the overflow, so only subnets whose turn it is.
    EXPECT_EQ(c.candidates(), (std::vector<std::pair<SubNetIdType, bool>>{{{1, 0}, true},
                                                                        {{3, 1}, true}}));
    // Iteration 6 picks net 0 and net 3's subnet 0 instead.
    iterations = 6;
    ASSERT_TRUE(c.router->selectRipUps(c.hotCluster(), c.s));
    EXPECT_EQ(ids(c.candidates()), (std::vector<SubNetIdType>{{0, 0}, {3, 0}}));
    iterations = 0;
}

TEST(RipUpSelection, MinorityClusterTakesSiblingsOfNetsWhoseTurnCame) {
    Crossing c;
    c.addDistantOverflow(5);  // overflow 3 away from the hot edge's 2
    for (IdType n = 0; n < 4; ++n) c.setModulus(n, 0, 4);
    c.setModulus(3, 1, 4);
    iterations = 4;  // turn of net 0 (4+0+0) and net 3's subnet 1 (4+3+1)
    const EdgeCluster& cluster = c.hotCluster();
    ASSERT_TRUE(c.router->selectRipUps(cluster, c.s));
    EXPECT_NEAR(c.s.groupRatio, 2.0 / 5.0, 1e-12);
    EXPECT_EQ(c.candidates().size(), 5u);  // the others as unflagged candidates
    DLMCost dlm(*c.router);
    c.router->filterRipUps(c.s, dlm);
    // Net 3's subnet 0 comes along with subnet 1; nets 1 and 2 stay.
    EXPECT_EQ(c.s.subNetsToRip, (std::vector<SubNetIdType>{{0, 0}, {3, 0}, {3, 1}}));
    iterations = 0;
}

TEST(RipUpSelection, RelievedClusterHasNoCandidates) {
    Crossing c;
    const EdgeCluster& cluster = c.hotCluster();
    c.router->ripUpSubNet({0, 0});
    c.router->ripUpSubNet({1, 0});
    c.router->ripUpSubNet({2, 0});
    c.router->ripUpSubNet({3, 0});
    c.router->ripUpSubNet({3, 1});
    EXPECT_FALSE(c.router->selectRipUps(cluster, c.s));
    EXPECT_EQ(c.s.numIllegalEdges, 0);
}

// History raise of two edges of overflow 4 and 3, as multiples of the step.
struct HistoryCase {
    bool random;
    uint32_t totalOverflow;
    double low4, high4, low3, high3;
};

TEST(HistoryCosts, TiersByOverflowTotalAndRandomJitter) {
    const HistoryCase cases[] = {
        {false, 100, 1.0, 1.0, 1.0, 1.0},      // small total: one step for all
        {false, 101, 1.25, 1.25, 1.0, 1.0},    // 4 > 0.95 * 4 = 3.8; 3 is not
        {true, 100, 1.25, 1.2625, 1.0, 1.01},  // above the margin, not the top tier
        {true, 101, 1.5, 1.515, 1.0, 1.01},    // the largest overflow, total above 100
    };
    for (const HistoryCase& hc : cases) {
        Row row(4, 1);
        row.router->params.random = hc.random;
        row.router->params.historyIncrement = 2.0f;
        row.setUsage(0, 5);
        row.setUsage(2, 4);
        row.router->totalOverflow = hc.totalOverflow;  // read, never changed
        row.router->updateHistoryCosts(row.s);
        EXPECT_EQ(row.s.illegalEdges, (std::vector<IdType>{row.edge(0), row.edge(2)}));
        const double gain4 = (row.router->edgeCosts[row.edge(0)].historyCost - 1.0) / 2.0;
        const double gain3 = (row.router->edgeCosts[row.edge(2)].historyCost - 1.0) / 2.0;
        EXPECT_GE(gain4, hc.low4 - 1e-6) << hc.random << " " << hc.totalOverflow;
        EXPECT_LE(gain4, hc.high4 + 1e-6) << hc.random << " " << hc.totalOverflow;
        EXPECT_GE(gain3, hc.low3 - 1e-6) << hc.random << " " << hc.totalOverflow;
        EXPECT_LE(gain3, hc.high3 + 1e-6) << hc.random << " " << hc.totalOverflow;
        EXPECT_FLOAT_EQ(row.router->edgeCosts[row.edge(1)].historyCost, 1.0f);
    }
}

TEST(EdgeFactors, WorstEdgesAndModerateClustersRaised) {
    Row row(4, 1);
    Tarvo& r = *row.router;
    row.setUsage(0, 5);  // overflow 4
    row.setUsage(1, 1);  // full, not overfull
    row.setUsage(2, 4);  // overflow 3
    r.totalOverflow = 7;
    row.clusters();
    ASSERT_EQ(row.s.groupedEdges.size(), 1u);
    const EdgeCluster cluster = row.s.groupedEdges[0];
    // groupOFRatio 5 exactly and groupRatio 0.75: no raise at all.
    row.s.groupRatio = 0.75;
    row.s.groupOFRatio = 5.0;
    row.s.prevOverflow = 100;
    r.updateEdgeFactors(cluster, row.s);
    EXPECT_FLOAT_EQ(r.edgeCosts[row.edge(0)].factor, 2.0f);
    // groupOFRatio 20: every cluster edge gains 0.75 / sqrt(5), and the
    // worst (4 > 0.9 * 4, unlike 3) also 0.9797... / (1 - 1 + 0.75).
    row.s.groupRatio = 1.0;
    row.s.groupOFRatio = 20.0;
    r.updateEdgeFactors(cluster, row.s);
    const double moderate = 0.75 / std::sqrt(5.0), worst = 0.9797151227215061 / 0.75;
    EXPECT_NEAR(r.edgeCosts[row.edge(0)].factor, 2.0 + worst + moderate, 1e-5);
    EXPECT_NEAR(r.edgeCosts[row.edge(2)].factor, 2.0 + moderate, 1e-5);
}

TEST(HistoryStep, ThirdIterationInARowDecidesAndBoundsHold) {
    GridSetup setup;
    auto r = makeRouter(setup);
    RipUpState s;
    r->params.historyIncrement = 1.6f;
    s.histIncStep = 0.015f;
    // No progress: iterations 1 and 2 keep the step, 3 and 4 raise it.
    r->totalOverflow = 50;
    s.prevOverflow = 50;
    const float expected[] = {1.6f, 1.6f, 1.615f, 1.63f};
    for (float value : expected) {
        r->adaptHistoryIncrement(s);
        EXPECT_FLOAT_EQ(r->params.historyIncrement, value);
    }
    // Progress with longer wires: lowered from the third on, never below the minimum.
    s.prevOverflow = 60;
    s.prevSegs = 0;
    s.prevVias = 0;
    r->totalSegments = 10;
    r->params.historyIncrement = 0.11f;
    const float lowered[] = {0.11f, 0.11f, 0.1f, 0.1f};
    for (float value : lowered) {
        r->adaptHistoryIncrement(s);
        EXPECT_FLOAT_EQ(r->params.historyIncrement, value);
    }
    // Progress with shorter wires keeps the step.
    r->totalSegments = 0;
    s.prevSegs = 10;
    r->params.historyIncrement = 1.0f;
    r->adaptHistoryIncrement(s);
    EXPECT_FLOAT_EQ(r->params.historyIncrement, 1.0f);
}

}  // namespace
