// Reading .gr designs in process: the records the reader fills, the gcells
// pins map to, the capacities after initialization (per layer, and where
// adjustments set them, in both directions and on every layer), and how
// nets within one gcell are left unrouted. Fixtures: tests/fixtures/gr.

#include <gtest/gtest.h>

#include "input/input_fixture.h"
#include "io/gr_file.h"

using namespace inputtest;

namespace {

std::string grFixture(const std::string& name) { return std::string(TARVO_FIXTURES) + "/gr/" + name; }

TarvoParams gridMode(bool twoD, bool twoPointFiveD, bool threeD) {
    TarvoParams params;
    params.twoD = twoD;
    params.twoPointFiveD = twoPointFiveD;
    params.threeD = threeD;
    return params;
}

// A design read and initialized with the router's output kept off the console.
struct ReadGr {
    Tarvo router;
    std::string out;
    ReadGr(const std::string& file, const TarvoParams& params) : router(params, 0.0) {
        out = captured([&] {
            router.parseInput(grFixture(file));
            router.doInit();
        });
    }
    // Track capacity of a planar edge leaving gcell (x, y) on layer z.
    CapType cap(CoordType x, CoordType y, CoordType z, bool vertical) const {
        const Tile& t = router.tiles[z][y][x];
        const IdType e = vertical ? t.incY : t.incX;
        return e == noId ? 0 : router.edgeCaps[e];
    }
    const Net& net(const std::string& name) const {
        return router.nets.at(router.netNameToIdx.at(name));
    }
};

TEST(GrDetection, KnowsADesignByItsGridLineAndNotByItsName) {
    EXPECT_TRUE(isGrFile(grFixture("small08.gr")));
    EXPECT_TRUE(isGrFile(grFixture("small07.gr")));
    EXPECT_FALSE(isGrFile(std::string(TARVO_FIXTURES) + "/input/small/small.aux"));
    EXPECT_FALSE(isGrFile(grFixture("absent.gr")));
    TempDir dir;
    dir.write("renamed.aux", "\n# a comment first\n  grid 2 2 1\n");
    EXPECT_TRUE(isGrFile(dir.file("renamed.aux")));
    dir.write("gridless.gr", "gridded 2 2 1\n");
    EXPECT_FALSE(isGrFile(dir.file("gridless.gr")));
}

TEST(GrReader2008, FillsGridLayersAndNetsWithTheirIds) {
    ReadGr gr("small08.gr", gridMode(false, false, true));
    const Tarvo& r = gr.router;
    EXPECT_EQ(r.xTiles, 4u);
    EXPECT_EQ(r.yTiles, 3u);
    EXPECT_EQ(r.numLayers, 3u);
    EXPECT_EQ(r.tileWidth, 10u);
    EXPECT_EQ(r.vertCaps, (std::vector<CapType>{0, 40, 0}));
    EXPECT_EQ(r.horizCaps, (std::vector<CapType>{40, 0, 20}));
    ASSERT_EQ(r.nets.size(), 5u);
    EXPECT_EQ(r.netNames[3], "n3");
    EXPECT_EQ(r.netIds[3], 3u);
    EXPECT_TRUE(hasLine(gr.out, "Capacity adjustments : 4")) << gr.out;
    EXPECT_TRUE(hasLine(gr.out, "Total Pins          : 11")) << gr.out;
}

TEST(GrReader2008, PinsMapToTheirGcellAndLayer) {
    ReadGr gr("small08.gr", gridMode(false, false, true));
    // (15, 5, 1), (15, 25, 2) and (38, 12, 3) on 10-unit gcells.
    EXPECT_EQ(gr.net("n1").points,
              (std::vector<Point>{Point(1, 0, 0), Point(1, 2, 1), Point(3, 1, 2)}));
    EXPECT_EQ(gr.net("n0").points, (std::vector<Point>{Point(0, 0, 0), Point(3, 2, 0)}));
    // Pins with their layer left out are on layer 1.
    EXPECT_EQ(gr.net("n3").points, (std::vector<Point>{Point(0, 0, 0), Point(2, 0, 0)}));
    EXPECT_EQ(gr.router.calcHPWLNet(gr.router.netNameToIdx.at("n1")), 23u + 20u);
}

TEST(GrReader2008, NetsWithinOneGcellAreNotRouted) {
    ReadGr gr("small08.gr", gridMode(false, false, true));
    EXPECT_TRUE(gr.net("n4").subnets.empty());  // both pins at (0, 0) on layer 1
    EXPECT_EQ(gr.net("n4").points.size(), 1u);
    EXPECT_TRUE(gr.net("n2").subnets.empty());  // one gcell, two layers
    EXPECT_EQ(gr.router.routableNets, 3u);
    EXPECT_TRUE(hasLine(gr.out, "Single-point nets       : 2")) << gr.out;
}

// Tracks are capacity / (width + spacing); an adjustment replaces the
// layer's capacity on its one edge, whichever order its gcells are given in.
TEST(GrReader2008, AdjustmentsSetTheirEdgeOnTheirLayerOnly) {
    ReadGr gr("small08.gr", gridMode(false, false, true));
    EXPECT_EQ(gr.cap(1, 0, 0, false), 20);  // layer 1 horizontal, untouched
    EXPECT_EQ(gr.cap(0, 0, 0, false), 5);   // set to 10 units
    EXPECT_EQ(gr.cap(0, 0, 2, false), 10);  // the same edge on layer 3
    EXPECT_EQ(gr.cap(2, 0, 2, false), 3);   // layer 3, given right to left
    EXPECT_EQ(gr.cap(1, 1, 1, true), 0);    // layer 2 vertical, given top down
    EXPECT_EQ(gr.cap(1, 0, 1, true), 20);
    EXPECT_EQ(gr.cap(0, 1, 1, true), 30);   // raised above the layer's 20
    EXPECT_EQ(gr.cap(0, 0, 0, true), 0);    // layer 1 has no vertical tracks
}

TEST(GrReader2008, FlattenedGridsSumTheAdjustedLayers) {
    ReadGr flat("small08.gr", gridMode(true, false, false));
    EXPECT_EQ(flat.cap(0, 0, 0, false), 5 + 10);
    EXPECT_EQ(flat.cap(2, 0, 0, false), 20 + 3);
    EXPECT_EQ(flat.cap(1, 2, 0, false), 30);
    EXPECT_EQ(flat.cap(0, 1, 0, true), 30);
    EXPECT_EQ(flat.router.tiles[0][1][1].incY, noId);  // no track left: unlinked
    ReadGr layered("small08.gr", gridMode(false, true, false));
    EXPECT_EQ(layered.cap(1, 0, 1, true), 20);
    EXPECT_EQ(layered.cap(2, 0, 0, false), 23);
}

// The two-layer form: pins without layers and adjustments with or without them.
TEST(GrReader2007, TwoLayerDesignWithLayerlessPinsAndAdjustments) {
    ReadGr gr("small07.gr", gridMode(false, false, true));
    const Tarvo& r = gr.router;
    EXPECT_EQ(r.minX, 100u);
    EXPECT_EQ(r.minY, 200u);
    // (101, 201), (159, 201), (130, 259) on 20-unit gcells from (100, 200).
    EXPECT_EQ(gr.net("a").points, (std::vector<Point>{Point(0, 0, 0), Point(1, 2, 0), Point(2, 0, 0)}));
    EXPECT_TRUE(gr.net("b").subnets.empty());
    EXPECT_EQ(gr.cap(0, 0, 1, true), 0);   // layerless: the one vertical layer, 2
    EXPECT_EQ(gr.cap(1, 0, 1, true), 10);
    EXPECT_EQ(gr.cap(1, 0, 0, false), 2);  // 4 units
    EXPECT_EQ(gr.cap(0, 0, 0, false), 10);
}

TEST(GrReader, GridWithoutALayerCountHasOneLayerOfBothDirections) {
    TempDir dir;
    dir.write("one.gr",
              "grid 2 1\nvertical capacity 4\nhorizontal capacity 6\nminimum width 1\n"
              "minimum spacing 1\nvia spacing 1\n0 0 5 5\nnum net 1\nx 7 2\n1 1\n9 4\n0\n");
    Tarvo r(gridMode(true, false, false), 0.0);
    captured([&] {
        r.parseInput(dir.file("one.gr"));
        r.doInit();
    });
    EXPECT_EQ(r.numLayers, 1u);
    EXPECT_EQ(r.netIds, (std::vector<uint32_t>{7}));
    EXPECT_EQ(r.edgeCaps[r.tiles[0][0][0].incX], 3);
}

}  // namespace
