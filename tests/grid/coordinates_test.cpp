/*
 * Pins down the conversions between coordinates, tile ids and die units, and the bounds at which
 * they stop the program. Ids run along x, then y, then layer, both for routing tiles and for the
 * real grid with its extra column and row. Die units are measured from minX and minY, which the
 * tests set by hand after making the router.
 */
#include <gtest/gtest.h>

#include "grid_setup.h"

namespace {

// With 3 * 2 = 6 tiles per layer, (2, 1, 1) is 1 * 6 + 1 * 3 + 2 = 11, the last of the 12 ids.
TEST(Coordinates, RoutingTileIdsOnThreeByTwoGrid) {
    auto r = makeRouter(3, 2, 2, 40, 40);
    EXPECT_EQ(r->xyzToTileId(2, 1, 1), 11u);
    EXPECT_EQ(r->pointToTileId(Point(2, 1, 1)), 11u);
    EXPECT_EQ(r->tileIdToXYZ(11), Point(2, 1, 1));
    // The id is an exact inverse on every valid tile.
    for (IdType id = 0; id < 12; ++id) EXPECT_EQ(r->pointToTileId(r->tileIdToXYZ(id)), id);
}

TEST(Coordinates, RealTileIdsHaveOneMoreColumnAndRow) {
    auto r = makeRouter(3, 2, 2, 40, 40);
    EXPECT_EQ(r->xyzToTileIdReal(3, 2, 0), 11u);
    EXPECT_EQ(r->xyzToTileIdReal(0, 0, 1), 12u);
    EXPECT_EQ(r->xyzToTileIdReal(3, 2, 1), 23u);
}

// Width, height and origin differ between the axes, so a mix-up shows: 139 gives (139 - 100) / 40
// = 0 in x but (139 - 50) / 30 = 2 in y.
TEST(Coordinates, DieUnitsToGcells) {
    auto r = makeRouter(10, 10, 1, 40, 30);
    r->minX = 100;
    r->minY = 50;
    struct Case { LenType value; CoordType x, y; };
    // A coordinate on a gcell line belongs to the gcell right of (above) it.
    const Case cases[] = {{100, 0, 1}, {139, 0, 2}, {140, 1, 3}, {179, 1, 4}, {180, 2, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(r->absValToX(c.value), c.x) << c.value;
        EXPECT_EQ(r->absValToY(c.value), c.y) << c.value;
    }
    EXPECT_EQ(r->xToAbsVal(1), 140u);
    EXPECT_EQ(r->yToAbsVal(1), 80u);
    EXPECT_EQ(r->xToAbsVal(0), 100u);
}

// The patterns are regular expressions matched against stderr, hence the escaped + and *. The
// quote after numLayers marks the end of the condition and tells it apart from the numLayers+2
// form.
TEST(CoordinatesDeathTest, BoundsStopWithTheirCondition) {
    auto r = makeRouter(3, 2, 2, 40, 40);
    r->minX = 100;
    r->minY = 100;
    EXPECT_DEATH(r->xyzToTileId(3, 0, 0), "x < xTiles");
    EXPECT_DEATH(r->xyzToTileId(0, 2, 0), "y < yTiles");
    EXPECT_DEATH(r->xyzToTileId(0, 0, 2), "z < numLayers'");
    EXPECT_DEATH(r->pointToTileId(Point(3, 0, 0)), "p.x < xTiles");
    EXPECT_DEATH(r->pointToTileId(Point(0, 2, 0)), "p.y < yTiles");
    EXPECT_DEATH(r->pointToTileId(Point(0, 0, 2)), "p.z < numLayers'");
    EXPECT_DEATH(r->tileIdToXYZ(12), "id < numLayers\\*xTiles\\*yTiles");
    EXPECT_DEATH(r->xyzToTileIdReal(4, 0, 0), "x < xTiles\\+1");
    EXPECT_DEATH(r->xyzToTileIdReal(0, 3, 0), "y < yTiles\\+1");
    EXPECT_DEATH(r->xyzToTileIdReal(0, 0, 2), "z < numLayers");
    EXPECT_DEATH(r->absValToX(99), "absValX >= minX");
    EXPECT_DEATH(r->absValToY(99), "absValY >= minY");
    // The first violated bound is the one reported.
    EXPECT_DEATH(r->xyzToTileId(3, 2, 2), "x < xTiles");
}

TEST(CoordinatesDeathTest, BufferFileAllowsTwoMoreLayers) {
    TarvoParams params;
    params.twoD = true;
    params.readBuffer = true;
    // Built directly because makeRouter offers no way to set readBuffer. Two layers plus two make
    // 4 * 6 = 24 ids, so 23 is the last valid one.
    Tarvo r(params, 0.0);
    r.xTiles = 3;
    r.yTiles = 2;
    r.numLayers = 2;
    EXPECT_EQ(r.xyzToTileId(2, 1, 3), 23u);
    EXPECT_EQ(r.pointToTileId(Point(0, 0, 2)), 12u);
    EXPECT_EQ(r.tileIdToXYZ(23), Point(2, 1, 3));
    EXPECT_DEATH(r.xyzToTileId(0, 0, 4), "z < numLayers\\+2");
    EXPECT_DEATH(r.pointToTileId(Point(0, 0, 4)), "p.z < numLayers\\+2");
    EXPECT_DEATH(r.tileIdToXYZ(24), "id < \\(numLayers\\+2\\)\\*xTiles\\*yTiles");
    // The real grid never has buffer layers.
    EXPECT_DEATH(r.xyzToTileIdReal(0, 0, 2), "z < numLayers");
}

}  // namespace
