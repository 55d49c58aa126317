// Layer assignment on small in-process designs: the layer each move takes
// and its tie-breaks, the choice between the two walks, the via stacks at
// pins above layer 0, the exchange of the grids with exact bookkeeping, the
// skipped cases and what is printed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/layer_design.h"

using namespace layer_test;
using routing_test::addNet;
using routing_test::layRoute;

namespace {

// Runs the regular layer assignment and returns what it printed.
std::string assignLayers(Tarvo& r, bool force = false) {
    finishDesign(r);
    CoutCapture out;
    r.doLayerAssignment2(force);
    return out.text();
}

// The layered edges of a route along `cells`, whose consecutive entries are
// neighbours on the full grid (after assignment).
std::vector<IdType> layeredRoute(const Tarvo& r, const std::vector<Point>& cells) {
    std::vector<IdType> result;
    for (size_t i = 1; i < cells.size(); ++i)
        result.push_back(layeredEdge(r.tiles, cells[i - 1], cells[i]));
    return result;
}

std::vector<IdType> operator+(std::vector<IdType> a, const std::vector<IdType>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<IdType>& routeOf(const Tarvo& r, IdType net, IdType sub = 0) {
    return r.nets[net].subnets[sub].segments;
}

TEST(LayerAssignment, StraightRouteOnLowestHorizontalLayerWithStacksAtBothEnds) {
    auto router = makeRouter(LayerSetup());
    Tarvo& r = *router;
    const IdType n = addNet(r, {Point(0, 1, 0), Point(3, 1, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0), Point(3, 1, 0)});
    const std::string printed = assignLayers(r);

    // Layers 2 and 4 carry horizontal wires: the lower one needs fewer vias.
    const std::vector<IdType> expected =
        viaStack(r.tiles, 0, 1, 0, 2) +
        layeredRoute(r, {Point(0, 1, 2), Point(1, 1, 2), Point(2, 1, 2), Point(3, 1, 2)}) +
        viaStack(r.tiles, 3, 1, 0, 2);
    EXPECT_EQ(routeOf(r, n), sorted(expected));
    EXPECT_EQ(r.totalSegments, 3u);
    EXPECT_EQ(r.totalVias, 4u);
    EXPECT_EQ(r.tiles.size(), 5u);
    EXPECT_EQ(r.nonViaEdges, r.edges.size() - 4 * 16);  // 4 x 4 vias between each pair of layers
    expectBookkeepingExact(r);
    EXPECT_NE(printed.find("\nnumber of segments saved: 0\n"), std::string::npos) << printed;
}

// A vertical move then a horizontal one whose layer-2 edge has no room. From
// p1 the vertical move takes layer 1; from p2 the horizontal move goes to 4
// first and the vertical one follows on 3. Both walks need 10 edges: the
// backward one is kept.
TEST(LayerAssignment, EqualSizesKeepTheBackwardWalk) {
    auto router = makeRouter(LayerSetup());
    Tarvo& r = *router;
    const IdType blocked = layeredEdge(r.fulltiles, Point(0, 1, 2), Point(1, 1, 2));
    r.fulledgeCaps[blocked] = 0;
    const IdType n = addNet(r, {Point(0, 0, 0), Point(1, 1, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 0), Point(0, 1, 0), Point(1, 1, 0)});
    const std::string printed = assignLayers(r);

    const std::vector<IdType> backward =
        viaStack(r.tiles, 1, 1, 0, 4) + layeredRoute(r, {Point(1, 1, 4), Point(0, 1, 4)}) +
        viaStack(r.tiles, 0, 1, 3, 4) + layeredRoute(r, {Point(0, 1, 3), Point(0, 0, 3)}) +
        viaStack(r.tiles, 0, 0, 0, 3);
    EXPECT_EQ(routeOf(r, n), sorted(backward));
    EXPECT_NE(printed.find("\nnumber of segments saved: 0\n"), std::string::npos);
}

// The first subnet's horizontal edge lands on layer 3 (it arrives there from
// layer 4, one via away, where layer 1 is three away). The second subnet runs
// over that edge alone and keeps layer 3, although layer 1 has room and is
// nearer to its pins.
TEST(LayerAssignment, SecondSubnetFollowsTheFirstSubnetsLayer) {
    LayerSetup setup;
    setup.horizCaps = {0, 4, 0, 4, 0};
    setup.vertCaps = {0, 0, 0, 0, 4};
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    const IdType n = addNet(r, {Point(0, 0, 0), Point(0, 1, 0), Point(1, 1, 0), Point(1, 2, 0)},
                            {{0, 3}, {1, 2}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 0), Point(0, 1, 0), Point(1, 1, 0), Point(1, 2, 0)});
    layRoute(r, SubNetIdType(n, 1), {Point(0, 1, 0), Point(1, 1, 0)});
    assignLayers(r);

    const IdType onLayer3 = layeredEdge(r.tiles, Point(0, 1, 3), Point(1, 1, 3));
    EXPECT_TRUE(std::binary_search(routeOf(r, n, 0).begin(), routeOf(r, n, 0).end(), onLayer3));
    EXPECT_EQ(routeOf(r, n, 1), sorted(viaStack(r.tiles, 0, 1, 0, 3) + std::vector<IdType>{onLayer3} +
                                       viaStack(r.tiles, 1, 1, 0, 3)));
    EXPECT_EQ(r.edgeUsages[onLayer3], 1);
    expectBookkeepingExact(r);
}

// Nets before the last one each run over the same horizontal edge, whose
// layers 1, 3 and 5 have no capacity; each takes the layer its rule picks and
// so fills the layers in turn. The last net reaches that edge from layer 4
// (its vertical moves have only layer 4), one via from 3 and 5, three from 1.
TEST(LayerAssignment, FullLayersChooseLeastOverflowThenFewerViasThenLowerLayer) {
    struct Case {
        unsigned netsBefore;
        CoordType expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 3, "all overflow 1: 3 and 5 need one via, 3 is lower"},
        {1, 3, "layer 1 at overflow 2 (the first net took it), 3 and 5 at 1: 3 is lower"},
        {2, 5, "layers 1 and 3 at overflow 2: 5 has the least overflow"},
        {3, 3, "all at overflow 2 again: the fewest vias, then the lower layer"},
    };
    for (const Case& c : cases) {
        LayerSetup setup;
        setup.horizCaps = {0, 4, 0, 4, 0, 4};
        setup.vertCaps = {0, 0, 0, 0, 4, 0};
        auto router = makeRouter(setup);
        Tarvo& r = *router;
        for (CoordType z : {1, 3, 5}) r.fulledgeCaps[layeredEdge(r.fulltiles, Point(0, 1, z), Point(1, 1, z))] = 0;
        for (unsigned i = 0; i < c.netsBefore; ++i) {
            const IdType before = addNet(r, {Point(0, 1, 0), Point(1, 1, 0)}, {{0, 1}});
            layRoute(r, SubNetIdType(before, 0), {Point(0, 1, 0), Point(1, 1, 0)});
        }
        const IdType n = addNet(r, {Point(0, 0, 0), Point(1, 2, 0)}, {{0, 1}});
        layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 0), Point(0, 1, 0), Point(1, 1, 0), Point(1, 2, 0)});
        assignLayers(r);

        const IdType chosen = layeredEdge(r.tiles, Point(0, 1, c.expected), Point(1, 1, c.expected));
        EXPECT_TRUE(std::binary_search(routeOf(r, n).begin(), routeOf(r, n).end(), chosen)) << c.why;
        expectBookkeepingExact(r);
    }
}

