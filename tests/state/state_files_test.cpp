// The state files in process: subnet routes and history costs written and
// read back, the folding of layered files into flattened grids, exact file
// text, and the placement solution file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "routing/small_design.h"
#include "input/input_fixture.h"

namespace {

using namespace routing_test;

std::string tempDir() { return inputtest::scratchDir(); }

// Returns the whole file as one string, so tests can compare exact text including line ends. A
// file that cannot be opened gives an empty string rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a reader opens it.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Two and a half dimensions, 5 x 4: net 0 has two subnets sharing edges and
// one route through both layers, net 1 overflows an edge of net 0, net 2 is
// a single-point net, net 3 climbs with vias.
std::unique_ptr<Tarvo> makeDesign25(bool routed) {
    // With `routed` false the same grid and nets come back without routes, ready to receive a
    // state file written from the routed twin. The file is matched to nets and subnets by
    // position, so both variants must add them in the same order.
    GridSetup setup;
    setup.xTiles = 5;
    setup.yTiles = 4;
    setup.numLayers = 2;
    setup.wireCap = 1;
    setup.twoPointFiveD = true;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    // The pairs index the point list: {0, 2} makes subnet 1 run from (0 0 0) to (3 2 0).
    addNet(r, {Point(0, 0, 0), Point(3, 0, 0), Point(3, 2, 0)}, {{0, 1}, {0, 2}});
    addNet(r, {Point(1, 0, 0), Point(2, 0, 0)}, {{0, 1}});
    addNet(r, {Point(2, 2, 0)}, {});
    addNet(r, {Point(4, 0, 0), Point(4, 3, 0)}, {{0, 1}});
    if (!routed) return router;
    layRoute(r, SubNetIdType(0, 0), {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)});
    // The first three edges are those of subnet 0, and a net takes a track once however many of
    // its subnets use the edge. Vertical wires lie on layer 1 here, so the route climbs at (3 0),
    // runs two edges up and comes back down at (3 2).
    layRoute(r, SubNetIdType(0, 1),
             {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0), Point(3, 0, 1),
              Point(3, 1, 1), Point(3, 2, 1), Point(3, 2, 0)});
    // Edge (1 0)-(2 0) now carries nets 0 and 1 on its single track: usage 2 against capacity 1
    // gives the design's total overflow of 1.
    layRoute(r, SubNetIdType(1, 0), {Point(1, 0, 0), Point(2, 0, 0)});
    layRoute(r, SubNetIdType(3, 0), {Point(4, 0, 0), Point(4, 0, 1), Point(4, 1, 1), Point(4, 2, 1),
                                     Point(4, 3, 1), Point(4, 3, 0)});
    return router;
}

// Two dimensions, 4 x 4, one track per edge: two nets cross one edge.
std::unique_ptr<Tarvo> makeDesign2D(bool routed) {
    GridSetup setup;
    setup.wireCap = 1;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    addNet(r, {Point(0, 1, 0), Point(3, 1, 0), Point(3, 3, 0)}, {{0, 1}, {1, 2}});
    addNet(r, {Point(1, 0, 0), Point(2, 2, 0)}, {{0, 1}});
    if (!routed) return router;
    // Net 0 takes edge (1 1)-(2 1) here and net 1 takes it again below, so two nets on one track
    // give an overflow of 1.
    layRoute(r, SubNetIdType(0, 0), {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0), Point(3, 1, 0)});
    layRoute(r, SubNetIdType(0, 1), {Point(3, 1, 0), Point(3, 2, 0), Point(3, 3, 0)});
    layRoute(r, SubNetIdType(1, 0), {Point(1, 0, 0), Point(1, 1, 0), Point(2, 1, 0), Point(2, 2, 0)});
    return router;
}

