// Initial routing: rip-up periods, the via rescaling of flattened grids, the
// switch to the weak cost function, and re-routing of listed nets.

#include <gtest/gtest.h>

#include "small_design.h"

namespace {

using namespace routing_test;

// Lists the nets by index and their subnets in order within each net. It reads the nets as they
// are now, so it has to run after the last addNet; nets added later would be missing from both
// orders.
void fillOrders(Tarvo& r) {
    r.fullorder.clear();
    r.fullnetorder.clear();
    for (IdType i = 0; i < r.nets.size(); ++i) {
        r.fullnetorder.push_back(i);
        for (IdType j = 0; j < r.nets[i].subnets.size(); ++j) r.fullorder.emplace_back(i, j);
    }
}

// Twenty 3 x 3 subnets and one 30 x 1 subnet: the average box area is 10.
std::unique_ptr<Tarvo> makeModulusDesign(double ratioCap) {
    GridSetup setup;
    setup.xTiles = 40;
    setup.yTiles = 40;
    auto router = makeRouter(setup);
    router->params.ratioCap = ratioCap;
    // The average is (20 * 9 + 30) / 21 = 10. Nets 0 to 19 are the squares and net 20 is the thin
    // one.
    for (int i = 0; i < 20; ++i) addNet(*router, {Point(0, 0, 0), Point(2, 2, 0)}, {{0, 1}});
    addNet(*router, {Point(0, 5, 0), Point(29, 5, 0)}, {{0, 1}});
    return router;
}

// The aggressive period is aspect ratio times box area over the average area: 30 * 30 / 10 = 90
// for the thin subnet, cut to 20 by the default cap. The expected norm period of 3 matches the
// area ratio 30 / 10 alone. The squares come to 9 / 10, and the period is never below 1.
TEST(Modulus, GrowsWithAreaAndAspectUpToTheCap) {
    const struct {
        const char* name;
        bool aggressive;
        double ratioCap;
        unsigned square, thin;
    } cases[] = {
        {"aggressive, default cap", true, 20.0, 1, 20},
        {"aggressive, cap 100", true, 100.0, 1, 90},
        {"norm, default cap", false, 20.0, 1, 3},
        // Periods beyond 7 bits stay at the largest one, never wrap to 0.
        {"aggressive, cap 128", true, 128.0, 1, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto router = makeModulusDesign(c.ratioCap);
        if (c.aggressive)
            router->calcModulusAggressive();
        else
            router->calcModulusNorm();
        EXPECT_EQ(router->nets[0].subnets[0].modulus, c.square);
        EXPECT_EQ(router->nets[20].subnets[0].modulus, c.thin);
        // Computing periods must not mark a subnet as routed.
        EXPECT_FALSE(router->nets[20].subnets[0].routed);
    }
}

TEST(Modulus, LongSubnetBeyondSevenBitsKeepsTheLargestPeriod) {
    GridSetup setup;
    setup.xTiles = 200;
    setup.yTiles = 4;
    // The ratio is about 980, so the caps leave 128 and 980. Kept to their low 7 bits these would
    // become 0 and 84, which is why the period has to be limited to 127 before it is stored.
    for (double cap : {128.0, 1000.0}) {
        auto router = makeRouter(setup);
        router->params.ratioCap = cap;
        // Box areas 1, 1, 1, 1 and 200: average 40.8, ratio 200 * 200 / 40.8.
        for (int i = 0; i < 4; ++i) addNet(*router, {Point(0, 0, 0), Point(0, 0, 1)}, {{0, 1}});
        addNet(*router, {Point(0, 1, 0), Point(199, 1, 0)}, {{0, 1}});
        router->calcModulusAggressive();
        EXPECT_EQ(router->nets[4].subnets[0].modulus, 127u) << "cap " << cap;
        EXPECT_EQ(router->nets[0].subnets[0].modulus, 1u);
    }
}

// Without nets there is no average box area to divide by, so both calculations have to cope with
// an empty design.
TEST(Modulus, DesignWithoutNetsIsLeftAlone) {
    GridSetup setup;
    auto router = makeRouter(setup);
    router->calcModulusAggressive();
    router->calcModulusNorm();
    EXPECT_TRUE(router->nets.empty());
}

// Nets of one subnet each, all laid on the edge from (0,0) to (1,0) of a
// 4 x 4 grid whose capacity there is `cap`; every subnet is routed already,
// so initial routing only reports and decides.
std::unique_ptr<Tarvo> makeLoadedEdge(CapType cap, unsigned netCount) {
    GridSetup setup;
    setup.wireCap = 10;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    r.edgeCaps[edgeBetween(r, Point(0, 0, 0), Point(1, 0, 0))] = cap;
    for (unsigned i = 0; i < netCount; ++i) {
        const IdType n = addNet(r, {Point(0, 0, 0), Point(1, 0, 0)}, {{0, 1}});
        layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 0), Point(1, 0, 0)});
    }
    // The orders are filled once all nets exist, since initial routing reports its subnet count
    // from them.
    fillOrders(r);
    return router;
}

