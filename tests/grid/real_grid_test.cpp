/*
 * Checks the real grid, in which tiles stand for gcell corners and edges for gcell sides, from the
 * numbering of its edges to the marking of blocked units. Each test makes a router and calls
 * buildGridReal before it reads links or blocks anything. The first two tests pin down ids,
 * directions, end points and starting lengths. The other two call blockRealUnits and compare its
 * two results: realedgeCaps, the free length left, and the per-unit bits, which an edge holds only
 * while it is partly blocked.
 */
#include <gtest/gtest.h>

#include "grid_setup.h"

namespace {

TEST(RealGrid, OneGcellHasFourEdges) {
    auto r = makeRouter(1, 1, 1, 40, 30);
    r->buildGridReal();
    ASSERT_EQ(r->realedges.size(), 4u);
    struct Case { IdType id; EdgeType type; IdType tile1, tile2; CapType cap; };
    // Corner ids: (0,0)=0, (1,0)=1, (0,1)=2, (1,1)=3.
    const Case cases[] = {{0, HORIZ, 0, 1, 40}, {1, HORIZ, 2, 3, 40},
                          {2, VERT, 0, 2, 30}, {3, VERT, 1, 3, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(r->realedgeTypes[c.id], c.type) << c.id;
        EXPECT_EQ(r->realedges[c.id].tile1, c.tile1) << c.id;
        EXPECT_EQ(r->realedges[c.id].tile2, c.tile2) << c.id;
        EXPECT_EQ(r->realedgeCaps[c.id], c.cap) << c.id;
    }
}

TEST(RealGrid, EdgeNumberingOnThreeByTwoTwoLayers) {
    auto r = makeRouter(3, 2, 2, 40, 30);
    r->buildGridReal();
    // NH = 2*3*3 = 18 horizontal, NV = 2*4*2 = 16 vertical.
    ASSERT_EQ(r->realedges.size(), 34u);
    // Vertical ids follow all 18 horizontal ones and run up each column: 18 + 8 for layer 0 + 2
    // columns * 2 + row 1 = 31. Horizontal ids run along rows instead, so the next line counts 9
    // for layer 0, two rows of 3 and column 2.
    EXPECT_EQ(r->realtiles[1][1][2].incY, 31u);
    EXPECT_EQ(r->realtiles[1][2][2].incX, 9u + 6u + 2u);
    EXPECT_EQ(r->realtiles[0][0][0].incY, 18u);
    ASSERT_EQ(r->realtiles.size(), 2u);
    for (IdType z = 0; z < 2; ++z) {
        ASSERT_EQ(r->realtiles[z].size(), 3u);
        for (IdType y = 0; y <= 2; ++y) {
            ASSERT_EQ(r->realtiles[z][y].size(), 4u);
            for (IdType x = 0; x <= 3; ++x) {
                const Tile& t = r->realtiles[z][y][x];
                EXPECT_EQ(t.incZ, noId);
                EXPECT_EQ(t.numPoints, 0u);
                // Three gcells have corner columns 0 to 3, so the last column has no edge to its
                // right; in the same way corner row 2 has no incY.
                if (x == 3) {
                    EXPECT_EQ(t.incX, noId);
                } else {
                    ASSERT_NE(t.incX, noId);
                    EXPECT_EQ(r->realedgeTypes[t.incX], HORIZ);
                    EXPECT_EQ(r->realedges[t.incX].tile1, r->xyzToTileIdReal(x, y, z));
                    EXPECT_EQ(r->realedges[t.incX].tile2, r->xyzToTileIdReal(x + 1, y, z));
                    EXPECT_EQ(r->realedgeCaps[t.incX], 40u);
                }
                if (y == 2) {
                    EXPECT_EQ(t.incY, noId);
                } else {
                    ASSERT_NE(t.incY, noId);
                    EXPECT_EQ(r->realedgeTypes[t.incY], VERT);
                    EXPECT_EQ(r->realedges[t.incY].tile1, r->xyzToTileIdReal(x, y, z));
                    EXPECT_EQ(r->realedges[t.incY].tile2, r->xyzToTileIdReal(x, y + 1, z));
                    EXPECT_EQ(r->realedgeCaps[t.incY], 30u);
                }
            }
        }
    }
}

// The free length always equals the number of clear unit bits, across word
// boundaries, with overlaps counted once.
TEST(RealGrid, BlockingUnitsKeepsFreeLengthEqualToClearBits) {
    auto r = makeRouter(2, 2, 1, 150, 150);
    r->buildGridReal();
    const IdType e = r->realtiles[0][1][0].incX;
    r->blockRealUnits(e, 60, 70);
    r->blockRealUnits(e, 65, 130);
    // Ranges are half open: this empty one must change nothing, while [149, 150) takes the last
    // unit. In all 70 + 1 units are blocked, so 150 - 71 = 79 stay free.
    r->blockRealUnits(e, 0, 0);
    r->blockRealUnits(e, 149, 150);
    const std::vector<bool> units = blockedUnits(*r, e);
    for (LenType u = 0; u < 150; ++u)
        EXPECT_EQ(units[u], (u >= 60 && u < 130) || u == 149) << u;
    // Neighbours are untouched.
    for (IdType other = 0; other < r->realedges.size(); ++other)
        EXPECT_EQ(r->realedgeCaps[other], other == e ? 79u : 150u) << other;
}

TEST(RealGrid, FullyBlockedEdgeReadsBlockedAndGivesItsBitsBack) {
    auto r = makeRouter(2, 2, 1, 100, 100);
    r->buildGridReal();
    const IdType a = r->realtiles[0][0][0].incX, b = r->realtiles[0][0][1].incX;
    r->blockRealUnits(a, 10, 20);
    r->blockRealUnits(a, 0, 10);
    r->blockRealUnits(a, 20, 100);  // the rest, piece by piece
    EXPECT_EQ(r->realedgeCaps[a], 0u);
    // With no free unit left the edge gives up its bits, so isRealUnitBlocked has to answer true
    // without them.
    EXPECT_EQ(r->realedges[a].bitBlock, noId);
    for (LenType u = 0; u < 100; ++u) EXPECT_TRUE(r->isRealUnitBlocked(a, u));
    // A later partial edge reuses the freed block and starts all clear.
    r->blockRealUnits(b, 50, 51);
    EXPECT_EQ(r->realedgeCaps[b], 99u);
    const std::vector<bool> units = blockedUnits(*r, b);
    for (LenType u = 0; u < 100; ++u) EXPECT_EQ(units[u], u == 50) << u;
    // One block's worth of words in total shows that the second edge took over the released block
    // instead of growing the storage.
    EXPECT_EQ(r->realGrid.bits.size(), size_t(r->realGrid.blockWords));
    // Marking a full edge blocks it without ever storing bits.
    const IdType c = r->realtiles[0][1][0].incY;
    r->blockRealUnits(c, 0, 100);
    EXPECT_EQ(r->realedgeCaps[c], 0u);
    EXPECT_EQ(r->realedges[c].bitBlock, noId);
}

}  // namespace