// Compares everything a read has to rebuild: totals, usage per edge, the subnets listed on each
// edge, and each net's own segments and gcells. Both routers must have the same grid and the same
// nets and subnets, because the loops take their bounds from `a` and index `b` with them.
void expectSameRouting(const Tarvo& a, const Tarvo& b) {
    EXPECT_EQ(a.totalOverflow, b.totalOverflow);
    EXPECT_EQ(a.overfullEdges, b.overfullEdges);
    EXPECT_EQ(a.totalSegments, b.totalSegments);
    EXPECT_EQ(a.totalVias, b.totalVias);
    EXPECT_EQ(a.numSegments, b.numSegments);
    EXPECT_EQ(a.numVias, b.numVias);
    EXPECT_EQ(a.edgeUsages, b.edgeUsages);
    // The routing is held from both sides, edges listing their subnets and subnets listing their
    // edges. Checking only one side would miss a reader that updates just that one.
    for (IdType e = 0; e < a.edges.size(); ++e) EXPECT_EQ(a.edges[e].subnets, b.edges[e].subnets);
    for (IdType i = 0; i < a.nets.size(); ++i) {
        SCOPED_TRACE("net " + std::to_string(i));
        const Net &na = a.nets[i], &nb = b.nets[i];
        for (IdType j = 0; j < na.subnets.size(); ++j) {
            EXPECT_EQ(na.subnets[j].segments, nb.subnets[j].segments);
            EXPECT_EQ(na.subnets[j].routed, nb.subnets[j].routed);
        }
        // With both end iterators given, std::equal also fails when the two ranges differ in
        // length, so a missing or an extra entry is caught.
        EXPECT_TRUE(std::equal(na.hashedSegments.begin(), na.hashedSegments.end(),
                               nb.hashedSegments.begin(), nb.hashedSegments.end()));
        EXPECT_TRUE(std::equal(na.gCells.begin(), na.gCells.end(), nb.gCells.begin(),
                               nb.gCells.end()));
    }
}

}  // namespace

TEST(SubNetState, WriteThenReadRestoresRoutesUsagesAndTotals) {
    const struct {
        const char* name;
        // Called with true for the design that is written and with false for the one that reads it
        // back.
        std::unique_ptr<Tarvo> (*make)(bool);
        unsigned overflow;
    } cases[] = {
        {"two and a half dimensions, with vias", makeDesign25, 1},
        {"two dimensions", makeDesign2D, 1},
    };
    const std::string dir = tempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = c.make(true);
        auto read = c.make(false);
        // Taken before the read, because reading a subnet state rescales the factor in place and
        // the check at the end needs the starting value.
        const double viaFactor = read->params.viaFactor;
        {
            // The inner scope limits the capture to the progress messages of the write and the
            // read.
            CoutCapture quiet;
            written->writeSubNetState(dir + "/subnets.txt");
            read->readSubNetState(dir + "/subnets.txt");
        }
        // Guards the comparison that follows: two routers that both lost the shared edge would
        // still agree with each other.
        EXPECT_EQ(written->totalOverflow, c.overflow);
        expectSameRouting(*written, *read);
        for (const Net& theNet : read->nets)
            for (const SubNet& snet : theNet.subnets) EXPECT_TRUE(snet.routed);
        // One routing, one wirelength: vias weigh as after the initial routing.
        EXPECT_DOUBLE_EQ(read->params.viaFactor, read->numLayers * 0.5 * viaFactor);
    }
}

