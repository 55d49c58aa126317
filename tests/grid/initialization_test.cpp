#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "grid_setup.h"
#include "run_tarvo.h"

namespace {

// 3 x 3 gcells of 100 units, 3 layers; one blockage. Nets: a three-point
// net, a net inside gcell (0,0), a net with both pins on node b, a
// two-point net.
std::unique_ptr<Tarvo> smallDesign(GridMode mode) {
    auto r = makeRouter(3, 3, 3, 100, 100, mode);
    r->vertCaps = {0, 20, 0};
    r->horizCaps = {0, 0, 20};
    addCell(*r, "a", 50, 50);
    addCell(*r, "b", 250, 50);
    addCell(*r, "c", 250, 250);
    addCell(*r, "d", 60, 60);
    addBlockingNode(*r, {rect(100, 150, 20, 20)}, {2});
    addNet(*r, {"a", "b", "c"});
    addNet(*r, {"a", "d"});
    addNet(*r, {"b", "b"});
    addNet(*r, {"a", "c"});
    return r;
}

std::string runInit(Tarvo& r) {
    testing::internal::CaptureStdout();
    r.doInit();
    return testing::internal::GetCapturedStdout();
}

// The lines from "Total HPWL" on.
std::string reportTail(const std::string& out) {
    const size_t at = out.find("Total HPWL");
    return at == std::string::npos ? std::string() : out.substr(at);
}

TEST(Initialization, CountsNetsAndLaysDownWorkingOrders) {
    auto r = smallDesign(GridMode::TwoD);
    const std::string out = runInit(*r);
    EXPECT_EQ(reportTail(out),
              "Total HPWL              : 820\n"
              "Routable nets           : 2\n"
              "Single-point nets       : 2\n"
              "Total number of nets    : 4\n"
              "\n"
              "Routable nets           : 2\n"
              "  # of routable subnets : 3\n"
              "\n"
              "Finished initializing.\n");
    EXPECT_EQ(r->routableNets, 2u);
    const std::vector<SubNetIdType> order = {SubNetIdType(0, 0), SubNetIdType(0, 1),
                                             SubNetIdType(3, 0)};
    EXPECT_EQ(r->fullorder, order);
    EXPECT_EQ(r->fullnetorder, (std::vector<IdType>{0, 1, 2, 3}));
    // Node b carries two pins of net 2 and lists it once.
    const std::vector<std::vector<IdType>> byNode = {{0, 1, 3}, {0, 2}, {0, 3}, {1}, {}};
    EXPECT_EQ(r->nodeIdToNetIdx, byNode);
    // Two dimensions keep the full grid for layer assignment.
    EXPECT_FALSE(r->fulledges.empty());
    EXPECT_EQ(r->edgeUsages, std::vector<CapType>(r->edges.size(), 0));
}

TEST(Initialization, PrintsItsStepsInOrder) {
    auto r = smallDesign(GridMode::TwoD);
    const std::string out = runInit(*r);
    const char* steps[] = {"building 'real' grid (not routing)\n",
                           "building real grid (not the routing grid)...\n",
                           "putting in routing blockages on the real grid...\n",
                           "Total number of blockages     : 1\n",
                           "building routing grid\n",
                           "adding routing edges...\n",
                           "fixing and normalizing routing capacities...\n",
                           "Total normalized edge capacity: ",
                           "modified a total of 1 edges\n",
                           "Total HPWL"};
    size_t at = 0;
    for (const char* step : steps) {
        const size_t found = out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << out;
        at = found;
    }
}

// In three dimensions the full grid becomes the routing grid; the pin
// blockage sees the points the nets placed, so capacities come after nets.
TEST(Initialization, ThreeDimensionsRouteOnTheFullGrid) {
    auto r = smallDesign(GridMode::ThreeD);
    r->params.pinBlockageFactor = 1.0;
    runInit(*r);
    EXPECT_TRUE(r->fulledges.empty());
    EXPECT_TRUE(r->fulltiles.empty());
    EXPECT_TRUE(r->fulledgeCaps.empty());
    EXPECT_EQ(r->tiles.size(), 3u);
    // The grids are exchanged whole: the full grid is now the empty one.
    EXPECT_EQ(r->nonViaFullEdges, 0u);
    // Layer 1 vertical, layer 2 horizontal: 6 + 6 planar edges, 2 x 9 vias.
    EXPECT_EQ(r->nonViaEdges, 12u);
    EXPECT_EQ(r->edges.size(), 30u);
    EXPECT_EQ(r->edgeCaps.size(), 30u);
    EXPECT_EQ(r->edgeUsages, std::vector<CapType>(30, 0));
    // Gcell (0,0) holds four pins on layer 0 (a three times, d once): the
    // layer-1 edge above it loses 4 of its 10 tracks.
    EXPECT_EQ(r->edgeCaps[r->tiles[1][0][0].incY], 6u);
    EXPECT_EQ(r->edgeCaps[r->tiles[1][1][1].incY], 10u);
}

TEST(InitializationDeathTest, BufferElevationIsRefused) {
    auto r = smallDesign(GridMode::TwoD);
    r->params.elevateBuffers = true;
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            r->doInit();
        },
        testing::ExitedWithCode(1), "-ElevateBuffers is not supported");
}

