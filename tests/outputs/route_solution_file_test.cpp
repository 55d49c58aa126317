// The route solution file of small in-process designs, compared whole in
// both forms: runs of edges merged into segments (via stacks too), gcell
// centres in die units, layers from 1, the nets left out, "!" after each
// net; and a planar run on layer 0 reported and still written.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "input/input_fixture.h"
#include "layers/layer_design.h"

using namespace layer_test;
using routing_test::addNet;
using routing_test::layRoute;

namespace {

class CerrCapture {
public:
    CerrCapture() : old(std::cerr.rdbuf(buffer.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old); }
    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf* old;
};

// Gcells of 10 x 20 die units from (100, 200); five layers, horizontal
// wires on 2 and 4, vertical on 1 and 3 (0-based). Nets, in order: a
// straight route, an unrouted net, two pins of one gcell on layers 2 and 4,
// a single-point net and an L-shaped route; all put on layers.
std::unique_ptr<Tarvo> smallLayeredDesign(bool labyrinth) {
    auto router = makeRouter(LayerSetup());
    Tarvo& r = *router;
    r.params.labyrinth = labyrinth;
    r.minX = 100;
    r.minY = 200;
    r.tileHeight = 20;
    const IdType a = addNet(r, {Point(0, 1, 0), Point(3, 1, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(a, 0), {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0), Point(3, 1, 0)});
    const IdType b = addNet(r, {Point(0, 0, 0), Point(0, 1, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(b, 0), {Point(0, 0, 0), Point(0, 1, 0)});
    const IdType c = addNet(r, {Point(1, 1, 2), Point(1, 1, 4)}, {{0, 1}});
    r.nets[c].subnets[0].routed = 1;
    addNet(r, {Point(3, 3, 0)}, {});
    const IdType e = addNet(r, {Point(0, 0, 0), Point(2, 2, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(e, 0), {Point(0, 0, 0), Point(0, 1, 0), Point(0, 2, 0), Point(1, 2, 0), Point(2, 2, 0)});
    finishDesign(r);
    CoutCapture quiet;
    r.doLayerAssignment2(false);
    r.nets[b].subnets[0].routed = 0;  // as if rip-up had left it so
    return router;
}

// Writes the routes to a fresh file; returns its text and what was printed.
std::string writeRoutes(Tarvo& r, std::string& printed) {
    inputtest::TempDir dir;
    const std::string file = dir.file("routes");
    CoutCapture out;
    r.writeRoutesAll(file);
    printed = out.text();
    EXPECT_EQ(printed, "number of nets: " + std::to_string(r.nets.size()) + "\n\nWriting `" + file +
                           "' ... done\n");
    return inputtest::readText(file);
}

TEST(RouteSolutionFile, LayeredFormWhole) {
    auto router = smallLayeredDesign(false);
    std::string printed;
    const std::string text = writeRoutes(*router, printed);
    EXPECT_EQ(text,
              "n0 0 3\n"
              "(105,230,3)-(135,230,3)\n"
              "(105,230,1)-(105,230,3)\n"
              "(135,230,1)-(135,230,3)\n"
              "!\n"
              "n4 4 5\n"
              "(105,250,3)-(125,250,3)\n"
              "(105,210,2)-(105,250,2)\n"
              "(105,210,1)-(105,210,2)\n"
              "(125,250,1)-(125,250,3)\n"
              "(105,250,2)-(105,250,3)\n"
              "!\n");
}

TEST(RouteSolutionFile, LabyrinthFormWhole) {
    auto router = smallLayeredDesign(true);
    std::string printed;
    const std::string text = writeRoutes(*router, printed);
    EXPECT_EQ(text,
              "n0 0 3\n"
              "(105,230)-(135,230)\n"
              "(105,230)-(105,230)\n"
              "(135,230)-(135,230)\n"
              "!\n"
              "n3 3 1\n"
              "(135,270)-(135,270)\n"
              "!\n"
              "n4 4 5\n"
              "(105,250)-(125,250)\n"
              "(105,210)-(105,250)\n"
              "(105,210)-(105,210)\n"
              "(125,250)-(125,250)\n"
              "(105,250)-(105,250)\n"
              "!\n");
}

// Without layer assignment a flattened route lies on layer 0. Where the
// design's layer 0 has no tracks in a run's direction the run is reported,
// and the net is written as it is; a run along layer 0's tracks is an
// ordinary wire.
TEST(RouteSolutionFile, PlanarRunOnLayerZeroReportedAndWritten) {
    LayerSetup setup;
    setup.horizCaps = {4, 0, 4, 0, 4};
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    const IdType n = addNet(r, {Point(0, 1, 0), Point(2, 2, 0)}, {{0, 1}});
    layRoute(r, SubNetIdType(n, 0), {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0), Point(2, 2, 0)});
    finishDesign(r);
    std::string printed, text;
    CerrCapture err;
    text = writeRoutes(r, printed);
    EXPECT_EQ(text, "n0 0 2\n(5,15,1)-(25,15,1)\n(25,15,1)-(25,25,1)\n!\n");
    EXPECT_EQ(err.text(), "net n0 (index 0) has a planar segment on layer 0: 2,1,0 --> 2,2,0\n");
}

// A flattened staircase of twelve one-gcell runs: the first ten are
// reported one by one, the rest only in the count.
TEST(RouteSolutionFile, ManyRunsOnLayerZeroReportedFirstTenThenCounted) {
    LayerSetup setup;
    setup.xTiles = setup.yTiles = 7;
    auto router = makeRouter(setup);
    Tarvo& r = *router;
    std::vector<Point> stairs = {Point(0, 0, 0)};
    for (CoordType k = 1; k <= 6; ++k) {
        stairs.emplace_back(k, k - 1, 0);
        stairs.emplace_back(k, k, 0);
    }
    const IdType n = addNet(r, {stairs.front(), stairs.back()}, {{0, 1}});
    layRoute(r, SubNetIdType(n, 0), stairs);
    finishDesign(r);
    std::string printed;
    CerrCapture err;
    const std::string text = writeRoutes(r, printed);
    EXPECT_EQ(text.substr(0, 8), "n0 0 12\n");
    const std::string reports = err.text();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 11);
    EXPECT_NE(reports.find("\n12 planar segments on layer 0 in all, the first 10 shown\n"),
              std::string::npos)
        << reports;
}

TEST(RouteSolutionFile, UnopenableFileReportedAndNothingWritten) {
    auto router = smallLayeredDesign(false);
    CoutCapture out;
    router->writeRoutesAll("/nonexistent-folder/routes");
    EXPECT_EQ(out.text(),
              "number of nets: 5\n\nwriteAllRoutes()\n\nCould not open `/nonexistent-folder/routes' "
              "for writing.\n");
}

}  // namespace
