// The fewest-vias layer assignment (-minVias) on small hand-made nets whose
// best layers are known: the via count it reaches, the layer of the edges
// that have one best layer, the loads it leaves, and exact bookkeeping with
// every subnet joining its pins on their layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layers/layer_design.h"
#include "route/tree_layer_assignment.h"

using namespace layer_test;
using routing_test::addNet;
using routing_test::layRoute;

namespace {

void assignFewestVias(Tarvo& r) {
    finishDesign(r);
    r.params.minVias = true;
    CoutCapture quiet;
    r.doLayerAssignment2(false);
}

bool netUses(const Tarvo& r, IdType net, IdType edge) {
    return r.nets[net].hashedSegments.contains(edge);
}

void expectSound(const Tarvo& r) {
    expectBookkeepingExact(r);
    expectSubnetsJoinPins(r);
}

// Two-pin nets along row 1 from (0, 1) to (3, 1) on the default layers
// (horizontal tracks on 2 and 4, vertical on 1 and 3, none on 0).
TEST(FewestVias, StraightTwoPinNets) {
    struct Case {
        CoordType pinA, pinB;
        bool middleOfLayer2Full;
        CoordType middleLayer;  // where the edge from (1, 1) to (2, 1) must go, 0: either
        uint32_t vias;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, false, 2, 4, "the whole run on layer 2: only the stacks down to both pins"},
        {4, 4, false, 4, 0, "pins on layer 4: the run stays there, no via at all"},
        {2, 4, false, 0, 2, "pins on 2 and 4: one stack of two, at either end"},
        {0, 0, true, 4, 8, "layer 2 full in the middle: up to 4 and back, or all on 4"},
        {4, 0, true, 4, 4, "a pin on 4 and layer 2 full in the middle: all on 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto router = makeRouter(LayerSetup());
        Tarvo& r = *router;
        const IdType middle = layeredEdge(r.fulltiles, Point(1, 1, 2), Point(2, 1, 2));
        if (c.middleOfLayer2Full) r.fulledgeCaps[middle] = 0;
        const IdType n = addNet(r, {Point(0, 1, c.pinA), Point(3, 1, c.pinB)}, {{0, 1}});
        layRoute(r, SubNetIdType(n, 0), {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0), Point(3, 1, 0)});
        assignFewestVias(r);

        EXPECT_EQ(r.totalVias, c.vias);
        EXPECT_EQ(r.totalSegments, 3u);
        EXPECT_EQ(r.totalOverflow, 0u);
        if (c.middleLayer != 0) {
            EXPECT_TRUE(netUses(r, n, layeredEdge(r.tiles, Point(1, 1, c.middleLayer), Point(2, 1, c.middleLayer))));
        }
        expectSound(r);
    }
}

// A tree whose branches want different layers: from the Steiner gcell
// (1, 1) one branch runs to a pin on layer 2, one to a pin on layer 4 and
// one, vertical, to a pin on layer 3. Each branch on its pin's layer leaves
// two vias, both at the Steiner gcell (from 2 up to 4); any other choice
// needs at least three.
TEST(FewestVias, BranchesTakeTheirPinsLayers) {
    auto router = makeRouter(LayerSetup());
    Tarvo& r = *router;
    const IdType n = addNet(r, {Point(0, 1, 2), Point(2, 1, 4), Point(1, 3, 3)}, {{0, 1}, {0, 2}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0)});
    layRoute(r, SubNetIdType(n, 1), {Point(0, 1, 0), Point(1, 1, 0), Point(1, 2, 0), Point(1, 3, 0)});
    assignFewestVias(r);

    EXPECT_EQ(r.totalVias, 2u);
    EXPECT_EQ(r.totalSegments, 4u);
    EXPECT_TRUE(netUses(r, n, layeredEdge(r.tiles, Point(0, 1, 2), Point(1, 1, 2))));
    EXPECT_TRUE(netUses(r, n, layeredEdge(r.tiles, Point(1, 1, 4), Point(2, 1, 4))));
    EXPECT_TRUE(netUses(r, n, layeredEdge(r.tiles, Point(1, 2, 3), Point(1, 3, 3))));
    const std::vector<IdType> stack = viaStack(r.tiles, 1, 1, 2, 4);
    for (IdType via : stack) EXPECT_TRUE(netUses(r, n, via));
    expectSound(r);
}

