/*
 * Checks how points and subnet ids compare, the values new records start with, and the counted
 * sets SegmentHash and GCellMap. The longer set tests work by comparison: a std::map or a second
 * set receives the same changes, and both sides are read out as ascending (value, count) pairs.
 * Random choices come from fixed seeds, so a failing sequence repeats exactly. Removals are tried
 * only on values that are present, and the abort on an absent one has its own death test.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Tarvo.h"

TEST(Records, PointOrderingIsLexicographic) {
    std::vector<Point> pts = {Point(3, 1, 0), Point(1, 5, 2), Point(1, 5, 0)};
    std::sort(pts.begin(), pts.end());
    EXPECT_EQ(pts[0], Point(1, 5, 0));
    EXPECT_EQ(pts[1], Point(1, 5, 2));
    EXPECT_EQ(pts[2], Point(3, 1, 0));
}

// Operator > is not the mirror of operator <: (1,2,0) < (1,2,5) holds in the lexicographic order,
// yet (1,2,5) > (1,2,0) is false. Swapping one operator for the other changes the result for
// points that differ only in layer.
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
    // The size counts distinct values, not insertions: three insertions of 7, 3 and 7 give 2.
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
    // The 3 left from above reaches count 2, and 7, removed down to 0, must not show up as an
    // entry with count 0.
    std::vector<std::pair<unsigned, uint32_t>> seen(set.begin(), set.end());
    const std::vector<std::pair<unsigned, uint32_t>> expected = {
        {0u, 1}, {3u, 2}, {42u, 1}, {0xFFFFFFFFu, 1}};
    EXPECT_EQ(seen, expected);
}

// Long runs of changes against an ordered map: the counts, the size and the
// ordered contents agree after every step, across the merges of the set's
// tail and with values falling to 0 and coming back. Small value ranges
// make the same values come and go; large ones grow sets of thousands.
using Entries = std::vector<std::pair<unsigned, uint32_t>>;

TEST(Records, MultiSetAgreesWithAnOrderedMapThroughLongRunsOfChanges) {
    struct Case {
        unsigned values, steps, removePercent;
    };
    for (const Case c : {Case{5, 2000, 50}, Case{300, 20000, 45}, Case{20000, 60000, 30},
                         Case{20000, 60000, 60}}) {
        SCOPED_TRACE(c.values);
        std::mt19937 rng(c.values + c.removePercent);
        SegmentHash set;
        std::map<unsigned, uint32_t> expected;
        for (unsigned step = 0; step < c.steps; ++step) {
            // The multiplier is odd, so distinct small numbers stay distinct modulo 2^32, but
            // their order is scrambled: 1 becomes 2654435761 and 2 becomes 1013904226. Insertions
            // therefore land all over the set instead of near one end.
            const unsigned v = rng() % c.values * 2654435761u;  // spread over 32 bits
            // A removal drawn for an absent value turns into an insertion, so small sets still
            // grow when removals are frequent.
            const bool remove = rng() % 100 < c.removePercent && expected.count(v) != 0;
            if (remove) {
                const uint32_t left = --expected[v];
                // The map must drop a value at count 0, or its size would no longer be the number
                // of values present.
                if (left == 0) expected.erase(v);
                ASSERT_EQ(set.remove(v), left);
            } else {
                ASSERT_EQ(set.insert(v), ++expected[v]);
            }
            ASSERT_EQ(set.size(), expected.size());
            // The count(v) test comes first because expected[v] on a value just erased would add a
            // zero entry and spoil the next size comparison.
            ASSERT_EQ(set.getCount(v), expected.count(v) ? expected[v] : 0u);
            // Comparing the whole contents takes time linear in the set, so it is done only at
            // steps 0, 997, 1994 and so on; the check after the loop covers the remaining steps.
            if (step % 997 == 0) {
                ASSERT_EQ(Entries(set.begin(), set.end()), Entries(expected.begin(), expected.end()));
            }
        }
        EXPECT_EQ(Entries(set.begin(), set.end()), Entries(expected.begin(), expected.end()));
        for (const auto& [v, count] : expected) EXPECT_TRUE(set.contains(v)) << v;
        set.clear();
        EXPECT_TRUE(set.empty());
        EXPECT_EQ(set.begin(), set.end());
    }
}

// A set built whole holds what inserting its values one by one gives, and
// goes on changing like any other.
TEST(Records, MultiSetBuiltWholeAgreesWithOneBuiltValueByValue) {
    std::mt19937 rng(7);
    SegmentHash byValue, whole;
    std::map<unsigned, uint32_t> counts;
    for (int k = 0; k < 3000; ++k) {
        const unsigned v = rng() % 500;
        byValue.insert(v);
        ++counts[v];
    }
    // The map yields its pairs in ascending order, each value once with a count of at least 1.
    Entries entries(counts.begin(), counts.end());
    whole.insert(12345);  // replaced, not kept
    whole.assignSorted(entries);
    EXPECT_EQ(Entries(whole.begin(), whole.end()), Entries(byValue.begin(), byValue.end()));
    EXPECT_EQ(whole.size(), byValue.size());
    EXPECT_FALSE(whole.contains(12345));
    for (int k = 0; k < 3000; ++k) {
        // The range is wider than the 500 values used for building, so 500 to 599 are new to both
        // sets.
        const unsigned v = rng() % 600;
        if (rng() % 2 && byValue.contains(v)) {
            ASSERT_EQ(whole.remove(v), byValue.remove(v));
        } else {
            ASSERT_EQ(whole.insert(v), byValue.insert(v));
        }
    }
    EXPECT_EQ(Entries(whole.begin(), whole.end()), Entries(byValue.begin(), byValue.end()));
}

TEST(RecordsDeathTest, RemovingAnAbsentValueAborts) {
    GCellMap cells;
    cells.insert(4);
    EXPECT_DEATH(cells.remove(5), "pos->first == value && pos->second > 0");
    cells.remove(4);
    // The death statement runs in a child process, so this set still held only 4 until the line
    // above emptied it. The first case looks past the largest value, this one in an empty set.
    EXPECT_DEATH(cells.remove(4), "pos->first == value && pos->second > 0");
}