// Rip-up and re-route may join a net's points by another tree than a fresh
// build: the file's routes then decide the ends of every subnet. Here the
// far point is joined first, over a route that ends beside another point,
// and two points of one gcell are joined without segments.
TEST(SubNetState, AnotherTreeThanTheFreshOneReadsBackWithItsEnds) {
    // Points 1 and 2 differ only in layer, so in this flat grid they fall into one gcell.
    const std::vector<Point> points = {Point(0, 1, 0), Point(1, 3, 0), Point(1, 3, 1),
                                       Point(3, 1, 0)};
    // Both trees join the same four points by different pairs. In `other` each pair after the
    // first puts a new point first and an already joined one second: 1 is joined to 3, then 2 to
    // 1.
    const std::vector<std::pair<CoordType, CoordType>> fresh = {{0, 1}, {1, 2}, {0, 3}},
                                                       other = {{3, 0}, {1, 3}, {2, 1}};
    GridSetup setup;
    auto written = makeRouter(setup);
    auto read = makeRouter(setup);
    addNet(*written, points, other);
    addNet(*read, points, fresh);
    layRoute(*written, SubNetIdType(0, 0),
             {Point(3, 1, 0), Point(2, 1, 0), Point(1, 1, 0), Point(0, 1, 0)});
    layRoute(*written, SubNetIdType(0, 1),
             {Point(3, 1, 0), Point(3, 2, 0), Point(3, 3, 0), Point(2, 3, 0), Point(1, 3, 0)});
    // This subnet has no segments to lay, so its flag is set by hand. The reader has to mark it
    // routed as well, or the comparison of the flags fails.
    written->nets[0].subnets[2].routed = 1;
    const std::string file = tempDir() + "/other_tree.txt";
    {
        CoutCapture quiet;
        written->writeSubNetState(file);
        read->readSubNetState(file);
    }
    expectSameRouting(*written, *read);
    // Equal segments alone do not prove the tree was restored. `read` was built with the fresh
    // pairs, so subnet 0 must change from (0, 1) to (3, 0), including the order of its ends.
    for (IdType j = 0; j < other.size(); ++j) {
        SCOPED_TRACE("subnet " + std::to_string(j));
        EXPECT_EQ(read->nets[0].subnets[j].one, other[j].first);
        EXPECT_EQ(read->nets[0].subnets[j].two, other[j].second);
    }
}

TEST(SubNetState, ExactTextWithViaAndEmptyNets) {
    GridSetup setup;
    setup.xTiles = 5;
    setup.yTiles = 5;
    setup.numLayers = 2;
    setup.twoPointFiveD = true;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    addNet(r, {Point(3, 4, 0), Point(4, 4, 1)}, {{0, 1}});
    addNet(r, {Point(1, 1, 0)}, {});
    addNet(r, {Point(0, 0, 0), Point(0, 3, 0)}, {{0, 1}});  // left unrouted
    layRoute(r, SubNetIdType(0, 0), {Point(3, 4, 0), Point(4, 4, 0), Point(4, 4, 1)});
    const std::string file = tempDir() + "/subnets.txt";
    CoutCapture out;
    r.writeSubNetState(file);
    EXPECT_EQ(out.text(), "writing " + file + " ...\n");
    // Read in order: 3 nets; net 0 has 1 subnet with 2 segments; net 1 has 0 subnets; net 2 has 1
    // subnet with 0 segments. A segment is named by its lower end, so (3 4 0)H joins (3 4 0) to (4
    // 4 0), and (4 4 0)v climbs to layer 1.
    EXPECT_EQ(readFile(file), "3\n1\n2\n(3 4 0)H\n(4 4 0)v\n0\n1\n0\n");
}

TEST(SubNetState, SinglePointNetsOnlyWriteZeroesAndReadNothing) {
    auto make = [] {
        auto router = makeRouter(GridSetup());
        addNet(*router, {Point(1, 1, 0)}, {});
        addNet(*router, {Point(2, 3, 0)}, {});
        return router;
    };
    const std::string file = tempDir() + "/subnets.txt";
    auto written = make(), read = make();
    CoutCapture quiet;
    written->writeSubNetState(file);
    EXPECT_EQ(readFile(file), "2\n0\n0\n");
    read->readSubNetState(file);
    EXPECT_EQ(read->totalSegments + read->totalVias, 0u);
    // Every edge must still have usage 0, so a net without subnets leaves no trace in the grid.
    EXPECT_EQ(std::count(read->edgeUsages.begin(), read->edgeUsages.end(), 0),
              std::ptrdiff_t(read->edges.size()));
}

