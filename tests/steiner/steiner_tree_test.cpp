// Steiner trees: the node array is a well-formed tree over the terminals,
// known optimal lengths are met, and no tree is longer than the spanning tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "steiner/hanan_grid_exact.h"
#include "steiner/steiner_tree.h"

namespace {

struct Terminal {
    int x, y;
};

int manhattan(int x1, int y1, int x2, int y2) { return std::abs(x1 - x2) + std::abs(y1 - y2); }

int spanningLength(const std::vector<Terminal>& t) {
    const size_t n = t.size();
    if (n < 2) return 0;
    std::vector<int> reach(n, 1 << 30);
    std::vector<bool> in(n, false);
    int length = 0;
    size_t cur = 0;
    for (size_t round = 1; round < n; ++round) {
        in[cur] = true;
        size_t next = 0;
        int best = 1 << 30;
        for (size_t j = 0; j < n; ++j) {
            if (in[j]) continue;
            reach[j] = std::min(reach[j], manhattan(t[j].x, t[j].y, t[cur].x, t[cur].y));
            if (reach[j] < best) best = reach[j], next = j;
        }
        length += best;
        cur = next;
    }
    return length;
}

Tree build(const std::vector<Terminal>& t) {
    std::vector<int> x, y;
    for (const Terminal& p : t) x.push_back(p.x), y.push_back(p.y);
    return flute(int(t.size()), x.data(), y.data(), 3);
}

// Checks the node array: size, terminals in order, one root, every node
// reaching the root without a cycle, and the stated length. Returns the length.
int checkWellFormed(const Tree& tree, const std::vector<Terminal>& t) {
    const int d = int(t.size());
    EXPECT_EQ(tree.deg, d);
    const int nodes = std::max(2 * d - 2, 1);
    for (int i = 0; i < d; ++i) {
        EXPECT_EQ(tree.branch[i].x, t[i].x) << "terminal " << i;
        EXPECT_EQ(tree.branch[i].y, t[i].y) << "terminal " << i;
    }
    int roots = 0, length = 0;
    for (int i = 0; i < nodes; ++i) {
        const int n = tree.branch[i].n;
        EXPECT_GE(n, 0);
        EXPECT_LT(n, nodes);
        if (n < 0 || n >= nodes) return -1;
        if (n == i) {
            ++roots;
            continue;
        }
        length += manhattan(tree.branch[i].x, tree.branch[i].y, tree.branch[n].x,
                            tree.branch[n].y);
        int v = i, steps = 0;
        while (tree.branch[v].n != v && steps <= nodes) v = tree.branch[v].n, ++steps;
        EXPECT_LE(steps, nodes) << "node " << i << " is on a cycle";
    }
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(tree.length, length);
    return length;
}

int lengthOf(const std::vector<Terminal>& t) {
    Tree tree = build(t);
    const int length = checkWellFormed(tree, t);
    std::free(tree.branch);
    return length;
}

TEST(SteinerTree, KnownOptimalLengths) {
    const struct {
        const char* name;
        std::vector<Terminal> terminals;
        int length;
    } cases[] = {
        {"one terminal", {{4, 7}}, 0},
        {"two terminals", {{0, 0}, {3, 4}}, 7},
        {"two equal terminals", {{2, 2}, {2, 2}}, 0},
        {"three terminals meet at the median", {{0, 0}, {4, 2}, {1, 5}}, 9},
        {"three terminals with the median on one", {{0, 0}, {2, 2}, {4, 4}}, 8},
        {"plus shape", {{1, 0}, {0, 1}, {2, 1}, {1, 2}}, 4},
        {"large plus shape", {{10, 0}, {0, 10}, {20, 10}, {10, 20}}, 40},
        {"collinear", {{0, 3}, {9, 3}, {4, 3}, {2, 3}, {7, 3}}, 9},
        {"duplicates", {{1, 1}, {5, 1}, {1, 1}, {5, 1}, {3, 4}}, 7},
        {"all equal", {{6, 6}, {6, 6}, {6, 6}, {6, 6}}, 0},
        {"corners of a square", {{0, 0}, {0, 4}, {4, 0}, {4, 4}}, 12},
        {"T shape", {{0, 0}, {8, 0}, {4, 5}}, 13},
        {"negative coordinates", {{-3, -3}, {3, -3}, {0, 2}}, 11},
        {"collinear, vertical and unordered", {{5, 9}, {5, -2}, {5, 4}, {5, 0}, {5, 7}, {5, 1}}, 11},
        {"all in one spot, nine times", std::vector<Terminal>(9, Terminal{3, -4}), 0},
        {"two spots, each repeated", {{0, 0}, {4, 3}, {0, 0}, {4, 3}, {4, 3}, {0, 0}}, 7},
        // A cross with its centre given: four arms.
        {"cross with centre", {{5, 5}, {5, 0}, {0, 5}, {10, 5}, {5, 10}}, 20},
        // Points on a monotone staircase: its bounding box half perimeter.
        {"staircase", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, 16},
        {"staircase of unequal steps", {{0, 9}, {2, 7}, {3, 6}, {7, 2}, {9, 0}}, 18},
        // Two rows of three: a spanning tree takes 22, the shortest tree
        // runs along both rows and joins them once.
        {"zigzag", {{0, 0}, {2, 4}, {4, 0}, {6, 4}, {8, 0}, {10, 4}}, 20},
        // The centre lies on the crossbar of the square's H.
        {"corners of a square and its centre", {{0, 0}, {0, 4}, {4, 0}, {4, 4}, {2, 2}}, 12},
        {"nine points of a 3 by 3 grid", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, 8},
        // Beyond nine points, where points join exact trees of nine on an
        // edge's end, on the point itself, or at a new Steiner point.
        {"ten collinear points", {{9, 2}, {0, 2}, {5, 2}, {1, 2}, {7, 2}, {3, 2}, {2, 2}, {8, 2}, {6, 2}, {4, 2}}, 9},
        {"staircase of eleven", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}, 20},
        {"two rows of five", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}, 11},
        {"cross of eleven", {{5, 0}, {5, 1}, {5, 2}, {5, 4}, {5, 5}, {0, 3}, {1, 3}, {2, 3}, {8, 3}, {9, 3}, {10, 3}}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lengthOf(c.terminals), c.length);
        std::vector<steiner::Pt> points;
        for (const Terminal& t : c.terminals) points.push_back(steiner::Pt{t.x, t.y});
        EXPECT_EQ(steiner::exactSteinerLength(points), c.length) << "reference";
    }
}

