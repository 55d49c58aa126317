// Congestion metrics worked out by hand: the shares of the most congested
// edges rounded up (at least one edge), ties at the cut, and on a layered
// grid the layers of each gcell side summed with sides of no capacity left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/congestion_metrics.h"
#include "routing/small_design.h"

namespace {

using namespace routing_test;

struct MetricsCase {
    const char* what;
    std::vector<double> ratios;
    double ace[4], rc, peak;
    uint64_t over100;
};

// `count` copies of `value` appended to `ratios`.
std::vector<double> operator+(std::vector<double> ratios, std::pair<size_t, double> run) {
    ratios.insert(ratios.end(), run.first, run.second);
    return ratios;
}

const std::vector<double> none;

TEST(CongestionMetrics, AveragesOfTheMostCongestedShares) {
    const MetricsCase cases[] = {
        // 200 edges: the shares are 1, 2, 4 and 10 edges. The third edge at
        // 1.0 falls outside the 2% share; which one does not matter.
        {"200 edges, tie at the 2% cut",
         none + std::pair(1, 3.0) + std::pair(1, 2.0) + std::pair(3, 1.0) + std::pair(5, 0.5) +
             std::pair(190, 0.25),
         {300, 250, 175, 105},
         207.5,
         300,
         2},
        // 201 edges: 1.005, 2.01, 4.02 and 10.05 edges round up to 2, 3, 5, 11.
        {"201 edges, shares rounded up",
         none + std::pair(1, 2.2) + std::pair(1, 2.0) + std::pair(1, 1.8) + std::pair(1, 1.6) +
             std::pair(1, 1.4) + std::pair(1, 1.2) + std::pair(1, 1.0) + std::pair(1, 0.8) +
             std::pair(1, 0.6) + std::pair(1, 0.4) + std::pair(1, 0.2) + std::pair(190, 0.0),
         {210, 200, 180, 120},
         177.5,
         220,
         6},
        // Fewer edges than any share: each share is the one most congested edge.
        {"3 edges", none + std::pair(1, 0.5) + std::pair(1, 1.5) + std::pair(1, 1.0),
         {150, 150, 150, 150}, 150, 150, 1},
        {"all tied", none + std::pair(40, 1.0), {100, 100, 100, 100}, 100, 100, 0},
        {"no edge with capacity", none, {0, 0, 0, 0}, 0, 0, 0},
    };
    std::mt19937 shuffler(7);
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> ratios = c.ratios;
        std::shuffle(ratios.begin(), ratios.end(), shuffler);
        const CongestionMetrics m = summarizeCongestion(ratios);
        EXPECT_EQ(m.edges, c.ratios.size());
        for (int i = 0; i < CongestionMetrics::aceCount; ++i) EXPECT_NEAR(m.ace[i], c.ace[i], 1e-9);
        EXPECT_NEAR(m.rc, c.rc, 1e-9);
        EXPECT_NEAR(m.peak, c.peak, 1e-9);
        EXPECT_EQ(m.edgesOver100, c.over100);
    }
}

// A 3 x 2 grid with two layers that both carry both directions, 2 tracks
// on every wire edge, empty but for three gcell sides.
TEST(CongestionMetrics, LayersOfAGcellSideAreSummedAndSidesWithoutCapacityLeftOut) {
    GridSetup setup;
    setup.xTiles = 3;
    setup.yTiles = 2;
    setup.numLayers = 2;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    r.routingGrid.exchange(r.fullGrid);  // the layered grid, as after layer assignment
    for (IdType e = 0; e < r.edges.size(); ++e)
        if (r.edgeTypes[e] != VIA) r.edgeCaps[e] = 2;
    r.edgeUsages.assign(r.edges.size(), 0);
    const auto load = [&](IdType edge, CapType usage, CapType capacity) {
        ASSERT_NE(edge, noId);
        r.edgeUsages[edge] = usage;
        r.edgeCaps[edge] = capacity;
    };
    // East of (0,0): 3 + 1 over 2 + 2 is full, although layer 0 is overfull.
    load(r.tiles[0][0][0].incX, 3, 2);
    load(r.tiles[1][0][0].incX, 1, 2);
    // East of (1,0): no capacity on either layer; left out although used.
    load(r.tiles[0][0][1].incX, 0, 0);
    load(r.tiles[1][0][1].incX, 1, 0);
    // North of (2,0): 4 + 2 over 2 + 1.
    load(r.tiles[0][0][2].incY, 4, 2);
    load(r.tiles[1][0][2].incY, 2, 1);

    const CongestionMetrics m = r.congestionMetrics();
    // Sides: 2 x 2 in x and 3 x 1 in y, one without capacity.
    EXPECT_EQ(m.edges, 6u);
    for (double ace : m.ace) EXPECT_DOUBLE_EQ(ace, 200.0);  // every share is one side
    EXPECT_DOUBLE_EQ(m.rc, 200.0);
    EXPECT_DOUBLE_EQ(m.peak, 200.0);
    EXPECT_EQ(m.edgesOver100, 1u);
}

}  // namespace