TEST(InitializationEndToEnd, DebugCapModeStopsAfterTheInitializationReport) {
    REQUIRE_REAL_DESIGNS();
    const std::string dir = std::string(TARVO_BENCHMARKS) + "/serv/";
    const TarvoRun run =
        runTarvo({dir + "serv.aux", "-plSol", dir + "serv.solution.pl", "-debugCapMode"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const char* expected[] = {
        "building real grid (not the routing grid)...",
        // Five power stripes of 16 x 1960 units inside one gcell column,
        // over all 7 rows, on layer 6: case 2, one edge per horizontal line.
        "Case 0 (fully contained within one gcell): 0",
        "Case 1 (spans within one y-span of gcell): 0",
        "Case 2 (spans within one x-span of gcell): 5",
        "Case 3 (spans multiple gcells): 0",
        "number of edges touched (total): 35 (35) -- non-unique: 35",
        "Total number of blockages     : 5",
        "  Total number of rectangular : 5",
        "  Total number of non-rect    : 0",
        // 30 inner edges keep 284 of 300 units: trunc(180 * 284 / 300) / 10
        // = 17 tracks instead of 18; layers 2, 4 (37), 6 (18) vertical and
        // 3, 5 (30) horizontal give 92 * 60 - 30 + 60 * 63 tracks.
        "number of fulledges H = 0: 0",
        "number of fulledges V = 0: 0",
        "number of intermediates  : 30",
        "Total normalized edge capacity: 9270",
        "modified a total of 30 edges",
        "Total number of nets    : 1444",
        "Finished initializing.",
        "***Tarvo Initialized***",
    };
    for (const char* line : expected) EXPECT_TRUE(run.hasLine(line)) << line << "\n" << run.out;
    EXPECT_NE(run.err.find("indexStartEdge to indexStopEdge: 0 --> 7\n"), std::string::npos)
        << run.err;
    const std::vector<std::string> lines = run.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "***Tarvo Initialized***");
}

TEST(InitializationEndToEnd, BufferElevationStopsBeforeAnyGrid) {
    const std::string dir = examplePath("tiny/");
    for (const char* option : {"-ElevateBuffers", "-elevateBuffers"}) {
        const TarvoRun run =
            runTarvo({dir + "tiny.aux", "-plSol", dir + "tiny.pl", option});
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_TRUE(run.hasLine("Error: option -ElevateBuffers is not supported: such a run "
                                "would have no routing grid."))
            << run.out;
        EXPECT_EQ(run.out.find("building 'real' grid"), std::string::npos) << option;
    }
}

}  // namespace
