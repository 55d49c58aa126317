// The overflow report file: overfull wire edges with die-unit overflow.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "small_design.h"

namespace {

using namespace routing_test;

// A file that cannot be opened reads as an empty string, which matches none of the reports
// expected here.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The process id keeps test processes running at the same time from writing to each other's files.
std::string tempPath(const std::string& name) {
    return "/tmp/tarvo_routing_" + std::to_string(getpid()) + "_" + name;
}

// Two and a half dimensions on 3 x 2 gcells: layer 0 has width 1 and
// spacing 1, layer 1 width 3 and spacing 4.
std::unique_ptr<Tarvo> makeReportGrid() {
    GridSetup setup;
    setup.xTiles = 3;
    setup.yTiles = 2;
    setup.numLayers = 2;
    setup.twoPointFiveD = true;
    auto router = makeRouter(setup);
    router->minWidths = {1, 3};
    router->minSpacings = {1, 4};
    return router;
}

TEST(CongestionReport, ListsOverfullWireEdgesInDieUnits) {
    auto router = makeReportGrid();
    Tarvo& r = *router;
    // Edge 2 joins (0,1,0) and (1,1,0); edge 4 is the first vertical edge,
    // (0,0,1) to (0,1,1); edge 8 is a via.
    r.edgeCaps[2] = 3;
    // Each listed line gives tracks over capacity times width plus spacing of the edge's layer:
    // (5-3) * (1+1) = 4 here and (2-1) * (3+4) = 7 for edge 4, so the total is 11 and the maximum
    // 7.
    r.edgeUsages[2] = 5;
    r.edgeCaps[4] = 1;
    r.edgeUsages[4] = 2;
    r.edgeCaps[1] = 2;
    // Usage equal to capacity is not overflow, so edge 1 must stay out of the report.
    r.edgeUsages[1] = 2;
    r.edgeCaps[8] = 0;
    // The via is 4 over its capacity, yet it must appear neither in the list nor in the totals.
    r.edgeUsages[8] = 4;
    const std::string path = tempPath("report.dat");
    CoutCapture out;
    r.writeCongestion(path);
    EXPECT_EQ(out.text(), "\nOpening `" + path + "' for writing...\n");
    EXPECT_EQ(readFile(path),
              "( 0 1 0 ) - ( 1 1 0 ) : 4 = <5-3> * <1+1>\n"
              "( 0 0 1 ) - ( 0 1 1 ) : 7 = <2-1> * <3+4>\n"
              "\ntotalModOverflow: 11\nmaxModOverflow: 7\n");
    std::remove(path.c_str());
}

TEST(CongestionReport, WithoutOverflowHoldsOnlyTheTotals) {
    auto router = makeReportGrid();
    const std::string path = tempPath("empty.dat");
    {
        // The inner scope closes this stream, so the old text is on disk before the report is
        // written and the test shows that it gets replaced.
        std::ofstream stale(path);
        stale << "old contents\n";
    }
    CoutCapture out;
    router->writeCongestion(path);
    EXPECT_EQ(readFile(path), "\ntotalModOverflow: 0\nmaxModOverflow: 0\n");
    std::remove(path.c_str());
}

TEST(CongestionReport, UnopenableFileIsReportedAndTheRunGoesOn) {
    auto router = makeReportGrid();
    const std::string path = "/nonexistent-dir/report.dat";
    CoutCapture out;
    router->writeCongestion(path);
    // The opening message follows the failure message even though nothing can be written, and the
    // call has to return normally for this check to run.
    EXPECT_EQ(out.text(), "\nwriteCongestion()\n\nCould not open `" + path +
                              "' for writing.\n\nOpening `" + path + "' for writing...\n");
}

}  // namespace