// A layered file read into a flattened grid: planar wires go to the layer of
// their direction whatever z says, vias vanish in two dimensions and fold
// into one per gcell in two and a half, and a boundary crossed on two layers
// is one edge.
TEST(SubNetState, LayeredRoutesFoldIntoFlattenedGrids) {
    // In the last case four lines become three edges: both V lines land on the layer 1 edge (3
    // 3)-(3 4), and the vias at (3 4) and (3 3) stay separate because their gcells differ.
    const struct {
        const char* name;
        bool twoPointFiveD;
        std::string segments;
        std::vector<std::pair<Point, Point>> expected;
    } cases[] = {
        {"2D: z ignored, vias dropped", false, "(3 4 2)H\n(4 4 0)v\n(4 4 1)v\n",
         {{Point(3, 4, 0), Point(4, 4, 0)}}},
        {"2D: one boundary on two layers", false, "(3 4 0)H\n(3 4 2)H\n",
         {{Point(3, 4, 0), Point(4, 4, 0)}}},
        {"2.5D: vias of one gcell fold into one", true, "(3 4 2)H\n(4 4 0)v\n(4 4 1)v\n",
         {{Point(3, 4, 0), Point(4, 4, 0)}, {Point(4, 4, 0), Point(4, 4, 1)}}},
        {"2.5D: vertical wires move to layer 1", true,
         "(3 4 0)v\n(3 3 2)V\n(3 3 0)V\n(3 3 0)v\n",
         {{Point(3, 4, 0), Point(3, 4, 1)}, {Point(3, 3, 1), Point(3, 4, 1)},
          {Point(3, 3, 0), Point(3, 3, 1)}}},
    };
    const std::string file = tempDir() + "/subnets.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridSetup setup;
        setup.xTiles = setup.yTiles = 6;
        setup.numLayers = c.twoPointFiveD ? 2 : 1;
        setup.twoPointFiveD = c.twoPointFiveD;
        auto router = makeRouter(setup);
        Tarvo& r = *router;
        // The net's far point has to match the route, since a route that does not join its
        // subnet's ends is rejected. Only the last case expects three edges, and it alone ends at
        // (3 3).
        const Point end = c.expected.size() == 3 ? Point(3, 3, 0) : Point(4, 4, 0);
        addNet(r, {Point(3, 4, 0), end}, {{0, 1}});
        const size_t lines = std::count(c.segments.begin(), c.segments.end(), '\n');
        // The header gives one net, one subnet and the number of segment lines. That number counts
        // lines before folding, so it can exceed the number of edges stored.
        writeFile(file, "1\n1\n" + std::to_string(lines) + "\n" + c.segments);
        {
            CoutCapture quiet;
            r.readSubNetState(file);
        }
        std::vector<IdType> expected;
        for (const auto& ends : c.expected) expected.push_back(edgeBetween(r, ends.first, ends.second));
        // A subnet's segments are kept in ascending edge order after a read, whatever the order of
        // the lines in the file.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(r.nets[0].subnets[0].segments, expected);
        // Folded lines are counted once: the first case reads three lines but adds a single
        // segment and no via to the totals.
        EXPECT_EQ(r.totalSegments + r.totalVias, expected.size());
    }
}

// ---------------------------------------------------------------------------

