// The rip-up and re-route loop as a whole: it removes overflow where a
// routing without it exists, keeps its totals exact, and each stop test
// ends it with its own line.

#include <gtest/gtest.h>

#include "routing/small_design.h"

namespace {

using namespace routing_test;

Point P(CoordType x, CoordType y) { return Point(x, y, 0); }

bool hasLine(const CoutCapture& out, const std::string& line) {
    for (const std::string& l : out.lines())
        if (l == line) return true;
    return false;
}

// 5 x 5 gcells of capacity 1: net i joins (0, i) and (4, i) but is laid
// through row 2, so row 2 carries all five nets. Each net alone on its row
// has no overflow.
std::unique_ptr<Tarvo> crowdedRow() {
    GridSetup setup;
    setup.xTiles = setup.yTiles = 5;
    setup.wireCap = 1;
    auto r = makeRouter(setup);
    for (CoordType i = 0; i < 5; ++i) {
        const IdType net = addNet(*r, {P(0, i), P(4, i)}, {{0, 1}});
        std::vector<Point> cells;
        for (CoordType y = i; y != 2; y = y < 2 ? y + 1 : y - 1) cells.push_back(P(0, y));
        for (CoordType x = 0; x <= 4; ++x) cells.push_back(P(x, 2));
        for (CoordType y = 2; y != i;) {
            y = i < 2 ? y - 1 : y + 1;
            cells.push_back(P(4, y));
        }
        layRoute(*r, SubNetIdType(net, 0), cells);
    }
    return r;
}

// Three nets that can only share the single edge of a 2 x 1 grid.
std::unique_ptr<Tarvo> sharedEdge() {
    GridSetup setup;
    setup.xTiles = 2;
    setup.yTiles = 1;
    setup.wireCap = 1;
    auto r = makeRouter(setup);
    for (int i = 0; i < 3; ++i)
        layRoute(*r, SubNetIdType(addNet(*r, {P(0, 0), P(1, 0)}, {{0, 1}}), 0), {P(0, 0), P(1, 0)});
    return r;
}

// Every total recomputed from the edges and the subnets.
void expectTotalsRecounted(const Tarvo& r) {
    uint32_t overflow = 0, overfull = 0, wires = 0;
    for (IdType e = 0; e < r.edges.size(); ++e) {
        if (r.edgeUsages[e] > r.edgeCaps[e]) {
            overflow += r.edgeUsages[e] - r.edgeCaps[e];
            ++overfull;
        }
        wires += r.edgeUsages[e];
        std::set<IdType> netsOnEdge;
        for (const SubNetIdType& s : r.edges[e].subnets) netsOnEdge.insert(IdType(s.netId));
        EXPECT_EQ(netsOnEdge.size(), r.edgeUsages[e]) << "edge " << e;
    }
    EXPECT_EQ(r.totalOverflow, overflow);
    EXPECT_EQ(r.overfullEdges, overfull);
    EXPECT_EQ(r.totalSegments, wires);
    for (const Net& net : r.nets)
        for (const SubNet& snet : net.subnets) EXPECT_TRUE(snet.routed) << net.name;
}

TEST(RipUpLoop, RemovesOverflowWhenARoutingWithoutItExists) {
    auto r = crowdedRow();
    // Four row edges at usage 5, and the column edges next to row 2 at 2.
    ASSERT_EQ(r->totalOverflow, 20u);
    CoutCapture out;
    r->doRRR();
    EXPECT_EQ(r->totalOverflow, 0u);
    expectTotalsRecounted(*r);
    EXPECT_TRUE(hasLine(out, "No more subnets to rip up, quitting")) << out.text();
    EXPECT_FALSE(hasLine(out, "Performing at most 4294967295 rip-up and re-route iteration(s)"));
    EXPECT_GE(iterations, 1u);
}

TEST(RipUpLoop, NothingOverfullQuitsAtOnceAndRestoresInevitableCapacities) {
    auto r = crowdedRow();
    r->doRRR();
    ASSERT_EQ(r->totalOverflow, 0u);
    // An edge raised for inevitable overflow gets its capacity back.
    const IdType raised = edgeBetween(*r, P(0, 0), P(1, 0));
    r->edgeCaps[raised] = 3;
    r->inevitableSavedCaps = {{raised, 1}};
    r->params.inevitable = true;
    CoutCapture out;
    r->doRRR();
    EXPECT_EQ(iterations, 0u);
    EXPECT_TRUE(hasLine(out, "No more subnets to rip up, quitting"));
    EXPECT_FALSE(hasLine(out, "Reinstating old solution"));
    EXPECT_TRUE(hasLine(out, "restoring original capacities"));
    EXPECT_EQ(r->edgeCaps[raised], 1);
}

TEST(RipUpLoop, ZeroIterationsDoNothingAtAll) {
    auto r = sharedEdge();
    r->params.maxRipIter = 0;
    r->params.inevitable = true;
    iterations = 42;
    CoutCapture out;
    r->doRRR();
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(iterations, 42u);
    EXPECT_EQ(r->totalOverflow, 2u);
    EXPECT_TRUE(r->savedSoln.empty());
    iterations = 0;
}

TEST(RipUpLoop, IterationLimitAndHistoryStepAdaptation) {
    // No progress is possible: from the third iteration on the history step
    // grows, unless adaptation is off.
    for (bool adjust : {true, false}) {
        auto r = sharedEdge();
        r->params.maxRipIter = 5;
        r->params.histAdjust = adjust;
        r->params.historyIncrement = 1.6f;
        CoutCapture out;
        r->doRRR();
        EXPECT_EQ(iterations, 5u);
        EXPECT_TRUE(hasLine(out, "Performing at most 5 rip-up and re-route iteration(s)"));
        EXPECT_TRUE(hasLine(out, "Iterations exceeded, quitting"));
        EXPECT_TRUE(hasLine(out, "current difference (C-P): 2 - 2 = 0"));
        // The loop's totals stood still, so later iterations rebuild trees.
        EXPECT_TRUE(hasLine(out, "Rebuilding 3 nets"));
        EXPECT_EQ(r->totalOverflow, 2u);
        expectTotalsRecounted(*r);
        if (adjust)
            EXPECT_NEAR(r->params.historyIncrement, 1.6 + 3 * 0.015, 1e-5);
        else
            EXPECT_FLOAT_EQ(r->params.historyIncrement, 1.6f);
    }
}

TEST(RipUpLoop, CpuTimeOutStopsAfterTheIterationThatPassedIt) {
    auto r = sharedEdge();
    r->params.timeOut = 0.0;
    r->startTime = cpuTime() - 1.0;
    CoutCapture out;
    r->doRRR();
    EXPECT_EQ(iterations, 1u);
    EXPECT_TRUE(hasLine(out, "Timeout exceeded, quitting"));
}

TEST(RipUpLoop, StagnationCheckNeedsAtLeastOneIteration) {
    // No progress on overflow for stuckIter iterations makes the loop try
    // the internal-pin order in the next one.
    auto r = sharedEdge();
    r->params.maxRipIter = 3;
    r->params.stuckIter = 2;
    CoutCapture out;
    r->doRRR();
    EXPECT_TRUE(hasLine(out, "Trying ordering by internal points")) << out.text();
}

TEST(RipUpLoop, NoImprovementStopWaitsForLargeOverflow) {
    // The saved routing has overflow 2, well below 200: the test never fires.
    auto r = sharedEdge();
    r->params.maxRipIter = 4;
    r->params.maxNonimprovingIter = 1;
    CoutCapture out;
    r->doRRR();
    EXPECT_EQ(iterations, 4u);
    EXPECT_TRUE(hasLine(out, "Iterations exceeded, quitting"));
}

}  // namespace
