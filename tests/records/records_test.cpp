#include <gtest/gtest.h>

#include "Tarvo.h"

TEST(Records, PointOrderingIsLexicographic) {
    std::vector<Point> pts = {Point(3, 1, 0), Point(1, 5, 2), Point(1, 5, 0)};
    std::sort(pts.begin(), pts.end());
    EXPECT_EQ(pts[0], Point(1, 5, 0));
    EXPECT_EQ(pts[1], Point(1, 5, 2));
    EXPECT_EQ(pts[2], Point(3, 1, 0));
}

TEST(Records, PointGreaterIgnoresLayer) {
    struct Case {
        Point a, b;
        bool greater;
    };
    const Case cases[] = {
        {Point(2, 0, 0), Point(1, 9, 9), true},   // column first
        {Point(1, 3, 0), Point(1, 2, 5), true},   // then row
        {Point(1, 2, 5), Point(1, 2, 0), false},  // layer never counts
        {Point(1, 2, 0), Point(1, 2, 5), false},
        {Point(0, 9, 9), Point(1, 0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a > c.b, c.greater) << c.a.x << "," << c.a.y << "," << c.a.z << " > "
                                        << c.b.x << "," << c.b.y << "," << c.b.z;
    }
}

TEST(Records, SubNetIdOrdersByNetThenSubnet) {
    EXPECT_LT(SubNetIdType(2, 7), SubNetIdType(3, 0));
    EXPECT_LT(SubNetIdType(3, 0), SubNetIdType(3, 1));
    EXPECT_FALSE(SubNetIdType(3, 1) < SubNetIdType(3, 1));
    EXPECT_NE(SubNetIdType(3, 1), SubNetIdType(1, 3));
    // Full widths: the largest net id and the largest subnet id survive.
    const SubNetIdType big(0xFFFFFFFFu, 0xFFFFu);
    EXPECT_EQ(big.netId, 0xFFFFFFFFu);
    EXPECT_EQ(big.subId, 0xFFFFu);
    EXPECT_LT(SubNetIdType(0xFFFFFFFEu, 0xFFFFu), big);
}

TEST(Records, NewRecordsHaveTheirDefaults) {
    const Edge edge;
    EXPECT_TRUE(edge.subnets.empty());
    EXPECT_EQ(edge.tile1, 0xFFFFFFFFu);
    EXPECT_EQ(edge.tile2, 0xFFFFFFFFu);
    EXPECT_EQ(edge.BFSCost, 1u);
    const EdgeCost cost;
    EXPECT_EQ(cost.historyCost, 1.0f);
    EXPECT_EQ(cost.factor, 2.0f);

    const SubNet subnet;
    EXPECT_FALSE(subnet.routed);
    EXPECT_EQ(subnet.shape, None);
    EXPECT_EQ(subnet.modulus, 1u);
    EXPECT_TRUE(subnet.segments.empty());

    const Tile tile;
    EXPECT_EQ(tile.incX, noId);
    EXPECT_EQ(tile.incY, noId);
    EXPECT_EQ(tile.incZ, noId);
    EXPECT_EQ(tile.numPoints, 0u);
}

TEST(Records, MultiSetCountsInsertionsAndRemovals) {
    SegmentHash set;
    set.insert(7);
    set.insert(3);
    set.insert(7);
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.getCount(7), 2u);
    EXPECT_EQ(set.getCount(3), 1u);
    EXPECT_EQ(set.getCount(5), 0u);

    set.remove(7);
    EXPECT_TRUE(set.contains(7));
    EXPECT_EQ(set.getCount(7), 1u);
    set.remove(7);
    EXPECT_FALSE(set.contains(7));
    EXPECT_EQ(set.size(), 1u);

    // Iteration is in ascending value order whatever the insertion order.
    for (unsigned v : {0xFFFFFFFFu, 0u, 42u, 3u}) set.insert(v);
    std::vector<std::pair<unsigned, uint64_t>> seen(set.begin(), set.end());
    const std::vector<std::pair<unsigned, uint64_t>> expected = {
        {0u, 1}, {3u, 2}, {42u, 1}, {0xFFFFFFFFu, 1}};
    EXPECT_EQ(seen, expected);
}

TEST(RecordsDeathTest, RemovingAnAbsentValueAborts) {
    GCellMap cells;
    cells.insert(4);
    EXPECT_DEATH(cells.remove(5), "pos != theData.end\\(\\) && pos->first == data");
    cells.remove(4);
    EXPECT_DEATH(cells.remove(4), "pos != theData.end\\(\\) && pos->first == data");
}