TEST(HistoryCosts, OnlyChangedPlanarEdgesAreWrittenInEdgeOrder) {
    auto router = makeDesign25(false);
    Tarvo& r = *router;
    r.timeOffset = 1000.0;
    const IdType vertical = edgeBetween(r, Point(1, 2, 1), Point(1, 3, 1));
    const IdType horizontal = edgeBetween(r, Point(0, 0, 0), Point(1, 0, 0));
    const IdType defaults = edgeBetween(r, Point(2, 0, 0), Point(3, 0, 0));
    const IdType via = edgeBetween(r, Point(2, 2, 0), Point(2, 2, 1));
    r.edgeCosts[vertical] = {3.5f, 2.0f};
    r.edgeCosts[horizontal] = {1.0f, 3.0f};  // only the factor changed
    // An edge counts as changed by its values, not by having been assigned. These are the starting
    // history cost 1 and factor 2, so the edge stays out of the file and out of the count.
    r.edgeCosts[defaults] = {1.0f, 2.0f};
    r.edgeCosts[via] = {5.0f, 4.0f};  // vias never written
    const std::string file = tempDir() + "/history.txt";
    CoutCapture out;
    r.writeHistoryCostsChange(file);
    EXPECT_EQ(out.lines(), (std::vector<std::string>{"writing " + file + " ...",
                                                     "Increased factor or history costs on 2 edges."}));

    std::istringstream text(readFile(file));
    double curSecs = 0.0;
    unsigned count = 0;
    text >> curSecs >> count;
    EXPECT_GE(curSecs, 1000.0);  // this run's seconds plus the carried ones
    // cpuTime() is read after the write, so it bounds from above the seconds the writer could have
    // added to the offset.
    EXPECT_LT(curSecs, 1000.0 + cpuTime());
    EXPECT_EQ(count, 2u);
    std::vector<std::string> lines;
    std::string line;
    std::getline(text, line);  // the rest of the first line
    while (std::getline(text, line)) lines.push_back(line);
    // The expected lines put the horizontal edge first although the vertical one was set first.
    // That holds only while its edge id is the lower one, so the assumption is checked here.
    ASSERT_LT(horizontal, vertical);
    // Inside the brackets the history cost comes first and the factor second, so <3.5 2> is cost
    // 3.5 with factor 2.
    EXPECT_EQ(lines, (std::vector<std::string>{"(0 0 0)H<1 3>", "(1 2 1)V<3.5 2>"}));
}

TEST(HistoryCosts, WriteThenReadRestoresCostsAndCarriesTheTime) {
    auto written = makeDesign25(false);
    auto read = makeDesign25(false);
    written->timeOffset = 12.0;
    // Every third edge gets its own pair, for example cost 1.75 and factor 5 for edge 3. Quarters
    // and whole numbers survive the trip through decimal text, so exact comparison works. Vias are
    // left alone because the writer skips them.
    for (IdType e = 0; e < written->edges.size(); e += 3)
        if (written->edgeTypes[e] != VIA)
            written->edgeCosts[e] = {1.0f + 0.25f * float(e), 2.0f + float(e % 4)};
    const std::string file = tempDir() + "/history.txt";
    CoutCapture quiet;
    written->writeHistoryCostsChange(file);
    read->readHistoryCostsChange(file);
    // Runs over all edges, not just the changed ones, so it also shows that edges absent from the
    // file keep their starting costs.
    for (IdType e = 0; e < written->edges.size(); ++e) {
        EXPECT_EQ(read->edgeCosts[e].historyCost, written->edgeCosts[e].historyCost) << e;
        EXPECT_EQ(read->edgeCosts[e].factor, written->edgeCosts[e].factor) << e;
    }
    // Not an equality, because the writer adds its own CPU seconds to the 12 it carried.
    EXPECT_GE(read->timeOffset, 12.0);
}

TEST(HistoryCosts, ReadingSetsTheOffsetAndTheLastLineOfAnEdgeWins) {
    auto router = makeRouter(GridSetup());
    Tarvo& r = *router;
    const std::string file = tempDir() + "/history.txt";
    // Written from a layered grid: one position on layers 0 and 3.
    writeFile(file, "42.5 3\n(1 1 0)H<3 2>\n(1 1 3)H<5 4>\n(0 2 1)V<1 2.5>\n");
    CoutCapture out;
    r.readHistoryCostsChange(file);
    // The message gives the count from the file's first line, although two of the three lines fall
    // on one edge of this flat grid.
    EXPECT_EQ(out.lines(), std::vector<std::string>{"updating 3 edges"});
    EXPECT_EQ(r.timeOffset, 42.5);
    const IdType h = edgeBetween(r, Point(1, 1, 0), Point(2, 1, 0));
    const IdType v = edgeBetween(r, Point(0, 2, 0), Point(0, 3, 0));
    // Layer 3 is dropped rather than rejected, so (1 1 3)H hits the same edge as (1 1 0)H and its
    // <5 4> replaces <3 2>.
    EXPECT_EQ(r.edgeCosts[h].historyCost, 5.0f);
    EXPECT_EQ(r.edgeCosts[h].factor, 4.0f);
    EXPECT_EQ(r.edgeCosts[v].historyCost, 1.0f);
    EXPECT_EQ(r.edgeCosts[v].factor, 2.5f);

    // A count of 0 still carries the time into the next file.
    writeFile(file, "7 0\n");
    r.readHistoryCostsChange(file);
    // The offset is replaced, not added to: 7, not 49.5.
    EXPECT_EQ(r.timeOffset, 7.0);
    EXPECT_EQ(r.edgeCosts[h].factor, 4.0f);  // not listed: kept
}