// Random nets of up to nine points, repeated and aligned points common, against
// the Dreyfus-Wagner optimum on the Hanan grid.
TEST(SteinerTree, NetsOfUpToNinePointsAreShortest) {
    std::mt19937 rng(17);
    for (int d = 2; d <= 11; ++d) {
        for (int trial = 0; trial < 40; ++trial) {
            const int side = trial % 4 == 0 ? 3 : trial % 4 == 1 ? 8 : 1000;
            std::uniform_int_distribution<int> coord(-side, side);
            std::vector<Terminal> t(d);
            std::vector<steiner::Pt> points;
            for (Terminal& p : t) {
                p = {coord(rng), coord(rng)};
                points.push_back(steiner::Pt{p.x, p.y});
            }
            std::vector<steiner::Pt> distinct = points;
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            if (distinct.size() > 9) continue;  // beyond the exact range
            EXPECT_EQ(lengthOf(t), steiner::exactSteinerLength(points)) << "d " << d << " trial " << trial;
        }
    }
}

// Nets a few points beyond the tables are built from exact trees of nine of
// their points: never shorter than the optimum (which would mean a malformed
// tree), and close to it on average.
TEST(SteinerTree, NetsOfTenAndElevenPointsAreNearlyShortest) {
    std::mt19937 rng(23);
    long found = 0, optimum = 0;
    for (int d : {10, 11}) {
        for (int trial = 0; trial < 12; ++trial) {
            std::uniform_int_distribution<int> coord(0, trial % 2 ? 40 : 1000);
            std::vector<Terminal> t(d);
            std::vector<steiner::Pt> points;
            for (Terminal& p : t) {
                p = {coord(rng), coord(rng)};
                points.push_back(steiner::Pt{p.x, p.y});
            }
            const int length = lengthOf(t);
            const int exact = int(steiner::exactSteinerLength(points));
            EXPECT_GE(length, exact) << "d " << d << " trial " << trial;
            found += length;
            optimum += exact;
        }
    }
    EXPECT_LE(found, optimum * 101 / 100);
}

