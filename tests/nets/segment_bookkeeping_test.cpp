#include <gtest/gtest.h>

#include "nets/small_router.h"

namespace {

// Two-and-a-half-dimensional 3 x 2 grid: edges 0-3 horizontal, 4-6 vertical,
// 7-12 vias. `subnetCounts[i]` subnets for net i, no pins needed.
std::unique_ptr<Tarvo> bookkeepingRouter(const std::vector<unsigned>& subnetCounts) {
    auto r = makeRouter(GridMode::TwoPointFiveD, 3, 2, 2);
    for (unsigned count : subnetCounts) {
        const IdType netId = addNet(*r, "n" + std::to_string(r->nets.size()), {});
        r->nets[netId].subnets.resize(count);
    }
    return r;
}

// Everything the bookkeeping keeps, recomputed from the subnets' segments;
// the edges' user lists only while the router keeps them (empty otherwise).
void expectConsistent(const Tarvo& r) {
    std::vector<std::vector<SubNetIdType>> users(r.edges.size());
    std::vector<CapType> usage(r.edges.size(), 0);
    uint32_t segments = 0, vias = 0;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        const Net& net = r.nets[n];
        std::map<IdType, uint64_t> hashed, cells;
        for (IdType s = 0; s < net.subnets.size(); ++s) {
            const std::vector<IdType>& seg = net.subnets[s].segments;
            ASSERT_TRUE(std::is_sorted(seg.begin(), seg.end()));
            ASSERT_EQ(std::adjacent_find(seg.begin(), seg.end()), seg.end());
            for (IdType e : seg) {
                users[e].push_back(SubNetIdType(n, s));
                ++hashed[e];
                ++cells[r.edges[e].tile1];
                ++cells[r.edges[e].tile2];
            }
        }
        uint32_t netSegments = 0, netVias = 0;
        for (const auto& h : hashed) {
            ++usage[h.first];
            (r.edgeTypes[h.first] == VIA ? netVias : netSegments) += 1;
        }
        const std::map<IdType, uint64_t> keptHashed(net.hashedSegments.begin(),
                                                    net.hashedSegments.end());
        const std::map<IdType, uint64_t> keptCells(net.gCells.begin(), net.gCells.end());
        EXPECT_EQ(keptHashed, hashed) << "net " << n;
        EXPECT_EQ(keptCells, cells) << "net " << n;
        EXPECT_EQ(r.numSegments[n], netSegments);
        EXPECT_EQ(r.numVias[n], netVias);
        segments += netSegments;
        vias += netVias;
    }
    uint32_t overflow = 0, overfull = 0;
    for (IdType e = 0; e < r.edges.size(); ++e) {
        std::sort(users[e].begin(), users[e].end());
        if (!r.listEdgeUsers) users[e].clear();
        EXPECT_EQ(r.edges[e].subnets, users[e]) << "edge " << e;
        EXPECT_EQ(r.edgeUsages[e], usage[e]) << "edge " << e;
        if (usage[e] > r.edgeCaps[e]) {
            overflow += usage[e] - r.edgeCaps[e];
            ++overfull;
        }
    }
    EXPECT_EQ(r.totalSegments, segments);
    EXPECT_EQ(r.totalVias, vias);
    EXPECT_EQ(r.totalOverflow, overflow);
    EXPECT_EQ(r.overfullEdges, overfull);
}

}  // namespace