TEST(LayerAssignment, PinsOnTwoLayersOfOneGcellGetTheStackBetweenThem) {
    auto router = makeRouter(LayerSetup());
    Tarvo& r = *router;
    const IdType n = addNet(r, {Point(1, 1, 2), Point(1, 1, 4)}, {{0, 1}});
    r.nets[n].subnets[0].routed = 1;
    const std::string printed = assignLayers(r);

    EXPECT_EQ(routeOf(r, n), viaStack(r.tiles, 1, 1, 0, 4));
    EXPECT_EQ(r.totalVias, 4u);
    EXPECT_NE(printed.find("\ncount = 1\n"), std::string::npos) << printed;
    expectBookkeepingExact(r);
}

// One horizontal move from a pin on layer `pin` to a pin on layer 0; the
// move can go only on layer `wire`. The stack at the pin's end reaches from
// the pin's layer to the wire's (and from 0 to the wire's at the other end).
TEST(LayerAssignment, StackAtAPinAboveLayerZeroEndsOnThePinLayer) {
    struct Case {
        CoordType pin, wire;
        CoordType stackFrom, stackTo;
        const char* why;
    };
    const Case cases[] = {
        {2, 4, 2, 4, "pin below the wire: the vias under the pin go"},
        {4, 2, 2, 4, "pin above the wire: the stack climbs from the wire to the pin"},
        {3, 3, 0, 3, "pin on the wire's layer: the stack stays"},
        {2, 0, 0, 2, "a wire on layer 0 still reaches the pin"},
    };
    for (const Case& c : cases) {
        LayerSetup setup;
        setup.horizCaps = {0, 0, 0, 0, 0};
        setup.horizCaps[c.wire] = 4;
        auto router = makeRouter(setup);
        Tarvo& r = *router;
        const IdType n = addNet(r, {Point(0, 0, c.pin), Point(1, 0, 0)}, {{0, 1}});
        layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 0), Point(1, 0, 0)});
        assignLayers(r);

        const std::vector<IdType> expected =
            viaStack(r.tiles, 0, 0, c.stackFrom, c.stackTo) +
            layeredRoute(r, {Point(0, 0, c.wire), Point(1, 0, c.wire)}) +
            viaStack(r.tiles, 1, 0, 0, c.wire);
        EXPECT_EQ(routeOf(r, n), sorted(expected)) << c.why;
        expectBookkeepingExact(r);
        expectSubnetsJoinPins(r);
    }
}

