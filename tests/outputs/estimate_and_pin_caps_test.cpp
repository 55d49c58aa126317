// The congestion estimate and the pin-capacity report of small in-process
// grids, compared whole: which edges each writes and how, what is printed,
// the layer assignment the estimate forces when routes are written too, and
// the pin-count consistency check.

#include <gtest/gtest.h>

#include <string>

#include "input/input_fixture.h"
#include "layers/layer_design.h"

using namespace layer_test;
using routing_test::addNet;
using routing_test::layRoute;

namespace {

// A 3 x 2 grid in two and a half dimensions (its vias are routing edges
// too) with one net routed east, up a via and north; edge 1 has no capacity.
std::unique_ptr<Tarvo> estimateDesign() {
    LayerSetup setup;
    setup.xTiles = 3;
    setup.yTiles = 2;
    setup.twoPointFiveD = true;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    r.edgeCaps[1] = 0;
    const IdType n = addNet(r, {Point(0, 0, 0), Point(1, 1, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 0, 0), Point(1, 0, 0), Point(1, 0, 1), Point(1, 1, 1)});
    finishDesign(r);
    return router;
}

const char* const estimateLines =
    "( 0 0 ) - ( 1 0 ) : < 1 8 >\n"
    "( 1 0 ) - ( 2 0 ) : < 0 0 >\n"
    "( 0 1 ) - ( 1 1 ) : < 0 8 >\n"
    "( 1 1 ) - ( 2 1 ) : < 0 8 >\n"
    "( 0 0 ) - ( 0 1 ) : < 0 8 >\n"
    "( 1 0 ) - ( 1 1 ) : < 1 8 >\n"
    "( 2 0 ) - ( 2 1 ) : < 0 8 >\n";

TEST(CongestionEstimate, PlanarEdgesInIdOrderWithUsageAndCapacity) {
    auto router = estimateDesign();
    inputtest::TempDir dir;
    const std::string file = dir.file("estimate");
    CoutCapture out;
    router->writeCongestionEst(file);
    EXPECT_EQ(inputtest::readText(file), estimateLines);
    EXPECT_EQ(out.text(), "\nOpening `" + file +
                              "' for writing...\ntotal edge normalized cap: 48\ntotal edges: 7\n");
    EXPECT_EQ(router->tiles.size(), 2u);  // no layer assignment without a route file
}

TEST(CongestionEstimate, RouteFileRequestedPutsTheRoutesOnLayers) {
    auto router = estimateDesign();
    router->params.layerAssign = false;  // as the estimate mode leaves it
    router->params.outputFile = "routes";
    inputtest::TempDir dir;
    CoutCapture out;
    router->writeCongestionEst(dir.file("estimate"));
    EXPECT_EQ(inputtest::readText(dir.file("estimate")), estimateLines);
    EXPECT_NE(out.text().find("total edges: 7\n"), std::string::npos);
    EXPECT_NE(out.text().find("\nassigning layers\n"), std::string::npos) << out.text();
    EXPECT_EQ(router->tiles.size(), 5u);
    expectBookkeepingExact(*router);
}

TEST(CongestionEstimate, UnopenableFileReportedAndTotalsStillPrinted) {
    auto router = estimateDesign();
    CoutCapture out;
    router->writeCongestionEst("/nonexistent-folder/estimate");
    EXPECT_EQ(out.text(),
              "\nwriteCongestionEst()\n\nCould not open `/nonexistent-folder/estimate' for writing.\n"
              "\nOpening `/nonexistent-folder/estimate' for writing...\n"
              "total edge normalized cap: 48\ntotal edges: 7\n");
}

// A 3 x 2 two-dimensional grid whose seven edges have distinct capacities,
// so each gcell's sum shows which edges it takes: horizontal 0-3 (row by
// row), vertical 4-6 (column by column).
std::unique_ptr<Tarvo> pinCapsDesign() {
    LayerSetup setup;
    setup.xTiles = 3;
    setup.yTiles = 2;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    const CapType caps[7] = {1, 2, 1, 8, 0, 32, 64};
    for (IdType e = 0; e < 7; ++e) r.edgeCaps[e] = caps[e];
    const std::vector<std::vector<Point>> netPoints = {
        {Point(0, 0, 0), Point(0, 1, 0)},
        {Point(0, 1, 0), Point(2, 1, 0)},
        {Point(1, 1, 0), Point(2, 0, 0), Point(2, 1, 0)},
        {Point(1, 0, 0)},  // one point: counted nowhere
    };
    for (const auto& points : netPoints) {
        addNet(r, points, {});
        if (points.size() > 1)
            for (const Point& p : points) ++r.tiles[0][p.y][p.x].numPoints;
    }
    return router;
}

TEST(PinCapacityReport, OneLinePerGcellRowByRowWithTheEdgesThatExist) {
    auto router = pinCapsDesign();
    inputtest::TempDir dir;
    const std::string file = dir.file("pincaps");
    CoutCapture out;
    router->writePinCapacities(file);
    EXPECT_EQ(inputtest::readText(file),
              "(0-0) 1 1\n"
              "(1-0) 0 35\n"
              "(2-0) 1 66\n"
              "(0-1) 2 1\n"
              "(1-1) 1 41\n"
              "(2-1) 2 72\n");
    EXPECT_EQ(out.text(), "Writing `" + file + "' ...\nDone writing to `" + file +
                              "' \nFound 1 gcells that are trivially unroutable\n(0-1)\n"
                              "Total Point count from nets: 7\nTotal points from tiles: 7\n"
                              "Total HPWL = 0\n");
}

TEST(PinCapacityReport, UnopenableFileReportedAndNothingElse) {
    auto router = pinCapsDesign();
    CoutCapture out;
    router->writePinCapacities("/nonexistent-folder/pincaps");
    EXPECT_EQ(out.text(), "Cannot open `/nonexistent-folder/pincaps' for writing\n");
}

TEST(PinCapacityReportDeathTest, PointCountsThatDisagreeStop) {
    auto router = pinCapsDesign();
    ++router->tiles[0][1][1].numPoints;
    inputtest::TempDir dir;
    EXPECT_DEATH(
        {
            CoutCapture quiet;
            router->writePinCapacities(dir.file("pincaps"));
        },
        "fromNets == fromTiles");
}

}  // namespace
