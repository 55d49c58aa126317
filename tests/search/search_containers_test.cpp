#include <gtest/gtest.h>

#include "search/search_containers.h"

namespace {

const uint32_t none = 0xFFFFFFFFu;

// Pops every tile and returns them in the order the heap gave them.
std::vector<uint32_t> drain(crazyPQueue& q) {
    std::vector<uint32_t> order;
    while (!q.empty()) {
        order.push_back(q.getBestTile());
        q.removeBestTile();
    }
    return order;
}

}  // namespace

TEST(BitBoard, SettingTwiceRecordsOnceAndClearResetsOnlyWhatWasSet) {
    BitBoard board(8);
    board.setBit(5);
    board.setBit(2);
    board.setBit(5);
    EXPECT_EQ(board.getSetBits(), (std::vector<uint32_t>{5, 2}));
    EXPECT_TRUE(board.isBitSet(5));
    EXPECT_FALSE(board.isBitSet(4));
    board.clear();
    EXPECT_TRUE(board.getSetBits().empty());
    for (uint32_t id = 0; id < 8; ++id) EXPECT_FALSE(board.isBitSet(id)) << id;
}

TEST(BitBoard, ResizeClearsAndMovesTheBound) {
    BitBoard board(10);
    board.setBit(9);
    board.setBit(1);
    board.resize(4);
    EXPECT_TRUE(board.getSetBits().empty());
    for (uint32_t id = 0; id < 4; ++id) EXPECT_FALSE(board.isBitSet(id)) << id;
    board.resize(12);
    EXPECT_FALSE(board.isBitSet(9));  // a dropped bit does not come back set
    board.setBit(11);
    EXPECT_TRUE(board.isBitSet(11));
}

TEST(BitBoardDeathTest, IdsOutsideTheBoardStop) {
    BitBoard board(3);
    EXPECT_DEATH(board.setBit(3), "id < bits.size\\(\\)");
    EXPECT_DEATH(board.isBitSet(7), "id < bits.size\\(\\)");
    BitBoard empty;
    EXPECT_DEATH(empty.setBit(0), "id < bits.size\\(\\)");
}

TEST(CrazyPQueue, EqualEstimatesPreferTheLargerActualCost) {
    crazyPQueue q;
    q.resize(4);
    q.updateTile(1, 10.0, 3.0, none);
    q.updateTile(2, 10.0, 5.0, none);
    EXPECT_EQ(q.getBestTile(), 2u);
    EXPECT_DOUBLE_EQ(q.getActualCost(2), 5.0);
}

// Whole pop orders for small offer sequences: (tile, estimate, actual).
TEST(CrazyPQueue, PopOrderFollowsEstimateThenDepth) {
    struct Offer {
        uint32_t tile;
        double total, actual;
    };
    struct Case {
        const char* name;
        std::vector<Offer> offers;
        std::vector<uint32_t> order;
    };
    const std::vector<Case> cases = {
        {"ascending estimates", {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}}, {0, 1, 2, 3}},
        {"descending estimates", {{0, 4, 0}, {1, 3, 0}, {2, 2, 0}, {3, 1, 0}}, {3, 2, 1, 0}},
        {"ties broken by depth", {{0, 5, 1}, {1, 5, 4}, {2, 5, 2}, {3, 4, 0}}, {3, 1, 2, 0}},
        {"decrease moves a tile up", {{0, 5, 0}, {1, 6, 0}, {2, 7, 0}, {2, 1, 1}}, {2, 0, 1}},
        {"equal offer keeps the first", {{0, 5, 0}, {1, 5, 2}, {0, 5, 9}}, {1, 0}},
    };
    for (const Case& c : cases) {
        crazyPQueue q;
        q.resize(8);
        for (const Offer& o : c.offers) q.updateTile(o.tile, o.total, o.actual, none);
        EXPECT_EQ(drain(q), c.order) << c.name;
    }
}

TEST(CrazyPQueue, FullTieTakesTheRightChildWhenSiftingDown) {
    // Tiles 1 and 2 are the root's children with identical costs; removing
    // the root moves the worse tile 3 to the top, which must sink.
    crazyPQueue q;
    q.resize(8);
    q.updateTile(0, 1.0, 0.0, none);  // root
    q.updateTile(1, 2.0, 1.0, none);  // left child
    q.updateTile(2, 2.0, 1.0, none);  // right child, identical to the left
    q.updateTile(3, 9.0, 0.0, none);  // left child of position 2: the last tile
    q.removeBestTile();               // tile 3 goes to the root and sinks
    // Between two identical children the right one (tile 2) rises.
    EXPECT_EQ(q.getBestTile(), 2u);
    EXPECT_EQ(q.getHeapLoc(2), 1u);
    EXPECT_EQ(q.getHeapLoc(1), 2u);
    EXPECT_EQ(q.getHeapLoc(3), 3u);
}

