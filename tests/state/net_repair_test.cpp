// The mending of a moved net's tree: the subnets whose ends stayed are kept,
// the pieces left are joined into one tree again, nearest points first.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "route/net_repair.h"

namespace {

typedef std::vector<std::pair<CoordType, CoordType>> Ends;

std::vector<Point> sorted(std::vector<Point> points) {
    std::sort(points.begin(), points.end());
    return points;
}

size_t root(std::vector<size_t>& parent, size_t i) {
    while (parent[i] != i) i = parent[i];
    return i;
}

// The subnets join every point into one tree, each with `one` not greater
// than `two` by (x, y).
void expectTree(const std::vector<Point>& points, const NetRepair& repair) {
    ASSERT_EQ(repair.subnets.size(), points.size() - 1);
    std::vector<size_t> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (const NetRepair::Subnet& s : repair.subnets) {
        ASSERT_LT(s.one, points.size());
        ASSERT_LT(s.two, points.size());
        EXPECT_FALSE(points[s.one] > points[s.two]);
        const size_t a = root(parent, s.one), b = root(parent, s.two);
        EXPECT_NE(a, b) << "a loop";
        parent[b] = a;
    }
}

size_t keptCount(const NetRepair& repair) {
    return size_t(
        std::count_if(repair.subnets.begin(), repair.subnets.end(),
                      [](const NetRepair::Subnet& s) { return s.kept != NetRepair::noKept; }));
}

}  // namespace

TEST(NetRepair, KeepsTheSubnetsWhoseEndsStayedAndJoinsThePieces) {
    // A star around (5, 5) with four leaves, and a chain off one leaf.
    const std::vector<Point> star =
        sorted({{5, 5, 0}, {1, 5, 0}, {9, 5, 0}, {5, 1, 0}, {5, 9, 0}, {12, 5, 0}});
    auto at = [&star](Point p) {
        return CoordType(std::find(star.begin(), star.end(), p) - star.begin());
    };
    // Each subnet's `one` is the end that is not greater, as a net build makes it.
    Ends ends;
    auto join = [&](Point a, Point b) {
        if (a > b) std::swap(a, b);
        ends.emplace_back(at(a), at(b));
    };
    for (Point leaf : {Point(1, 5, 0), Point(9, 5, 0), Point(5, 1, 0), Point(5, 9, 0)})
        join(Point(5, 5, 0), leaf);
    join(Point(9, 5, 0), Point(12, 5, 0));

    const struct {
        const char* what;
        std::vector<Point> after;
        size_t kept;
    } cases[] = {
        {"nothing moved", star, 5},
        {"a leaf moved",
         sorted({{5, 5, 0}, {1, 6, 0}, {9, 5, 0}, {5, 1, 0}, {5, 9, 0}, {12, 5, 0}}), 4},
        {"the hub moved",
         sorted({{6, 6, 0}, {1, 5, 0}, {9, 5, 0}, {5, 1, 0}, {5, 9, 0}, {12, 5, 0}}), 1},
        {"a leaf moved onto another point",
         sorted({{5, 5, 0}, {9, 5, 0}, {5, 1, 0}, {5, 9, 0}, {12, 5, 0}}), 4},
        {"a leaf moved to another layer",
         sorted({{5, 5, 0}, {1, 5, 2}, {9, 5, 0}, {5, 1, 0}, {5, 9, 0}, {12, 5, 0}}), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NetRepair repair = repairNet(star, ends, c.after);
        expectTree(c.after, repair);
        EXPECT_EQ(keptCount(repair), c.kept);
        // The kept subnets come first, in their old order, and join the same places.
        for (size_t k = 0; k < c.kept; ++k) {
            const NetRepair::Subnet& s = repair.subnets[k];
            ASSERT_NE(s.kept, NetRepair::noKept);
            if (k > 0) {
                EXPECT_GT(s.kept, repair.subnets[k - 1].kept);
            }
            EXPECT_EQ(c.after[s.one], star[ends[s.kept].first]);
            EXPECT_EQ(c.after[s.two], star[ends[s.kept].second]);
        }
    }
}

TEST(NetRepair, JoinsAMovedLeafToTheNearestPoint) {
    const std::vector<Point> before = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    const Ends ends = {{0, 1}, {1, 2}};
    // The last point moves next to the first: it joins the first, not the middle.
    const std::vector<Point> after = {{0, 0, 0}, {1, 1, 0}, {10, 0, 0}};
    const NetRepair repair = repairNet(before, ends, after);
    expectTree(after, repair);
    ASSERT_EQ(repair.subnets.size(), 2u);
    EXPECT_EQ(repair.subnets[0].kept, 0u);
    EXPECT_EQ(repair.subnets[1].kept, NetRepair::noKept);
    EXPECT_EQ(repair.subnets[1].one, 0);
    EXPECT_EQ(repair.subnets[1].two, 1);
}

TEST(NetRepair, ANetInOneGcellHasNoSubnets) {
    const std::vector<Point> before = {{2, 2, 0}, {3, 2, 1}};
    const NetRepair repair = repairNet(before, {{0, 1}}, {{2, 2, 0}, {2, 2, 1}});
    EXPECT_TRUE(repair.subnets.empty());
    EXPECT_TRUE(repairNet(before, {{0, 1}}, {{2, 2, 0}}).subnets.empty());
}