// Two pins of one gcell on layers 2 and 4, inside a larger net: their
// subnet is the stack between them, not one from layer 0.
TEST(FewestVias, PinsOfOneGcellJoinedBetweenTheirLayers) {
    auto router = makeRouter(LayerSetup());
    Tarvo& r = *router;
    const IdType n = addNet(r, {Point(1, 1, 2), Point(1, 1, 4), Point(3, 1, 4)}, {{0, 1}, {1, 2}});
    r.nets[n].subnets[0].routed = 1;
    layRoute(r, SubNetIdType(n, 1), {Point(1, 1, 0), Point(2, 1, 0), Point(3, 1, 0)});
    assignFewestVias(r);

    EXPECT_EQ(r.nets[n].subnets[0].segments, viaStack(r.tiles, 1, 1, 2, 4));
    EXPECT_EQ(r.totalVias, 2u);  // the wire runs on layer 4, the pins' own
    expectSound(r);
}

// Two subnets between the same pins that went around a square: the loop is
// opened, the branch left without a pin is dropped, and both subnets follow
// the one path that remains.
TEST(FewestVias, LoopOpenedAndDeadBranchDropped) {
    auto router = makeRouter(LayerSetup());
    Tarvo& r = *router;
    const IdType n = addNet(r, {Point(0, 0, 0), Point(1, 1, 0)}, {{0, 1}, {0, 1}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0)});
    layRoute(r, SubNetIdType(n, 1), {Point(0, 0, 0), Point(0, 1, 0), Point(1, 1, 0)});
    assignFewestVias(r);

    EXPECT_EQ(r.totalSegments, 2u);
    EXPECT_EQ(r.totalVias, 4u);  // 0 to 2 at one pin, 2 to 1 at the bend, 1 to 0 at the other
    EXPECT_EQ(r.nets[n].subnets[0].segments, r.nets[n].subnets[1].segments);
    expectSound(r);
}

// Straight nets along one row with one track on each horizontal layer: two
// nets fit, one per layer; a third finds both full and overflows by one on
// every edge, no more, wherever it goes. An edge is over capacity only where
// the planar routing was.
TEST(FewestVias, CapacitiesHeldWhereTheyAllowIt) {
    for (unsigned nets : {2u, 3u}) {
        SCOPED_TRACE(nets);
        LayerSetup setup;
        setup.horizCaps = {0, 0, 1, 0, 1};
        auto router = makeRouter(setup);
        Tarvo& r = *router;
        for (unsigned k = 0; k < nets; ++k) {
            const IdType n = addNet(r, {Point(0, 2, 0), Point(3, 2, 0)}, {{0, 1}});
            layRoute(r, SubNetIdType(n, 0), {Point(0, 2, 0), Point(1, 2, 0), Point(2, 2, 0), Point(3, 2, 0)});
        }
        assignFewestVias(r);

        EXPECT_EQ(r.totalOverflow, nets == 2 ? 0u : 3u);
        for (IdType e = 0; e < r.nonViaEdges; ++e)
            EXPECT_LE(r.edgeUsages[e], r.edgeCaps[e] + (nets == 3)) << "edge " << e;
        // The first net takes layer 2, the second layer 4.
        EXPECT_TRUE(netUses(r, 0, layeredEdge(r.tiles, Point(0, 2, 2), Point(1, 2, 2))));
        EXPECT_TRUE(netUses(r, 1, layeredEdge(r.tiles, Point(0, 2, 4), Point(1, 2, 4))));
        expectSound(r);
    }
}