TEST(CrazyPQueue, EqualOfferKeepsParentAndCosts) {
    crazyPQueue q;
    q.resize(4);
    q.updateTile(3, 7.0, 2.0, 1);
    q.updateTile(3, 7.0, 6.0, 2);
    EXPECT_EQ(q.getParent(3), 1u);
    EXPECT_DOUBLE_EQ(q.getActualCost(3), 2.0);
    q.updateTile(3, 6.5, 4.0, 2);
    EXPECT_EQ(q.getParent(3), 2u);
    EXPECT_DOUBLE_EQ(q.getActualCost(3), 4.0);
}

TEST(CrazyPQueue, RemovedTileStaysVisitedAndClosed) {
    crazyPQueue q;
    q.resize(4);
    q.updateTile(0, 1.0, 0.0, none);
    q.updateTile(1, 2.0, 1.0, 0);
    q.removeBestTile();
    EXPECT_TRUE(q.visited(0));
    EXPECT_EQ(q.getHeapLoc(0), none);
    EXPECT_EQ(q.getParent(0), none);
    EXPECT_EQ(q.getHeapLoc(1), 1u);
    q.removeBestTile();
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.getHeapLoc(1), none);
}

TEST(CrazyPQueue, ClearForgetsTheSearchAndIsReusable) {
    crazyPQueue q;
    q.resize(6);
    for (uint32_t t = 0; t < 6; ++t) q.updateTile(t, 10.0 - t, 0.0, none);
    q.removeBestTile();
    q.clear();
    EXPECT_TRUE(q.empty());
    for (uint32_t t = 0; t < 6; ++t) EXPECT_FALSE(q.visited(t)) << t;
    // Stale data of an earlier search must not stop a fresh offer.
    q.updateTile(4, 50.0, 1.0, 2);
    EXPECT_EQ(q.getBestTile(), 4u);
    EXPECT_EQ(q.getParent(4), 2u);
    EXPECT_EQ(q.getHeapLoc(4), 1u);
}

// Random offers, decreases and removals against a plain reference model.
TEST(CrazyPQueue, MatchesAReferenceOrderOnRandomOperations) {
    const uint32_t n = 200;
    crazyPQueue q;
    q.resize(n);
    uint64_t state = 12345;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    // Few distinct values, so that ties are common; negative values and
    // both zeros (equal as doubles) must order as the doubles do.
    const double values[] = {-1e12, -2.5, -0.0, 0.0, 0.5, 1.0, 2.0, 2.5, 7.0, 1e300};
    auto value = [&]() { return values[next() % (sizeof values / sizeof values[0])]; };
    std::vector<std::pair<double, double>> cost(n);
    std::vector<int> status(n, 0);  // 0 unseen, 1 open, 2 closed
    for (int step = 0; step < 5000; ++step) {
        const uint32_t tile = next() % n;
        if (next() % 3 != 0 && status[tile] != 2) {
            const double total = value(), actual = value();
            q.updateTile(tile, total, actual, none);
            if (status[tile] == 0 || total < cost[tile].first) cost[tile] = {total, -actual};
            status[tile] = 1;
        } else if (!q.empty()) {
            uint32_t best = n;
            for (uint32_t t = 0; t < n; ++t)
                if (status[t] == 1 && (best == n || cost[t] < cost[best])) best = t;
            ASSERT_NE(best, n);
            const uint32_t got = q.getBestTile();
            ASSERT_EQ(cost[got], cost[best]) << "step " << step;
            status[got] = 2;
            q.removeBestTile();
        }
    }
}

TEST(CrazyPQueueDeathTest, PreconditionsStop) {
    crazyPQueue q;
    q.resize(4);
    EXPECT_DEATH(q.getBestTile(), "!empty\\(\\)");
    EXPECT_DEATH(q.removeBestTile(), "!empty\\(\\)");
    EXPECT_DEATH(q.getHeapLoc(2), "dataValid.isBitSet\\(tileId\\)");
    EXPECT_DEATH(q.getParent(2), "dataValid.isBitSet\\(tileId\\)");
    EXPECT_DEATH(q.getActualCost(2), "dataValid.isBitSet\\(tileId\\)");
    // A closed tile has no heap position to sift from.
    q.updateTile(1, 4.0, 0.0, 0xFFFFFFFFu);
    q.removeBestTile();
    EXPECT_DEATH(q.updateTile(1, 3.0, 0.0, 0xFFFFFFFFu), "entry.heapLoc < heapSize");
}
