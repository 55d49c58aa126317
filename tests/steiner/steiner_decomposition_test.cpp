// A net's Steiner tree as gcell pairs: ordering of each pair, layers dropped,
// and the rule that keeps a tree only when it has at least as many pairs as
// the net has pins.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Tarvo.h"

namespace {

typedef std::pair<Point, Point> Pair;

Tarvo makeRouter() {
    TarvoParams params;
    params.initialSteiner = true;
    return Tarvo(params, 0.0);
}

IdType addNet(Tarvo& r, const std::vector<Point>& points, size_t pins,
              const std::vector<Pair>& oldTree = {}) {
    Net net;
    net.name = "n" + std::to_string(r.nets.size());
    net.points = points;
    net.pins.resize(pins);
    net.steinerTree = oldTree;
    r.nets.push_back(net);
    return IdType(r.nets.size() - 1);
}

std::vector<Pair> sorted(std::vector<Pair> pairs) {
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(SteinerDecomposition, PlusShapeKeepsFourPairsThroughTheCentre) {
    Tarvo r = makeRouter();
    // Layers are dropped: the pairs lie on layer 0.
    const IdType id = addNet(r, {Point(0, 1, 1), Point(1, 0, 0), Point(1, 2, 2), Point(2, 1, 0)}, 4);
    EXPECT_EQ(r.buildSubNetsSteiner(id), 1u);
    const Point c(1, 1, 0);
    const std::vector<Pair> expected = {{Point(0, 1, 0), c}, {Point(1, 0, 0), c},
                                        {c, Point(1, 2, 0)}, {c, Point(2, 1, 0)}};
    EXPECT_EQ(sorted(r.nets[id].steinerTree), sorted(expected));
}

TEST(SteinerDecomposition, AcceptanceCountsPinsNotPoints) {
    const Pair old(Point(9, 9, 0), Point(9, 10, 0));
    const struct {
        const char* name;
        std::vector<Point> points;
        size_t pins;
        unsigned stored;
    } cases[] = {
        // Median (1,2) off the terminals: three pairs.
        {"Steiner point, one pin per point", {Point(0, 0, 0), Point(1, 5, 0), Point(4, 2, 0)}, 3,
         1},
        {"Steiner point, two pins in one gcell", {Point(0, 0, 0), Point(1, 5, 0), Point(4, 2, 0)},
         4, 0},
        // Median on the corner terminal: only two pairs.
        {"no Steiner point", {Point(0, 0, 0), Point(2, 0, 0), Point(2, 3, 0)}, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tarvo r = makeRouter();
        const IdType id = addNet(r, c.points, c.pins, {old});
        EXPECT_EQ(r.buildSubNetsSteiner(id), c.stored);
        if (c.stored) {
            EXPECT_EQ(r.nets[id].steinerTree.size(), 3u);
            for (const Pair& p : r.nets[id].steinerTree) {
                EXPECT_TRUE(p.first.x < p.second.x ||
                            (p.first.x == p.second.x && p.first.y < p.second.y));
                EXPECT_EQ(p.first.z + p.second.z, 0);
            }
        } else {
            EXPECT_EQ(r.nets[id].steinerTree, std::vector<Pair>{old});  // left unchanged
        }
    }
}

}  // namespace