// A straight run along row 1 from x0 to x1, on layer 0 of the routing grid.
std::vector<Point> rowRun(CoordType x0, CoordType x1) {
    std::vector<Point> cells;
    for (CoordType x = x0; x <= x1; ++x) cells.emplace_back(x, 1, 0);
    return cells;
}

LayerSetup longRow() {
    LayerSetup setup;
    setup.xTiles = 121;
    setup.yTiles = 3;
    setup.horizCaps = {0, 0, 1, 0, 1};
    return setup;
}

// A net of a hundred routing edges or more is long. Where more nets cross a
// boundary than the lower layers hold, it climbs: along a row tiled with
// short nets, layer 2 holding one of the two nets on each edge, the long
// net takes layer 4 (four vias more at its ends) and leaves layer 2 to the
// short nets, each of which would otherwise climb too. Where layer 2 holds
// every net, the long net stays there.
TEST(FewestVias, LongNetsClimbOverCrowdedLayers) {
    for (bool crowded : {true, false}) {
        SCOPED_TRACE(crowded ? "row tiled with short nets" : "the long net alone");
        auto router = makeRouter(longRow());
        Tarvo& r = *router;
        std::vector<IdType> shortNets;
        for (CoordType x = 0; crowded && x < 120; x += 3) {
            shortNets.push_back(addNet(r, {Point(x, 1, 0), Point(x + 3, 1, 0)}, {{0, 1}}));
            layRoute(r, SubNetIdType(shortNets.back(), 0), rowRun(x, x + 3));
        }
        const IdType longNet = addNet(r, {Point(0, 1, 0), Point(120, 1, 0)}, {{0, 1}});
        layRoute(r, SubNetIdType(longNet, 0), rowRun(0, 120));
        assignFewestVias(r);

        const CoordType longLayer = crowded ? 4 : 2;
        EXPECT_EQ(r.totalOverflow, 0u);
        EXPECT_EQ(r.numVias[longNet], 2u * longLayer);
        for (CoordType x = 0; x < 120; ++x)
            ASSERT_TRUE(netUses(r, longNet, layeredEdge(r.tiles, Point(x, 1, longLayer), Point(x + 1, 1, longLayer))))
                << "edge from x " << x;
        for (IdType n : shortNets) EXPECT_EQ(r.numVias[n], 4u) << "short net " << n;
        expectSound(r);
    }
}

// The routing-grid edges of a run of gcells.
std::vector<IdType> routingEdges(const Tarvo& r, const std::vector<Point>& cells) {
    std::vector<IdType> edges;
    for (size_t i = 1; i < cells.size(); ++i) edges.push_back(routing_test::edgeBetween(r, cells[i - 1], cells[i]));
    std::sort(edges.begin(), edges.end());
    return edges;
}

// A boundary is crowded where more routes cross it than its lowest layer
// holds: one track on layer 2 along the row, four on layer 1 across it.
TEST(FewestVias, CrowdedBoundariesCounted) {
    auto router = makeRouter(longRow());
    Tarvo& r = *router;
    const std::vector<IdType> along = routingEdges(r, rowRun(0, 10));
    const std::vector<IdType> overlap = routingEdges(r, rowRun(5, 8));
    const std::vector<IdType> across = routingEdges(r, {Point(6, 0, 0), Point(6, 1, 0), Point(6, 2, 0)});
    TreeLayerAssigner assigner(r.routingGrid, r.fullGrid, r.xTiles, r.yTiles);
    for (const std::vector<IdType>* route : {&along, &overlap, &across, &across})
        assigner.addDemand(route->data(), route->data() + route->size());

    EXPECT_EQ(assigner.crowdedEdges(along.data(), along.data() + along.size()), 3u);
    EXPECT_EQ(assigner.crowdedEdges(overlap.data(), overlap.data() + overlap.size()), 3u);
    EXPECT_EQ(assigner.crowdedEdges(across.data(), across.data() + across.size()), 0u);
}

}  // namespace
