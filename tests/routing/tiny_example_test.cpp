// The bundled example through parsing, initialization and initial routing:
// every subnet is routed along connected edges between its end points, and
// the printed statistics and the running totals match a recount.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "run_tarvo.h"
#include "small_design.h"
#include "input/input_fixture.h"

namespace {

using namespace routing_test;

// Routes the tiny design in two ways: inside the test process through routeTiny, which hands back
// the live router and the lines printed by initial routing, and as a full program run through
// runTarvo, which yields a status and text. The in-process test rebuilds edge usages, per-net
// counts and totals from the subnets' segments alone, then compares them with the router's own
// fields and with the printed lines. The last test ties the report file to the program's output by
// comparing the two as text. The in-process steps depend on order: parseInput, then doInit, then
// doInitialRouting.
const std::string tinyAux = examplePath("tiny/tiny.aux");
const std::string tinyPl = examplePath("tiny/tiny.pl");

std::unique_ptr<Tarvo> routeTiny(std::vector<std::string>& printed) {
    EXPECT_TRUE(std::ifstream(tinyAux).good()) << tinyAux << " is missing";
    // The expectation above records the failure but does not leave the function, so a null router
    // goes back and the caller's ASSERT_TRUE ends the test.
    if (!std::ifstream(tinyAux).good()) return nullptr;
    std::vector<std::string> args = {"Tarvo", tinyAux, "-plSol", tinyPl};
    // The pointers refer to the characters of args, so args must be complete before this loop and
    // must not change afterwards.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    CoutCapture out;
    auto router = std::make_unique<Tarvo>(int(argv.size()), argv.data(), cpuTime());
    router->parseInput(tinyAux);
    router->doInit();
    // Parsing and initialization print too. Remembering the line count here lets printed start
    // with the first line of initial routing, which the check on printed[0] relies on.
    const size_t before = out.lines().size();
    router->doInitialRouting();
    const std::vector<std::string> all = out.lines();
    printed.assign(all.begin() + before, all.end());
    return router;
}


// With fewer than two tile layers the point's z is set to 0, so a pin on a higher layer still maps
// to a tile that exists.
IdType flatTile(const Tarvo& r, Point p) {
    if (r.tiles.size() < 2) p.z = 0;
    return r.xyzToTileId(p.x, p.y, p.z);
}

TEST(TinyExample, InitialRoutingRoutesEverySubnetAndCountsAgree) {
    std::vector<std::string> printed;
    auto router = routeTiny(printed);
    ASSERT_TRUE(router);
    const Tarvo& r = *router;
    ASSERT_FALSE(r.fullorder.empty());

    std::vector<uint32_t> usage(r.edges.size(), 0);
    uint64_t length = 0, vias = 0;
    for (IdType i = 0; i < r.nets.size(); ++i) {
        const Net& theNet = r.nets[i];
        // A set, because usage is counted per net: two subnets of one net over the same edge add 1
        // to that edge, not 2.
        std::set<IdType> used;
        for (IdType j = 0; j < theNet.subnets.size(); ++j) {
            const SubNet& snet = theNet.subnets[j];
            SCOPED_TRACE("subnet " + std::to_string(i) + "," + std::to_string(j));
            EXPECT_TRUE(snet.routed);
            EXPECT_TRUE(connects(r, snet.segments, flatTile(r, theNet.points[snet.one]),
                                 flatTile(r, theNet.points[snet.two])));
            used.insert(snet.segments.begin(), snet.segments.end());
        }
        uint32_t netWires = 0, netVias = 0;
        for (IdType e : used) {
            ++usage[e];
            ++(r.edgeTypes[e] == VIA ? netVias : netWires);
        }
        EXPECT_EQ(r.numSegments[i], netWires);
        EXPECT_EQ(r.numVias[i], netVias);
        // Nets with fewer than two points still have their own counters checked above, but stay
        // out of the totals.
        if (theNet.points.size() >= 2) {
            length += netWires;
            vias += netVias;
        }
    }

    uint32_t overflow = 0, overfull = 0;
    for (IdType e = 0; e < r.edges.size(); ++e) {
        EXPECT_EQ(r.edgeUsages[e], usage[e]) << "edge " << e;
        // An edge used by 5 nets with capacity 3 adds 2 to overflow and 1 to overfull; an edge
        // used exactly to capacity adds nothing.
        if (usage[e] > r.edgeCaps[e]) {
            overflow += usage[e] - r.edgeCaps[e];
            ++overfull;
        }
    }
    EXPECT_EQ(r.totalOverflow, overflow);
    EXPECT_EQ(r.overfullEdges, overfull);
    EXPECT_EQ(r.totalSegments, length);
    EXPECT_EQ(r.totalVias, vias);

    auto has = [&](const std::string& line) {
        return std::find(printed.begin(), printed.end(), line) != printed.end();
    };
    auto hasPrefix = [&](const std::string& prefix) {
        return std::any_of(printed.begin(), printed.end(), [&](const std::string& l) {
            return l.compare(0, prefix.size(), prefix) == 0;
        });
    };
    size_t multiPointNets = 0;
    for (const Net& theNet : r.nets) multiPointNets += theNet.points.size() >= 2;
    EXPECT_EQ(printed[0], "routing all " + std::to_string(r.fullorder.size()) + " subnets");
    EXPECT_TRUE(has("nets routed " + std::to_string(multiPointNets) + " (100%)"));
    EXPECT_TRUE(has("total length for routed nets " + std::to_string(length)));
    // The closing " (" ends the number, so an expected 1 does not match a printed 12.
    EXPECT_TRUE(hasPrefix("number of edges overfull is " + std::to_string(overfull) + " ("));
    EXPECT_TRUE(hasPrefix("total normalized overfill is " + std::to_string(overflow) + " (" +
                          std::to_string(overflow) + "), real is "));
    EXPECT_TRUE(has("Route shape statistics:"));
}

TEST(TinyExample, RunsThroughTheWholeProgram) {
    const TarvoRun run = runTarvo({tinyAux, "-plSol", tinyPl});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("***Initial routing***"));
    EXPECT_TRUE(run.hasLine("Route shape statistics:"));
    EXPECT_TRUE(run.out.find("final nets routed ") != std::string::npos);
}