bool hasLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    // Comparing from position 0 is valid for a line shorter than the prefix too; it just does not
    // match.
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

TEST(InitialRouting, SwitchesToWeakCostFunctionFromRatioFive) {
    const struct {
        const char* name;
        CapType cap;
        unsigned nets;
        bool switches;
        const char* message;
    } cases[] = {
        {"usage 5 on capacity 1", 1, 5, true,
         "Maximum overflow ratio is 5 switching to weaker cost function"},
        {"usage 9 on capacity 2", 2, 9, false, ""},
        {"usage 1 on capacity 0", 0, 1, true,
         "Maximum overflow ratio is inf switching to weaker cost function"},
        {"no overflow", 10, 3, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto router = makeLoadedEdge(c.cap, c.nets);
        CoutCapture out;
        router->doInitialRouting();
        const std::vector<std::string> lines = out.lines();
        EXPECT_EQ(router->params.weakCostFunction, c.switches);
        EXPECT_EQ(hasLineStartingWith(lines, "Maximum overflow ratio is "), c.switches);
        if (c.switches) {
            // The switch is decided after the statistics are printed, so its message is the last
            // line.
            EXPECT_EQ(lines.back(), c.message);
        }
        EXPECT_EQ(lines[0], "routing all " + std::to_string(c.nets) + " subnets");
        EXPECT_TRUE(hasLineStartingWith(lines, "Route shape statistics:"));
        EXPECT_EQ(iterations, 0u);
    }
}

// The expected costs follow from a via factor multiplied by half the layer count and a via price
// of twice the factor: 1 * 6 / 2 = 3 gives 6, and a single layer gives 0.5 and so 1, which shows
// that the half is not rounded away. Both grid modes expect the same cost for 6 layers.
TEST(InitialRouting, FlattenedGridPricesViasForHalfTheLayerStack) {
    const struct {
        bool twoPointFiveD;
        IdType layers;
        double viaCost;
    } cases[] = {{false, 6, 6.0}, {true, 6, 6.0}, {false, 1, 1.0}};
    for (const auto& c : cases) {
        GridSetup setup;
        setup.numLayers = c.layers;
        setup.twoPointFiveD = c.twoPointFiveD;
        auto router = makeRouter(setup);
        router->params.viaFactor = 1.0;
        CoutCapture out;
        router->doInitialRouting();
        // The cost object is built only after initial routing, because that call is what rescales
        // the via factor.
        EXPECT_DOUBLE_EQ(DLMCost(*router).viaCost(), c.viaCost) << c.layers << " layers";
    }
}

TEST(RouteNets, RoutesEveryListedSubnetInListOrder) {
    GridSetup setup;
    setup.xTiles = 6;
    setup.yTiles = 6;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    addNet(r, {Point(0, 0, 0), Point(3, 2, 0), Point(5, 5, 0)}, {{0, 1}, {1, 2}});
    addNet(r, {Point(1, 4, 0), Point(4, 4, 0)}, {{0, 1}});
    addNet(r, {Point(2, 0, 0), Point(2, 3, 0)}, {{0, 1}});
    fillOrders(r);
    CoutCapture out;
    // Net 2 comes before net 0 to show that the list decides the order, not the net index; net 1
    // is not listed and must stay unrouted.
    r.doRouteNets({2, 0});
    const std::vector<std::string> expected = {"rerouting 2,0", "rerouting 0,0", "rerouting 0,1"};
    EXPECT_EQ(out.lines(), expected);
    EXPECT_TRUE(r.nets[0].subnets[0].routed && r.nets[0].subnets[1].routed);
    EXPECT_TRUE(r.nets[2].subnets[0].routed);
    EXPECT_FALSE(r.nets[1].subnets[0].routed);
    EXPECT_EQ(r.numSegments[2], 3u);
    // The routes are as short as possible: (0,0) to (3,2) takes 3 + 2 edges and (3,2) to (5,5)
    // takes 2 + 3, together 10.
    EXPECT_EQ(r.numSegments[0], 10u);
}

TEST(RouteNetsDeathTest, RefusesARoutedNet) {
    GridSetup setup;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    addNet(r, {Point(0, 0, 0), Point(1, 0, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(0, 0), {Point(0, 0, 0), Point(1, 0, 0)});
    EXPECT_DEATH(r.doRouteNets({0}), "!snet.routed");
}

TEST(RouteNetsDeathTest, RefusesANetListedTwice) {
    GridSetup setup;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    addNet(r, {Point(0, 0, 0), Point(1, 0, 0)}, {{0, 1}});
    // The first mention routes the net, so the second finds its subnet already routed and stops at
    // the same check as a net routed beforehand.
    EXPECT_DEATH(r.doRouteNets({0, 0}), "!snet.routed");
}

}  // namespace