// On a monotone staircase the x and y orders agree, so few points are outer
// ones; its bounding box half perimeter is the shortest length.
TEST(SteinerTree, StaircasesBeyondTheTables) {
    for (int d = 10; d <= 14; ++d) {
        std::vector<Terminal> t;
        for (int i = 0; i < d; ++i) t.push_back({3 * i, 2 * i + i % 2});
        EXPECT_EQ(lengthOf(t), t.back().x + t.back().y) << "d " << d;
    }
}

// With three terminals the median star is optimal: no point of the plane
// joins them more shortly.
TEST(SteinerTree, ThreeTerminalsMatchTheBestJoiningPoint) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 12);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<Terminal> t(3);
        for (Terminal& p : t) p = {coord(rng), coord(rng)};
        int best = 1 << 30;
        for (int x = 0; x <= 12; ++x)
            for (int y = 0; y <= 12; ++y) {
                int l = 0;
                for (const Terminal& p : t) l += manhattan(p.x, p.y, x, y);
                best = std::min(best, l);
            }
        EXPECT_EQ(lengthOf(t), best) << "trial " << trial;
    }
}

// Sizes on both sides of each change in how large nets are worked on (each
// effort of the nets of 10 to 14 points, then each step of the search
// schedule).
TEST(SteinerTree, NeverLongerThanTheSpanningTree) {
    std::mt19937 rng(11);
    for (int d : {4, 5, 7, 10, 11, 12, 13, 14, 15, 20, 24, 25, 32, 33, 39, 40, 41, 42, 45, 46, 60}) {
        for (int trial = 0; trial < 30; ++trial) {
            std::uniform_int_distribution<int> coord(0, trial % 2 ? 8 : 100);
            std::vector<Terminal> t(d);
            for (Terminal& p : t) p = {coord(rng), coord(rng)};
            EXPECT_LE(lengthOf(t), spanningLength(t)) << "d " << d << " trial " << trial;
        }
    }
}

// Random sets gain on average: a tree that only ever returned the spanning
// tree would pass the bound above but not this.
TEST(SteinerTree, ShorterThanTheSpanningTreeOnAverage) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> coord(0, 1000);
    for (int d : {6, 30}) {
        long steiner = 0, spanning = 0;
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<Terminal> t(d);
            for (Terminal& p : t) p = {coord(rng), coord(rng)};
            steiner += lengthOf(t);
            spanning += spanningLength(t);
        }
        EXPECT_LT(steiner, spanning * 95 / 100) << "d " << d;
    }
}

TEST(SteinerTree, LargeNetsAreWellFormedAndDeterministic) {
    std::mt19937 rng(5);
    for (int d : {12, 13, 14, 500, 3000}) {
        std::uniform_int_distribution<int> coord(0, d / 4);  // many repeated points
        std::vector<Terminal> t(d);
        for (Terminal& p : t) p = {coord(rng), coord(rng)};
        Tree first = build(t);
        const int length = checkWellFormed(first, t);
        EXPECT_LE(length, spanningLength(t));
        Tree second = build(t);
        EXPECT_EQ(second.length, first.length);
        for (int i = 0; i < 2 * d - 2; ++i) {
            EXPECT_EQ(second.branch[i].n, first.branch[i].n);
            EXPECT_EQ(second.branch[i].x, first.branch[i].x);
        }
        std::free(first.branch);
        std::free(second.branch);
    }
}

TEST(SteinerTree, NoTerminalsGiveAnEmptyTree) {
    Tree tree = flute(0, nullptr, nullptr, 3);
    EXPECT_EQ(tree.deg, 0);
    EXPECT_EQ(tree.length, 0);
    std::free(tree.branch);
}

}  // namespace