// The overflow report written after the first routing carries the same
// die-unit total as the statistics printed right after it.
TEST(TinyExample, OverflowReportAfterInitialRoutingMatchesTheStatistics) {
    const inputtest::TempDir temp;
    const std::string& dir = temp.path();
    const TarvoRun run = runTarvo({tinyAux, "-plSol", tinyPl, "-writeCongestion"}, dir);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string reportPath = dir + "/cong_after_initial.dat";
    std::ifstream report(reportPath);
    ASSERT_TRUE(report.good()) << reportPath;
    std::string line, total;
    size_t edgeLines = 0;
    while (std::getline(report, line)) {
        if (line.compare(0, 2, "( ") == 0) ++edgeLines;
        // If the report held several such lines, the last one would count.
        if (line.compare(0, 18, "totalModOverflow: ") == 0) total = line.substr(18);
    }
    const std::vector<std::string> lines = run.lines();
    const auto routing = std::find(lines.begin(), lines.end(), "***Initial routing***");
    // The search starts at the initial routing heading, so statistics printed before it cannot
    // match. Without that heading the range is empty and the assertion below fails.
    const auto overfill = std::find_if(routing, lines.end(), [](const std::string& l) {
        return l.compare(0, 29, "total normalized overfill is ") == 0;
    });
    ASSERT_NE(overfill, lines.end());
    // Both sides stay text, so the two totals must agree in formatting as well as in value.
    EXPECT_EQ(overfill->substr(overfill->find("real is ") + 8), total);
    const auto overfull = std::find_if(routing, lines.end(), [](const std::string& l) {
        return l.compare(0, 28, "number of edges overfull is ") == 0;
    });
    ASSERT_NE(overfull, lines.end());
    // Takes the digits between the 28-character prefix and the next space: "number of edges
    // overfull is 12 (" gives "12".
    EXPECT_EQ(overfull->substr(28, overfull->find(' ', 28) - 28), std::to_string(edgeLines));
    // The report goes first, since rmdir removes only an empty directory.
    std::remove(reportPath.c_str());
    rmdir(dir.c_str());
}

}  // namespace
