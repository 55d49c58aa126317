// The comparison objects of the rip-up loop and the re-route order of one
// cluster's subnets.

#include "route/subnet_ordering.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "routing/small_design.h"

namespace {

using namespace routing_test;

TEST(ClusterOrder, SmallestClusterFirst) {
    std::vector<std::vector<IdType>> clusters = {{7}, {1, 2, 3}, {4, 5}};
    std::sort(clusters.begin(), clusters.end(), CompareBySize());
    EXPECT_EQ(clusters, (std::vector<std::vector<IdType>>{{7}, {4, 5}, {1, 2, 3}}));
}

TEST(CandidateFilter, NetIdAloneOrdersAndFlagDecidesRemoval) {
    const RipCandidate a(SubNetIdType(5, 3), true), b(SubNetIdType(5, 1), false);
    const RipCandidate c(SubNetIdType(4, 9), true);
    CompareByNetId byNet;
    EXPECT_FALSE(byNet(a, b));
    EXPECT_FALSE(byNet(b, a));
    EXPECT_TRUE(byNet(c, a));
    EXPECT_FALSE(byNet(a, c));

    std::vector<RipCandidate> list = {a, b, c};
    list.erase(std::remove_if(list.begin(), list.end(), ShouldRR()), list.end());
    EXPECT_EQ(list.size(), 2u);
    for (const RipCandidate& kept : list) EXPECT_TRUE(kept.second);
}

// A router with one net per box; net i's subnet 0 joins the two corners.
struct BoxDesign {
    std::unique_ptr<Tarvo> router;
    std::vector<SubNetIdType> ids;

