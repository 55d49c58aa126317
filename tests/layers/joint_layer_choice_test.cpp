// The layers of a few subnets put among routes that keep theirs
// (assignLayersOf, the incremental call's layer assignment): each route's
// layers are chosen together. Checked against every layer sequence of short
// routes over loads drawn at random: the least overflow, then the fewest
// layered edges, and a route that is whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "layers/layer_design.h"
#include "route/layer_assignment.h"

using namespace layer_test;
using routing_test::addNet;
using routing_test::layRoute;

namespace {

std::vector<IdType> operator+(std::vector<IdType> a, const std::vector<IdType>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three horizontal layers (2, 4, 6), two tracks each.
LayerSetup threeHorizontalLayers() {
    LayerSetup s;
    s.xTiles = 9;
    s.yTiles = 2;
    s.horizCaps = {0, 0, 2, 0, 2, 0, 2};
    s.vertCaps = {0, 2, 0, 2, 0, 2, 0};
    return s;
}

struct RouteCost {
    unsigned overflow = 0, edges = 0;
    bool operator==(const RouteCost& o) const { return overflow == o.overflow && edges == o.edges; }
    bool operator<(const RouteCost& o) const {
        return overflow != o.overflow ? overflow < o.overflow : edges < o.edges;
    }
};

// The best of every sequence of horizontal layers for the moves along row 0
// from x = 0 to x = moves: a move on a full edge overflows, and the via
// stacks run from layer 0 up to the first move, between consecutive moves,
// and down to layer 0 after the last.
RouteCost bestBySearch(const Tarvo& r, const std::vector<CapType>& usage, unsigned moves) {
    const CoordType horizontal[3] = {2, 4, 6};
    RouteCost best{~0u, ~0u};
    unsigned sequences = 1;
    for (unsigned k = 0; k < moves; ++k) sequences *= 3;
    for (unsigned code = 0; code < sequences; ++code) {
        RouteCost cost;
        CoordType layer = 0;
        unsigned rest = code;
        for (unsigned k = 0; k < moves; ++k) {
            const CoordType z = horizontal[rest % 3];
            rest /= 3;
            const IdType e = layeredEdge(r.fulltiles, Point(k, 0, z), Point(k + 1, 0, z));
            cost.overflow += usage[e] >= r.fulledgeCaps[e];
            cost.edges += 1 + unsigned(std::abs(int(z) - int(layer)));
            layer = z;
        }
        cost.edges += layer;
        best = std::min(best, cost);
    }
    return best;
}

// The net's edges and gcells move to the layered grid, as in the
// incremental call: its planar routes stay in its subnets to be assigned.
void startLayeredBookkeeping(Tarvo& r, IdType n) {
    finishDesign(r);
    r.nets[n].hashedSegments.clear();
    r.nets[n].gCells.clear();
}

RouteCost costOf(const Tarvo& r, const std::vector<IdType>& route, const std::vector<CapType>& usage) {
    RouteCost cost;
    for (IdType e : route) {
        ++cost.edges;
        if (r.fulledgeTypes[e] != VIA) cost.overflow += usage[e] >= r.fulledgeCaps[e];
    }
    return cost;
}

}  // namespace

TEST(JointLayerChoice, RandomLoadsGetTheLeastOverflowThenTheFewestEdges) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        auto router = makeRouter(threeHorizontalLayers());
        Tarvo& r = *router;
        const unsigned moves = 2 + trial % 7;
        const IdType n = addNet(r, {Point(0, 0, 0), Point(CoordType(moves), 0, 0)}, {{0, 1}});
        std::vector<Point> cells;
        for (unsigned x = 0; x <= moves; ++x) cells.emplace_back(CoordType(x), 0, 0);
        layRoute(r, SubNetIdType(n, 0), cells);
        // Every layered edge empty, half full or full, as other routes left it.
        std::vector<CapType> usage(r.fulledges.size(), 0);
        for (IdType e = 0; e < usage.size(); ++e)
            if (r.fulledgeTypes[e] != VIA) usage[e] = CapType(random() % 3);
        const std::vector<CapType> before = usage;
        startLayeredBookkeeping(r, n);

        assignLayersOf(r, {SubNetIdType(n, 0)}, usage);

        const std::vector<IdType>& route = r.nets[n].subnets[0].segments;
        EXPECT_EQ(costOf(r, route, before), bestBySearch(r, before, moves)) << "trial " << trial;
        // One wire per move and stacks that join them: a path from the
        // first gcell's layer 0 to the last one's.
        unsigned wires = 0;
        std::vector<unsigned> degree(r.fulltiles.size() * r.xyTiles, 0);
        for (IdType e : route) {
            wires += r.fulledgeTypes[e] != VIA;
            ++degree[r.fulledges[e].tile1];
            ++degree[r.fulledges[e].tile2];
        }
        EXPECT_EQ(wires, moves);
        const unsigned ends = unsigned(std::count(degree.begin(), degree.end(), 1u));
        EXPECT_EQ(ends, 2u);
        EXPECT_EQ(degree[0], 1u);
        EXPECT_EQ(degree[moves], 1u);
        // The route's edges are counted in the usage handed back.
        for (IdType e : route) EXPECT_EQ(usage[e], before[e] + 1);
    }
}

TEST(JointLayerChoice, EdgesTheNetHoldsAreTakenOnTheirLayer) {
    auto router = makeRouter(threeHorizontalLayers());
    Tarvo& r = *router;
    // Two subnets of one net along row 0: the first holds its middle stretch
    // on layer 6 already; the second, over the same gcell sides, keeps to it
    // instead of taking a second track on the emptier layer 2.
    const IdType n = addNet(r, {Point(0, 0, 0), Point(3, 0, 0), Point(1, 0, 0)}, {{0, 1}, {2, 1}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)});
    layRoute(r, SubNetIdType(n, 1), {Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)});
    startLayeredBookkeeping(r, n);
    std::vector<CapType> usage(r.fulledges.size(), 0);
    const std::vector<IdType> onSix =
        viaStack(r.fulltiles, 0, 0, 0, 6) +
        std::vector<IdType>{layeredEdge(r.fulltiles, Point(0, 0, 6), Point(1, 0, 6)),
                            layeredEdge(r.fulltiles, Point(1, 0, 6), Point(2, 0, 6)),
                            layeredEdge(r.fulltiles, Point(2, 0, 6), Point(3, 0, 6))} +
        viaStack(r.fulltiles, 3, 0, 0, 6);
    r.nets[n].subnets[0].segments = sorted(onSix);
    commitLayeredRoute(r, SubNetIdType(n, 0), usage, false);

    assignLayersOf(r, {SubNetIdType(n, 1)}, usage);

    const std::vector<IdType>& second = r.nets[n].subnets[1].segments;
    for (CoordType x = 1; x < 3; ++x) {
        EXPECT_TRUE(std::binary_search(second.begin(), second.end(),
                                       layeredEdge(r.fulltiles, Point(x, 0, 6), Point(x + 1, 0, 6))));
        EXPECT_FALSE(std::binary_search(second.begin(), second.end(),
                                        layeredEdge(r.fulltiles, Point(x, 0, 2), Point(x + 1, 0, 2))));
    }
    // Each gcell side the net crosses holds one of its tracks.
    for (CoordType x = 0; x < 3; ++x)
        for (CoordType z : {2, 4, 6})
            EXPECT_EQ(usage[layeredEdge(r.fulltiles, Point(x, 0, z), Point(x + 1, 0, z))], z == 6 ? 1 : 0);
}