TEST(SegmentBookkeeping, SharedEdgeOfTwoSubnetsCountsOncePerNet) {
    auto r = bookkeepingRouter({2});
    r->edgeCaps[2] = 3;
    const SubNetIdType a(0, 0), b(0, 1);
    r->addSegment(a, 2);
    r->addSegment(b, 2);
    EXPECT_EQ(r->edgeUsages[2], 1u);
    EXPECT_EQ(r->numSegments[0], 1u);
    EXPECT_EQ(r->totalSegments, 1u);
    EXPECT_EQ(r->nets[0].hashedSegments.getCount(2), 2u);
    EXPECT_EQ(r->edges[2].subnets, (std::vector<SubNetIdType>{a, b}));
    EXPECT_EQ(r->nets[0].gCells.getCount(3), 2u);  // edge 2 joins tiles 3 and 4
    EXPECT_EQ(r->nets[0].gCells.getCount(4), 2u);
    expectConsistent(*r);

    r->ripUpSegment(a, 2);
    EXPECT_EQ(r->edgeUsages[2], 1u);
    EXPECT_EQ(r->numSegments[0], 1u);
    EXPECT_EQ(r->totalSegments, 1u);
    EXPECT_EQ(r->nets[0].hashedSegments.getCount(2), 1u);
    EXPECT_EQ(r->edges[2].subnets, (std::vector<SubNetIdType>{b}));
    expectConsistent(*r);

    r->ripUpSegment(b, 2);
    EXPECT_EQ(r->edgeUsages[2], 0u);
    EXPECT_EQ(r->totalSegments, 0u);
    EXPECT_TRUE(r->nets[0].gCells.empty());
    EXPECT_TRUE(r->nets[0].hashedSegments.empty());
}

TEST(SegmentBookkeeping, OverflowTotalsFollowUsageAgainstCapacity) {
    auto r = bookkeepingRouter({2, 1, 1, 1});
    r->edgeCaps[0] = 2;
    r->edgeCaps[1] = 0;
    struct Step {
        bool add;
        SubNetIdType subnet;
        IdType edge;
        CapType usage;  // of the edge after the step
        uint32_t totalOverflow, overfullEdges;
    };
    const std::vector<Step> steps = {
        {true, SubNetIdType(0, 0), 0, 1, 0, 0},
        {true, SubNetIdType(1, 0), 0, 2, 0, 0},   // at capacity
        {true, SubNetIdType(2, 0), 0, 3, 1, 1},   // first overflow
        {true, SubNetIdType(3, 0), 0, 4, 2, 1},   // same edge: no new overfull edge
        {true, SubNetIdType(0, 1), 0, 4, 2, 1},   // a net's second subnet adds nothing
        {true, SubNetIdType(0, 1), 1, 1, 3, 2},   // capacity 0
        {false, SubNetIdType(3, 0), 0, 3, 2, 2},
        {false, SubNetIdType(0, 0), 0, 3, 2, 2},  // sibling still on the edge
        {false, SubNetIdType(2, 0), 0, 2, 1, 1},  // back at capacity
        {false, SubNetIdType(0, 1), 1, 0, 0, 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.add)
            r->addSegment(s.subnet, s.edge);
        else
            r->ripUpSegment(s.subnet, s.edge);
        EXPECT_EQ(r->edgeUsages[s.edge], s.usage) << "step " << i;
        EXPECT_EQ(r->totalOverflow, s.totalOverflow) << "step " << i;
        EXPECT_EQ(r->overfullEdges, s.overfullEdges) << "step " << i;
    }
    expectConsistent(*r);
}

TEST(SegmentBookkeeping, ViasAndWiresAreCountedApart) {
    struct Case {
        IdType edge;
        uint32_t segments, vias;
    };
    for (const Case& c : std::vector<Case>{{0, 1, 0}, {4, 1, 0}, {7, 0, 1}, {12, 0, 1}}) {
        auto r = bookkeepingRouter({1, 1});
        r->addSegment(SubNetIdType(1, 0), c.edge);
        EXPECT_EQ(r->numSegments[1], c.segments) << c.edge;
        EXPECT_EQ(r->totalSegments, c.segments) << c.edge;
        EXPECT_EQ(r->numVias[1], c.vias) << c.edge;
        EXPECT_EQ(r->totalVias, c.vias) << c.edge;
        EXPECT_EQ(r->numSegments[0] + r->numVias[0], 0u);
        r->ripUpSegment(SubNetIdType(1, 0), c.edge);
        EXPECT_EQ(r->totalSegments + r->totalVias + r->numSegments[1] + r->numVias[1], 0u);
    }
}