TEST(HistoryCosts, MissingFileKeepsTheDefaults) {
    auto router = makeRouter(GridSetup());
    Tarvo& r = *router;
    r.timeOffset = 0.0;
    const std::string file = tempDir() + "/absent.txt";
    CoutCapture out;
    // A missing history file is only reported and the call returns, whereas a missing subnet state
    // file ends the program with status 1.
    r.readHistoryCostsChange(file);
    EXPECT_EQ(out.lines(), std::vector<std::string>{"Cannot open `" + file + "' for reading"});
    EXPECT_EQ(r.timeOffset, 0.0);
    for (const EdgeCost& c : r.edgeCosts) EXPECT_EQ(c.historyCost, 1.0f);
}

TEST(StateWriters, UnopenableFileIsReportedAndSkipped) {
    auto router = makeDesign2D(true);
    const std::string file = tempDir() + "/no/such/dir/out.txt";
    // The three writers share one signature, so a member pointer can select each in turn. Their
    // messages quote the file name differently, hence a full text per case.
    const struct {
        void (Tarvo::*write)(const std::string&);
        std::string message;
    } cases[] = {
        {&Tarvo::writeSubNetState, "Cannot open " + file + " for writing"},
        {&Tarvo::writeHistoryCostsChange, "Cannot open `" + file + "' for writing"},
        {&Tarvo::writePLSOLFile, "Cannot open '" + file + "' for writing"},
    };
    for (const auto& c : cases) {
        // A new capture for each writer keeps the earlier messages out of the comparison, so
        // exactly one line is expected each time.
        CoutCapture out;
        (router.get()->*c.write)(file);
        EXPECT_EQ(out.lines(), std::vector<std::string>{c.message});
    }
}

// ---------------------------------------------------------------------------

TEST(PlacementSolution, MovableNodesFirstThenFixedWithTheirMarks) {
    auto router = makeRouter(GridSetup());
    Tarvo& r = *router;
    auto addNode = [&r](const std::string& name, NodeType type, double x, double y) {
        Node node;
        node.name = name;
        node.type = type;
        node.orientation = 'S';  // always written as N
        // A node's written position is the lower left corner of its first shape, so that shape
        // must exist before its coordinates are set.
        node.shapes.resize(1);
        node.shapes[0].lowerLeftX = x;
        node.shapes[0].lowerLeftY = y;
        r.nodes.push_back(node);
    };
    // A fixed node is added first on purpose: in the file it must come after both movable ones,
    // while each group keeps the order in which its nodes were added.
    addNode("pad0", TERMINAL, 0, 0);
    addNode("a1", MOVEABLE, 100, 250);
    addNode("blockNI", TERMINAL_NI, 2000, 3000.5);
    // The name has 36 characters against a column of 30, so no padding is left and the x position
    // follows directly. The nine-digit x shows that positions are not shortened to a form like
    // 1.23457e+08.
    addNode("a_node_name_longer_than_thirty_chars", MOVEABLE, 123456789, 7);
    const std::string file = tempDir() + "/out.pl";
    CoutCapture out;
    r.writePLSOLFile(file);
    // Unlike the other two state writers, this one prints nothing when it succeeds.
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(readFile(file),
              "UCLA pl 1.0\n"
              "\n"
              "# Generated by Movra 1.2 and modified by Oska\n"
              "# Benchmark  :  Vemo 2011\n"
              "a1                            100            250             : N\n"
              // Long names push the line on; large positions are written whole.
              "a_node_name_longer_than_thirty_chars123456789      7               : N\n"
              "pad0                          0              0               : N /FIXED\n"
              "blockNI                       2000           3000.5          : N /FIXED_NI\n");
}
