// The full and the short statistics report on small hand-routed designs.

#include <gtest/gtest.h>

#include "small_design.h"

namespace {

using namespace routing_test;

// If s is shorter than the prefix, compare sees unequal lengths and the result is false, without
// an exception.
bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The report lines up to (not including) the memory and time lines, which
// vary from run to run.
std::vector<std::string> stableLines(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& l : lines) {
        // Searches anywhere in the line because the final report puts "final " in front. Stopping
        // here also drops the CPU time line that follows; without a memory line the whole input is
        // returned.
        if (l.find("VM usage: ") != std::string::npos) break;
        result.push_back(l);
    }
    return result;
}

TEST(Statistics, SingleLayerCountsTwoDViasAtCorners) {
    // The precision belongs to std::cout itself and outlives a test, and CoutCapture swaps only
    // the buffer. A full report changes it, so it is set here to keep the result independent of
    // test order.
    std::cout.precision(6);
    GridSetup setup;  // 4 x 4, one layer
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    addNet(r, {Point(0, 0, 0), Point(2, 2, 0)}, {{0, 1}});
    // Two edges along x and two along y give length 4, and the single turn at (2, 0) gives the one
    // 2d via.
    layRoute(r, SubNetIdType(0, 0),
             {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(2, 1, 0), Point(2, 2, 0)});

    CoutCapture out;
    r.printStatistics(true, false);
    const std::vector<std::string> lines = out.lines();
    const std::vector<std::string> expected = {
        "nets routed 1 (100%)",
        "total length for routed nets 4",
        "total number of 2d vias 1",
        "number of edges overfull is 0 (0%)",
        "max normalized overfill is 0, real is 0",
        "total normalized overfill is 0 (0), real is 0",
        "avg overfill is 0",
    };
    EXPECT_EQ(stableLines(lines), expected);
    // The two extra lines are memory and time. This must be an ASSERT because the checks below
    // index into the lines.
    ASSERT_EQ(lines.size(), expected.size() + 2);
    EXPECT_TRUE(startsWith(lines[7], "VM usage: "));
    EXPECT_TRUE(startsWith(lines[8], "CPU time: "));
    EXPECT_NE(lines[8].find(" seconds, "), std::string::npos);
}

// A two-layer benchmark routed on the two-dimensional grid, capacity 1,
// wire width 2 and spacing 3: net 0 and net 1 share one edge; net 2 has an
// unrouted subnet; net 3 has a single point.
std::unique_ptr<Tarvo> makeOverflowDesign() {
    // The 4 x 4 flat grid has 2 * 4 * 3 = 24 wire edges, so one overfull edge is 1 / 24, or
    // 4.1667%. One wire too many has a real overfill of 2 + 3 = 5, its width plus spacing.
    GridSetup setup;
    setup.numLayers = 2;
    setup.wireCap = 1;
    setup.minWidth = 2;
    setup.minSpacing = 3;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    addNet(r, {Point(0, 0, 0), Point(2, 0, 0)}, {{0, 1}});
    addNet(r, {Point(1, 0, 1), Point(2, 0, 1)}, {{0, 1}});
    // Only the first subnet gets a route below, so this net counts as routable but not as routed.
    addNet(r, {Point(0, 3, 0), Point(1, 3, 0), Point(3, 3, 0)}, {{0, 1}, {1, 2}});
    // Without subnets the net does not raise routableNets, which leaves three routable nets and
    // makes two routed ones 66.6667%.
    addNet(r, {Point(3, 1, 0)}, {});
    layRoute(r, SubNetIdType(0, 0), {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)});
    // The net's points are on layer 1, but the route is laid on layer 0, the only layer of the
    // flat grid.
    layRoute(r, SubNetIdType(1, 0), {Point(1, 0, 0), Point(2, 0, 0)});
    layRoute(r, SubNetIdType(2, 0), {Point(0, 3, 0), Point(1, 3, 0)});
    // The reports add this to the remaining overflow of 1, which gives "with inevitable 4".
    r.inevitableOverflow = 3;
    return router;
}