TEST(SegmentBookkeeping, RipUpSubNetRemovesTheRouteButKeepsTheShape) {
    auto r = bookkeepingRouter({2});
    SubNet& empty = r->nets[0].subnets[0];
    empty.routed = 1;
    empty.shape = Ell;
    r->ripUpSubNet(SubNetIdType(0, 0));
    EXPECT_FALSE(empty.routed);
    EXPECT_EQ(empty.shape, Ell);
    EXPECT_EQ(r->totalSegments + r->totalVias, 0u);

    const SubNetIdType id(0, 1);
    for (IdType e : {7u, 0u, 4u, 12u}) r->addSegment(id, e);
    r->nets[0].subnets[1].routed = 1;
    r->nets[0].subnets[1].shape = Astar;
    r->ripUpSubNet(id);
    EXPECT_FALSE(r->nets[0].subnets[1].routed);
    EXPECT_EQ(r->nets[0].subnets[1].shape, Astar);
    EXPECT_TRUE(r->nets[0].subnets[1].segments.empty());
    expectConsistent(*r);
    EXPECT_EQ(r->totalSegments + r->totalVias, 0u);
}

TEST(SegmentBookkeeping, RipUpNetTakesOnlyOverfullSegmentsOfChosenSiblings) {
    // Net 0: subnet 0 is ripped up; 1 and 3 are in the set, 2 is not.
    auto r = bookkeepingRouter({4, 1});
    r->edgeCaps[0] = 0;  // overfull once used
    r->edgeCaps[1] = 5;
    r->edgeCaps[2] = 0;
    r->edgeCaps[3] = 1;  // net 1 plus net 0: overfull
    for (IdType e : {0u, 1u}) r->addSegment(SubNetIdType(0, 0), e);
    for (IdType e : {0u, 1u, 2u, 3u}) r->addSegment(SubNetIdType(0, 1), e);
    r->addSegment(SubNetIdType(0, 2), 0);
    for (IdType e : {1u, 3u}) r->addSegment(SubNetIdType(0, 3), e);
    r->addSegment(SubNetIdType(1, 0), 3);
    for (SubNet& s : r->nets[0].subnets) s.routed = 1;

    r->ripUpNet(SubNetIdType(0, 0), {SubNetIdType(0, 1), SubNetIdType(0, 3), SubNetIdType(1, 0)});

    const std::vector<SubNet>& subnets = r->nets[0].subnets;
    EXPECT_TRUE(subnets[0].segments.empty());
    EXPECT_FALSE(subnets[0].routed);
    // Edge 0 stays overfull (subnet 2 keeps it) and goes; edge 1 is within
    // capacity and stays; edge 2 goes; edge 3 is still overfull when reached.
    EXPECT_EQ(subnets[1].segments, (std::vector<IdType>{1}));
    EXPECT_FALSE(subnets[1].routed);
    EXPECT_EQ(subnets[2].segments, (std::vector<IdType>{0}));
    EXPECT_TRUE(subnets[2].routed);
    // Subnet 1 left edge 3 but subnet 3 still held it, so it was still
    // overfull when subnet 3 was examined.
    EXPECT_EQ(subnets[3].segments, (std::vector<IdType>{1}));
    EXPECT_FALSE(subnets[3].routed);
    // Other nets are never touched.
    EXPECT_EQ(r->nets[1].subnets[0].segments, (std::vector<IdType>{3}));
    EXPECT_EQ(r->edgeUsages[3], 1u);
    expectConsistent(*r);
}

TEST(SegmentBookkeeping, RipUpNetKeepsSiblingsWithNothingOverfull) {
    auto r = bookkeepingRouter({2});
    r->edgeCaps[0] = 1;
    r->addSegment(SubNetIdType(0, 0), 0);
    r->addSegment(SubNetIdType(0, 1), 0);
    r->nets[0].subnets[1].routed = 1;
    r->ripUpNet(SubNetIdType(0, 0), {SubNetIdType(0, 0), SubNetIdType(0, 1)});
    EXPECT_EQ(r->nets[0].subnets[1].segments, (std::vector<IdType>{0}));
    EXPECT_TRUE(r->nets[0].subnets[1].routed);
    expectConsistent(*r);
}