// In two and a half dimensions a pin on layer 1 starts its route on the
// vertical layer, and two pins of one gcell were joined by the routing grid's
// via; neither trips the walk, and both end on their pins' layers.
TEST(LayerAssignment, TwoAndAHalfDimensionalRoutesFromPinsOnLayerOne) {
    LayerSetup setup;
    setup.twoPointFiveD = true;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    const IdType n = addNet(r, {Point(0, 0, 1), Point(0, 2, 0), Point(0, 2, 1)}, {{0, 1}, {1, 2}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 1), Point(0, 1, 1), Point(0, 2, 1), Point(0, 2, 0)});
    layRoute(r, SubNetIdType(n, 1), {Point(0, 2, 0), Point(0, 2, 1)});
    assignLayers(r);

    // The vertical moves take layer 1, the pin's own layer.
    EXPECT_EQ(routeOf(r, n, 0), sorted(viaStack(r.tiles, 0, 0, 0, 1) +
                                       layeredRoute(r, {Point(0, 0, 1), Point(0, 1, 1), Point(0, 2, 1)}) +
                                       viaStack(r.tiles, 0, 2, 0, 1)));
    EXPECT_EQ(routeOf(r, n, 1), viaStack(r.tiles, 0, 2, 0, 1));
    expectBookkeepingExact(r);
    expectSubnetsJoinPins(r);
}

TEST(LayerAssignment, SkippedWhenOffOrThreeDimensional) {
    struct Case {
        bool layerAssign, threeD;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        auto router = makeRouter(LayerSetup());
        Tarvo& r = *router;
        r.params.layerAssign = c.layerAssign;
        const IdType n = addNet(r, {Point(0, 1, 0), Point(2, 1, 0)}, {{0, 1}});
        layRoute(r, SubNetIdType(n, 0), {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0)});
        r.params.threeD = c.threeD;  // after the route: the grid stays as built
        const std::vector<IdType> before = routeOf(r, n);
        const double viaFactor = r.params.viaFactor;
        const std::string printed = assignLayers(r);

        EXPECT_NE(printed.find("\n\nskipping layer assignment.\n"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("assigning layers"), std::string::npos);
        EXPECT_EQ(routeOf(r, n), before);
        EXPECT_EQ(r.tiles.size(), 1u);
        EXPECT_EQ(r.params.viaFactor, viaFactor);
    }
}

TEST(LayerAssignment, ForcedRunAssignsWithLayerAssignmentOff) {
    auto router = makeRouter(LayerSetup());
    Tarvo& r = *router;
    r.params.layerAssign = false;
    r.params.viaFactor = 1.5;
    const IdType n = addNet(r, {Point(0, 1, 0), Point(2, 1, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0)});
    const std::string printed = assignLayers(r, true);

    EXPECT_EQ(r.tiles.size(), 5u);
    EXPECT_DOUBLE_EQ(r.params.viaFactor, 1.5 * 2.0 / 5.0);
    // Statistics, then the progress count on one line, then the recount.
    const size_t assigning = printed.find("\n\nassigning layers\ntotal subnets: 1\n0\rupdating some counters\n");
    EXPECT_NE(assigning, std::string::npos) << printed;
    EXPECT_NE(printed.find("count = 0\nafter layer assignment\n", assigning), std::string::npos);
    expectBookkeepingExact(r);
}

}  // namespace