    explicit BoxDesign(const std::vector<std::pair<Point, Point>>& boxes) {
        GridSetup setup;
        setup.xTiles = setup.yTiles = 12;
        router = makeRouter(setup);
        for (const auto& box : boxes) {
            std::vector<Point> points = {box.first, box.second};
            std::sort(points.begin(), points.end());
            ids.push_back(SubNetIdType(addNet(*router, points, {{0, 1}}), 0));
        }
    }
    std::vector<IdType> netOrder(const std::vector<SubNetIdType>& order) const {
        std::vector<IdType> result;
        for (SubNetIdType s : order) result.push_back(s.netId);
        return result;
    }
};

Point P(CoordType x, CoordType y) { return Point(x, y, 0); }

TEST(BoxOrder, SmallerHalfPerimeterThenMoreElongated) {
    // 4 x 0 (HP 4, R 0), 2 x 2 (HP 4, R 1), 1 x 1 (HP 2), a single gcell (HP 0).
    BoxDesign d({{P(0, 0), P(4, 0)}, {P(0, 0), P(2, 2)}, {P(3, 3), P(4, 4)}, {P(5, 5), P(5, 5)}});
    std::vector<SubNetIdType> order = {d.ids[1], d.ids[0], d.ids[2], d.ids[3]};
    std::sort(order.begin(), order.end(), CompareByBox(d.router->nets));
    EXPECT_EQ(d.netOrder(order), (std::vector<IdType>{3, 2, 0, 1}));
}

TEST(BoxOrder, ClosestToMedianThenMoreElongated) {
    // HP 5, 6, 9 and 7 (the 7 a square-ish 4 x 3, the 5 a straight 5 x 0).
    BoxDesign d({{P(0, 0), P(5, 0)}, {P(0, 0), P(3, 3)}, {P(0, 0), P(9, 0)}, {P(0, 0), P(4, 3)}});
    std::vector<SubNetIdType> order = d.ids;
    std::sort(order.begin(), order.end(), CompareByMedianBox(d.router->nets, 6));
    EXPECT_EQ(d.netOrder(order), (std::vector<IdType>{1, 0, 3, 2}));

    // The tie at distance 1 goes the other way when the 7 is the straight box.
    BoxDesign e({{P(0, 0), P(3, 2)}, {P(0, 0), P(3, 3)}, {P(0, 0), P(9, 0)}, {P(0, 0), P(7, 0)}});
    order = e.ids;
    std::sort(order.begin(), order.end(), CompareByMedianBox(e.router->nets, 6));
    EXPECT_EQ(e.netOrder(order), (std::vector<IdType>{1, 3, 0, 2}));
}

TEST(BoxOrder, SingleGcellBoxTiesWithNoneOfItsDistanceClass) {
    // medLen 1: HP 0 and HP 2 are equally far; a sort must still see a
    // strict weak order (the single gcell counts as straight).
    BoxDesign d({{P(0, 0), P(1, 1)}, {P(2, 2), P(2, 2)}, {P(0, 0), P(2, 0)}});
    const CompareByMedianBox cmp(d.router->nets, 1);
    EXPECT_FALSE(cmp(d.ids[1], d.ids[2]));
    EXPECT_FALSE(cmp(d.ids[2], d.ids[1]));
    EXPECT_TRUE(cmp(d.ids[1], d.ids[0]));
    EXPECT_TRUE(cmp(d.ids[2], d.ids[0]));
}

TEST(InternalPins, OnlyTheStrictInteriorCounts) {
    BoxDesign d({{P(2, 2), P(3, 3)}, {P(2, 2), P(5, 4)}, {P(1, 1), P(1, 6)}});
    Tarvo& r = *d.router;
    for (auto& row : r.tiles[0])
        for (Tile& t : row) t.numPoints = 0;
    r.tiles[0][2][2].numPoints = 5;  // corners of the adjacent box
    r.tiles[0][3][3].numPoints = 5;
    r.tiles[0][3][4].numPoints = 2;  // inside the 3 x 2 box
    r.tiles[0][4][4].numPoints = 7;  // on its upper edge
    r.tiles[0][3][1].numPoints = 9;  // on the straight box's line
    const CompareByInternalPins cmp(r.nets, r.tiles);
    const struct {
        size_t box;
        uint64_t pins;
    } cases[] = {{0, 0}, {1, 2 + 5}, {2, 0}};
    for (const auto& c : cases) EXPECT_EQ(cmp.internalPins(d.ids[c.box]), c.pins) << c.box;
    EXPECT_TRUE(cmp(d.ids[0], d.ids[1]));
    EXPECT_FALSE(cmp(d.ids[0], d.ids[2]));
    EXPECT_FALSE(cmp(d.ids[2], d.ids[0]));
}

// The choice among the three orders. Net 0: HP 6 with 1 pin inside; net 1:
// HP 2; net 2: HP 4 with 3 pins inside; net 3: HP 10 with 5 pins inside.
struct OrderChoice {
    double groupRatio, groupOFRatio;
    bool stuck;
    std::vector<IdType> expected;
};

TEST(ClusterReroute, ChoosesTheOrderFromTheClusterMeasures) {
    const std::vector<IdType> byBox = {1, 2, 0, 3}, byMedian = {0, 2, 3, 1}, byPins = {1, 0, 2, 3};
    const OrderChoice cases[] = {
        {0.9, 2.0, false, byMedian},
        {0.9, 1.1, false, byMedian},  // the ratio bound is inclusive
        {0.9, 1.1, true, byMedian},   // the median order goes before the stuck one
        {0.5, 2.0, false, byBox},     // half the overflow is not enough
        {0.5, 2.0, true, byPins},
        {0.9, 1.09, true, byPins},
        {0.1, 0.5, false, byBox},
    };
    for (const OrderChoice& c : cases) {
        BoxDesign d({{P(0, 3), P(4, 5)}, {P(0, 0), P(1, 1)}, {P(0, 6), P(2, 8)},
                     {P(0, 0), P(8, 2)}});
        Tarvo& r = *d.router;
        for (auto& row : r.tiles[0])
            for (Tile& t : row) t.numPoints = 0;
        r.tiles[0][1][4].numPoints = 5;
        r.tiles[0][7][1].numPoints = 3;
        r.tiles[0][4][2].numPoints = 1;
        // The median comes from the candidate list, where net 0 crosses three
        // overfull edges (entry 2: net 0, HP 6), not from the distinct
        // subnets (entry 2 there: net 2, HP 4).
        const std::vector<std::pair<SubNetIdType, bool>> candidates = {
            {d.ids[0], true}, {d.ids[0], true}, {d.ids[0], true},
            {d.ids[1], true}, {d.ids[2], true}, {d.ids[3], true}};
        std::vector<SubNetIdType> order = d.ids;
        CoutCapture out;
        r.orderSubnetsToRip(order, candidates, c.groupRatio, c.groupOFRatio, c.stuck);
        const bool byInternal = c.expected == byPins;
        EXPECT_EQ(d.netOrder(order), c.expected) << c.groupRatio << " " << c.groupOFRatio;
        EXPECT_EQ(out.text(), byInternal ? "Trying ordering by internal points\n" : "");
    }
}

TEST(ClusterReroute, EmptyClusterIsLeftAlone) {
    BoxDesign d({});
    std::vector<SubNetIdType> order;
    CoutCapture out;
    d.router->orderSubnetsToRip(order, {}, 0.9, 2.0, true);
    EXPECT_TRUE(order.empty());
}

TEST(ClusterReroute, MedianOrderNeedsACandidateForEverySubnet) {
    BoxDesign d({{P(0, 0), P(1, 1)}, {P(0, 0), P(2, 2)}});
    std::vector<SubNetIdType> order = d.ids;
    const std::vector<std::pair<SubNetIdType, bool>> tooFew = {{d.ids[0], true}};
    EXPECT_DEATH(d.router->orderSubnetsToRip(order, tooFew, 0.9, 2.0, false),
                 "median < subnetsToRip.size\\(\\)");
}

}  // namespace