namespace {

// Random adds and removals over several nets, checked against a full
// recount after every step.
void randomChangesKeepEveryInvariant(bool listEdgeUsers) {
    auto r = bookkeepingRouter({3, 1, 2, 4});
    r->listEdgeUsers = listEdgeUsers;
    uint64_t state = 99;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    for (IdType e = 0; e < r->nonViaEdges; ++e) r->edgeCaps[e] = CapType(next() % 3);
    for (int step = 0; step < 2000; ++step) {
        const IdType n = next() % r->nets.size();
        const SubNetIdType id(n, next() % r->nets[n].subnets.size());
        std::vector<IdType>& seg = r->nets[n].subnets[id.subId].segments;
        const IdType e = next() % r->edges.size();
        const int op = next() % 10;
        if (op == 0) {
            std::set<SubNetIdType> left;
            for (IdType s = 0; s < r->nets[n].subnets.size(); ++s)
                if (next() % 2) left.insert(SubNetIdType(n, s));
            r->ripUpNet(id, left);
        } else if (op == 1) {
            r->ripUpSubNet(id);
        } else if (std::binary_search(seg.begin(), seg.end(), e)) {
            r->ripUpSegment(id, e);
        } else {
            r->addSegment(id, e);
        }
        expectConsistent(*r);
        if (::testing::Test::HasFailure()) FAIL() << "step " << step;
    }
}

}  // namespace

TEST(SegmentBookkeeping, RandomChangesKeepEveryInvariant) {
    randomChangesKeepEveryInvariant(true);
}

// Without the edges' user lists (after rip-up and re-route), the rest of the
// bookkeeping is the same.
TEST(SegmentBookkeeping, RandomChangesWithoutUserListsKeepTheRest) {
    randomChangesKeepEveryInvariant(false);
}

TEST(SegmentBookkeepingDeathTest, BrokenInvariantsStop) {
    auto r = bookkeepingRouter({2, 1});
    const SubNetIdType a(0, 0), b(0, 1), other(1, 0);
    r->addSegment(a, 5);
    EXPECT_DEATH(r->addSegment(a, 5), failedCondition("pos2 == snet.segments.end() || *pos2 != edgeId"));
    r->edges[6].subnets.push_back(a);  // the edge lists a subnet that lacks it
    EXPECT_DEATH(r->addSegment(a, 6),
                 failedCondition("pos3 == edges[edgeId].subnets.end() || *pos3 != subNetId"));
    r->edges[6].subnets.clear();

    // Removing an edge the subnet does not hold: unused edge, edge of
    // another net only, edge of a sibling only.
    EXPECT_DEATH(r->ripUpSegment(a, 1), failedCondition("edgeUsages[edgeId] >= addedUsage"));
    r->addSegment(other, 1);
    EXPECT_DEATH(r->ripUpSegment(a, 1), failedCondition("pos != theData.end() && pos->first == value && pos->second > 0"));
    r->addSegment(b, 2);
    EXPECT_DEATH(r->ripUpSegment(a, 2),
                 failedCondition("pos != edges[edgeId].subnets.end() && *pos == subNetId"));

    // A usage that cannot grow any further must not wrap around.
    r->edgeUsages[3] = 65535;
    EXPECT_DEATH(r->addSegment(a, 3),
                 failedCondition("usage < std::numeric_limits<CapType>::max()"));

    // The subnet lost the edge from its own list behind the bookkeeping's back.
    r->nets[0].subnets[0].segments.clear();
    EXPECT_DEATH(r->ripUpSegment(a, 5),
                 failedCondition("pos2 != snet.segments.end() && *pos2 == edgeId"));
}