TEST(Statistics, FinalReportPrefixesEveryLineButHPWL) {
    std::cout.precision(6);
    auto router = makeOverflowDesign();
    CoutCapture out;
    router->printStatistics(true, true);
    const std::vector<std::string> lines = out.lines();
    // The length is 2 + 1 = 3, because the one edge laid for the partly routed net 2 is left out.
    // The first line still has six digits, while later ones such as 4.1667% have five, since the
    // report lowers the precision after its first line.
    const std::vector<std::string> expected = {
        "final nets routed 2 (66.6667%)",
        "final total length for routed nets 3",
        "final total number of vias 0",
        "final total wirelength 3",
        "total HPWL is 0",
        "final number of edges overfull is 1 (4.1667%)",
        "final max normalized overfill is 1, real is 5",
        "final total normalized overfill is 1 (1), real is 5 ( with inevitable 4 )",
        "final avg overfill is 0.041667",
    };
    EXPECT_EQ(stableLines(lines), expected);
    ASSERT_EQ(lines.size(), expected.size() + 2);
    EXPECT_TRUE(startsWith(lines[9], "final VM usage: "));
    EXPECT_TRUE(startsWith(lines[10], "final CPU time: "));
}

TEST(Statistics, FirstFullReportSetsFiveSignificantDigits) {
    std::cout.precision(6);
    auto router = makeOverflowDesign();
    CoutCapture out;
    router->printStatistics(true, false);
    // Both reports go into the same capture, so the second one shows what precision the first left
    // behind.
    router->printStatistics(true, false);
    const std::vector<std::string> lines = out.lines();
    EXPECT_EQ(lines.front(), "nets routed 2 (66.6667%)");
    // The search starts after the first line, and only the second report can print the ratio with
    // five digits.
    EXPECT_NE(std::find(lines.begin() + 1, lines.end(), "nets routed 2 (66.667%)"), lines.end());
    EXPECT_EQ(std::cout.precision(), 5);
}

TEST(Statistics, ShortReportUsesRunningTotals) {
    auto router = makeOverflowDesign();
    // Short reports come after the first full report, which left 5 digits.
    std::cout.precision(5);
    CoutCapture out;
    router->printStatisticsLight();
    const std::vector<std::string> lines = out.lines();
    // The unrouted net's routed subnet counts here, and the flat grid shows
    // no via lines although the benchmark has two layers.
    const std::vector<std::string> expected = {
        "total length for routed nets 4",
        "number of edges overfull is 1 (4%)",
        "total overfill is 1 ( with inevitable 4 )",
        "max overfill is 1",
        "avg overfill is 0.041667",
    };
    EXPECT_EQ(stableLines(lines), expected);
    ASSERT_EQ(lines.size(), expected.size() + 2);
    // Index 5 is the memory line, at which stableLines stopped, so the time line comes at index 6.
    EXPECT_TRUE(startsWith(lines[6], "CPU time: "));
}

TEST(Statistics, ShortReportOnLayeredGridShowsVias) {
    GridSetup setup;
    setup.numLayers = 2;
    // This gives the grid real via edges between its two layers, which the route below needs to
    // change layer.
    setup.twoPointFiveD = true;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    r.params.viaFactor = 3.0;
    addNet(r, {Point(0, 0, 0), Point(1, 1, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(0, 0),
             {Point(0, 0, 0), Point(1, 0, 0), Point(1, 0, 1), Point(1, 1, 1), Point(1, 1, 0)});
    CoutCapture out;
    r.printStatisticsLight();
    const std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "total length for routed nets 2");
    EXPECT_EQ(lines[1], "total number of vias 2");
    // Two wire edges plus two vias at factor 3 make 2 + 2 * 3 = 8.
    EXPECT_EQ(lines[2], "total wirelength 8");
    // One net on edges of the default capacity 2 cannot overfill them.
    EXPECT_EQ(lines[3], "number of edges overfull is 0 (0%)");
    EXPECT_EQ(lines[5], "max overfill is 0");
}

}  // namespace
