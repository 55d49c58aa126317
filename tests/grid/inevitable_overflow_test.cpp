#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "grid_setup.h"
#include "run_tarvo.h"

namespace {

// A flattened routing grid of w x h gcells with every wire edge at `cap`
// tracks and no usage.
std::unique_ptr<Tarvo> makeDesign(IdType w, IdType h, CapType cap,
                                  GridMode mode = GridMode::TwoD) {
    auto r = makeRouter(w, h, 2, 10, 10, mode);
    testing::internal::CaptureStdout();
    r->buildGrid(true);
    testing::internal::GetCapturedStdout();
    for (IdType e = 0; e < r->edges.size(); ++e)
        if (r->edgeTypes[e] != VIA) r->edgeCaps[e] = cap;
    r->edgeUsages.assign(r->edges.size(), 0);
    r->edgeCosts.assign(r->edges.size(), EdgeCost());
    return r;
}

IdType vertLayer(const Tarvo& r) { return r.params.twoPointFiveD ? 1 : 0; }

// The wire edge between gcell (x, y) and its neighbour (x + dx, y + dy).
IdType edgeTo(const Tarvo& r, IdType x, IdType y, int dx, int dy) {
    if (dx < 0) return r.tiles[0][y][x - 1].incX;
    if (dx > 0) return r.tiles[0][y][x].incX;
    if (dy < 0) return r.tiles[vertLayer(r)][y - 1][x].incY;
    return r.tiles[vertLayer(r)][y][x].incY;
}

// What capacity normalization does to an edge left without tracks.
void unlink(Tarvo& r, IdType x, IdType y, bool horizontal) {
    IdType& link = horizontal ? r.tiles[0][y][x].incX : r.tiles[vertLayer(r)][y][x].incY;
    r.edgeCaps[link] = 0;
    link = noId;
}

// A net with the given points and one subnet between the first two.
IdType addNetAt(Tarvo& r, const std::vector<Point>& points) {
    Net theNet;
    theNet.name = "n" + std::to_string(r.nets.size());
    theNet.points = points;
    if (points.size() > 1) {
        SubNet snet;
        snet.one = 0;
        snet.two = 1;
        theNet.subnets.push_back(snet);
    }
    r.nets.push_back(theNet);
    r.numSegments.push_back(0);
    r.numVias.push_back(0);
    return IdType(r.nets.size() - 1);
}

// `count` single-point nets in gcell (x, y).
void addPoints(Tarvo& r, CoordType x, CoordType y, unsigned count) {
    for (unsigned i = 0; i < count; ++i) addNetAt(r, {Point(x, y, 0)});
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

std::vector<std::string> calc(Tarvo& r) {
    testing::internal::CaptureStdout();
    r.calcInevitable();
    return lines(testing::internal::GetCapturedStdout());
}

std::string edgeLine(IdType e, unsigned oldCap, unsigned newCap) {
    return "Edge " + std::to_string(e) + " actual cap " + std::to_string(oldCap) +
           " inevitable cap " + std::to_string(newCap);
}

// The lines and state expected when each listed edge rose by one track and
// every other edge kept its capacity.
void expectRaised(const Tarvo& r, const std::vector<CapType>& capsBefore,
                  const std::vector<std::string>& out,
                  const std::vector<std::string>& overageLines, std::vector<IdType> raised) {
    std::sort(raised.begin(), raised.end());
    std::vector<std::string> expected = overageLines;
    std::vector<std::pair<IdType, CapType>> saved;
    std::vector<CapType> capsAfter = capsBefore;
    for (IdType e : raised) {
        expected.push_back(edgeLine(e, capsBefore[e], capsBefore[e] + 1));
        saved.emplace_back(e, capsBefore[e]);
        ++capsAfter[e];
    }
    expected.push_back("Inevitable overflow is " + std::to_string(raised.size()));
    EXPECT_EQ(out, expected);
    EXPECT_EQ(r.edgeCaps, capsAfter);
    EXPECT_EQ(r.inevitableSavedCaps, saved);
    EXPECT_EQ(r.inevitableOverflow, raised.size());
}

TEST(InevitableOverflow, OverfullGCellRaisesEveryIncidentEdgeByWholeTracks) {
    struct Case {
        const char* name;
        GridMode mode;
        CoordType x, y;
        CapType cap;
        unsigned points;
        unsigned overage;  // 0: nothing is raised
    };
    // A 3 x 3 grid; every share is at most one track, so each incident edge
    // rises by exactly 1 (ceil(0.25) = 1: four edges make an overflow of 4).
    const Case cases[] = {
        {"centre, 5 points on 4 x 1 tracks", GridMode::TwoD, 1, 1, 1, 5, 1},
        {"centre, 9 points on 4 x 2 tracks", GridMode::TwoD, 1, 1, 2, 9, 1},
        {"corner, 3 points on 2 x 1 tracks", GridMode::TwoD, 0, 0, 1, 3, 1},
        {"vias are not incident edges", GridMode::TwoPointFiveD, 1, 1, 1, 5, 1},
        {"points equal to tracks", GridMode::TwoD, 1, 1, 1, 4, 0},
        {"points below tracks", GridMode::TwoPointFiveD, 0, 0, 2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = makeDesign(3, 3, c.cap, c.mode);
        // The layer of a point does not matter, nor whether it is a net's only one.
        addPoints(*r, c.x, c.y, c.points - 2);
        addNetAt(*r, {Point(c.x, c.y, 0), Point(c.x, c.y, 1)});
        const std::vector<CapType> capsBefore = r->edgeCaps;
        const std::vector<std::string> out = calc(*r);
        std::vector<IdType> raised;
        std::vector<std::string> overage;
        if (c.overage > 0) {
            overage.push_back("point overage for gCell (" + std::to_string(c.x) + " " +
                              std::to_string(c.y) + ") is " + std::to_string(c.overage));
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : steps) {
                const int nx = c.x + d[0], ny = c.y + d[1];
                if (nx >= 0 && ny >= 0 && nx < 3 && ny < 3)
                    raised.push_back(edgeTo(*r, c.x, c.y, d[0], d[1]));
            }
        }
        expectRaised(*r, capsBefore, out, overage, raised);
    }
}

TEST(InevitableOverflow, NeighbourPassesOnDemandItCannotCarryOneStepOnly) {
    // A = (0, 1) keeps two edges of 1 track (its upward one is unlinked), so
    // its excess lands on the edges to G = (1, 1) and to (0, 0). G's demand
    // is its points plus what reaches it; its supply is its other three
    // edges of 1 track. (2, 1) holds 3 points on its 3 tracks: it would pass
    // on demand only if propagation went a second step.
    struct Case {
        unsigned aPoints, gPoints;
        bool gPassesOn;
    };
    const Case cases[] = {
        {3, 4, true},   // 4.5 > 3: 0.5 to each of G's other edges
        {3, 3, true},   // 3.5 > 3
        {3, 2, false},  // 2.5 < 3
        {4, 2, false},  // 2 + 1 = 3, not above
        {4, 3, true},   // 4 > 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << c.aPoints << " points, G " << c.gPoints);
        auto r = makeDesign(3, 3, 1);
        unlink(*r, 0, 1, false);
        addPoints(*r, 0, 1, c.aPoints);
        addPoints(*r, 1, 1, c.gPoints);
        addPoints(*r, 2, 1, 3);
        const std::vector<CapType> capsBefore = r->edgeCaps;
        const std::vector<std::string> out = calc(*r);
        std::vector<IdType> raised = {edgeTo(*r, 0, 1, 1, 0), edgeTo(*r, 0, 1, 0, -1)};
        if (c.gPassesOn)
            for (IdType e : {edgeTo(*r, 1, 1, 1, 0), edgeTo(*r, 1, 1, 0, 1), edgeTo(*r, 1, 1, 0, -1)})
                raised.push_back(e);
        expectRaised(*r, capsBefore, out,
                     {"point overage for gCell (0 1) is " + std::to_string(c.aPoints - 2)},
                     raised);
    }
}

TEST(InevitableOverflow, GCellReachedFromTwoSidesPassesOnItsDemandOnce) {
    // G = (1, 0) between two overfull gcells gets 0.5 from each side; with
    // 1 point its demand is 2 against the 1 track upwards, so that edge takes
    // 1 more (2, had G been counted once per edge reaching it).
    auto r = makeDesign(3, 2, 1);
    addPoints(*r, 0, 0, 3);
    addPoints(*r, 1, 0, 1);
    addPoints(*r, 2, 0, 3);
    const std::vector<CapType> capsBefore = r->edgeCaps;
    const std::vector<std::string> out = calc(*r);
    expectRaised(*r, capsBefore, out,
                 {"point overage for gCell (0 0) is 1", "point overage for gCell (2 0) is 1"},
                 {edgeTo(*r, 0, 0, 1, 0), edgeTo(*r, 0, 0, 0, 1), edgeTo(*r, 2, 0, -1, 0),
                  edgeTo(*r, 2, 0, 0, 1), edgeTo(*r, 1, 0, 0, 1)});
}

TEST(InevitableOverflow, OverfullGCellWithoutAnyEdgeIsReportedAndSkipped) {
    struct Case {
        const char* name;
        IdType w, h;
        bool unlinkCorner;
    };
    const Case cases[] = {
        {"single gcell, no edges at all", 1, 1, false},
        {"corner whose edges were all unlinked", 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = makeDesign(c.w, c.h, 1);
        if (c.unlinkCorner) {
            unlink(*r, 0, 0, true);
            unlink(*r, 0, 0, false);
        }
        addPoints(*r, 0, 0, 2);
        const std::vector<CapType> capsBefore = r->edgeCaps;
        EXPECT_EQ(calc(*r), (std::vector<std::string>{
                                "point overage for gCell (0 0) is 2 with no incident edge, skipped",
                                "Inevitable overflow is 0"}));
        EXPECT_EQ(r->edgeCaps, capsBefore);
        EXPECT_TRUE(r->inevitableSavedCaps.empty());
    }
}

TEST(InevitableOverflow, RaiseStopsAtTheLargestCapacityAndCountsOnlyWhatWasAdded) {
    // One edge of 65530 tracks and 65540 points beside it: a raise of 10
    // would wrap the 16-bit capacity.
    auto r = makeDesign(2, 1, 65530);
    for (unsigned first = 0; first < 65540; first += 1000) {
        std::vector<Point> points;
        for (unsigned z = 0; z < 1000 && first + z < 65540; ++z) points.push_back(Point(0, 0, z));
        addNetAt(*r, points);
    }
    EXPECT_EQ(calc(*r), (std::vector<std::string>{"point overage for gCell (0 0) is 10",
                                                  edgeLine(0, 65530, 65535),
                                                  "Inevitable overflow is 5"}));
    EXPECT_EQ(r->edgeCaps[0], 65535);
    r->restoreInevitable();
    EXPECT_EQ(r->edgeCaps[0], 65530);
}

// Overflow totals recounted from the edges.
std::pair<uint32_t, uint32_t> recount(const Tarvo& r) {
    uint32_t overflow = 0, overfull = 0;
    for (IdType e = 0; e < r.edges.size(); ++e)
        if (r.edgeUsages[e] > r.edgeCaps[e]) {
            overflow += r.edgeUsages[e] - r.edgeCaps[e];
            ++overfull;
        }
    return {overflow, overfull};
}

TEST(InevitableOverflow, RestorePutsCapacitiesBackAndCorrectsTheTotals) {
    struct Case {
        unsigned nets;  // routed over an edge raised from 2 to 3
        uint32_t overflowBefore, overfullBefore, overflowAfter, overfullAfter;
    };
    const Case cases[] = {
        {4, 1, 1, 2, 1},  // stays overfull, one more track over
        {3, 0, 0, 1, 1},  // becomes overfull
        {2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nets << " nets");
        auto r = makeDesign(3, 3, 2);
        addPoints(*r, 1, 1, 9);
        calc(*r);
        ASSERT_EQ(r->inevitableOverflow, 4u);
        const IdType e = edgeTo(*r, 1, 1, 1, 0);
        ASSERT_EQ(r->edgeCaps[e], 3);
        for (unsigned n = 0; n < c.nets; ++n)
            r->addSegment(SubNetIdType(addNetAt(*r, {Point(1, 1, 0), Point(2, 1, 0)}), 0), e);
        EXPECT_EQ(r->totalOverflow, c.overflowBefore);
        EXPECT_EQ(r->overfullEdges, c.overfullBefore);

        // A second restore finds the saved capacities in place.
        for (int call = 1; call <= 2; ++call) {
            SCOPED_TRACE(testing::Message() << "restore " << call);
            r->restoreInevitable();
            EXPECT_EQ(r->totalOverflow, c.overflowAfter);
            EXPECT_EQ(r->overfullEdges, c.overfullAfter);
            EXPECT_EQ(recount(*r), std::make_pair(c.overflowAfter, c.overfullAfter));
            EXPECT_EQ(r->inevitableOverflow, 0u);
            for (IdType edge = 0; edge < r->edges.size(); ++edge)
                EXPECT_EQ(r->edgeCaps[edge], 2) << "edge " << edge;
        }
    }
}

TEST(InevitableOverflow, RealDesignReportsItBeforeRouting) {
    REQUIRE_REAL_DESIGNS();
    const std::string design = std::string(TARVO_BENCHMARKS) + "/serv/serv";
    const TarvoRun run = runTarvo({design + ".aux", "-plSol", design + ".solution.pl",
                                   "-initialRouteOnly", "-inevitable"},
                                  testing::TempDir());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> out = run.lines();
    const auto calculating = std::find(out.begin(), out.end(), "calculating inevitable caps");
    ASSERT_NE(calculating, out.end());
    const auto reported = std::find_if(calculating, out.end(), [](const std::string& l) {
        return l.rfind("Inevitable overflow is ", 0) == 0;
    });
    ASSERT_NE(reported, out.end());
    const auto routing = std::find_if(out.begin(), out.end(), [](const std::string& l) {
        return l.rfind("routing all ", 0) == 0;
    });
    EXPECT_LT(reported, routing);
}

}  // namespace
