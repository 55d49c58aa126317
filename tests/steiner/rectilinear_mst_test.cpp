// Rectilinear minimum spanning trees: the octant sweep used for large point
// sets gives a spanning tree as short as Prim's algorithm over all pairs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "steiner/rectilinear_mst.h"

namespace {

using steiner::Pt;

int64_t primLength(const std::vector<Pt>& pts) {
    const size_t n = pts.size();
    std::vector<int64_t> reach(n, INT64_MAX);
    std::vector<bool> in(n, false);
    int64_t length = 0;
    size_t cur = 0;
    for (size_t round = 1; round < n; ++round) {
        in[cur] = true;
        size_t next = n;
        for (size_t j = 0; j < n; ++j) {
            if (in[j]) continue;
            reach[j] = std::min(reach[j], steiner::manhattan(pts[j], pts[cur]));
            if (next == n || reach[j] < reach[next]) next = j;
        }
        length += reach[next];
        cur = next;
    }
    return length;
}

int findRoot(std::vector<int>& up, int v) { return up[v] == v ? v : up[v] = findRoot(up, up[v]); }

// Small sets take the packed scan, from 129 points on the octant sweep.
TEST(RectilinearSpanningTree, ScanAndSweepTreesAreMinimal) {
    std::mt19937 rng(23);
    for (int n : {2, 3, 17, 128, 129, 200, 700}) {
        for (int side : {20, 40, 100000}) {  // dense sets are full of ties
            SCOPED_TRACE(testing::Message() << n << " points, side " << side);
            std::uniform_int_distribution<int> coord(-side, side);
            std::vector<Pt> pts;
            while (int(pts.size()) < n) {
                const Pt p{coord(rng), coord(rng)};
                if (std::find(pts.begin(), pts.end(), p) == pts.end()) pts.push_back(p);
            }
            const std::vector<steiner::TreeEdge> edges = steiner::rectilinearSpanningTree(pts);
            ASSERT_EQ(int(edges.size()), n - 1);
            std::vector<int> up(n);
            std::iota(up.begin(), up.end(), 0);
            int64_t length = 0;
            for (const steiner::TreeEdge& e : edges) {
                EXPECT_NE(findRoot(up, e.a), findRoot(up, e.b)) << "cycle";
                up[findRoot(up, e.a)] = findRoot(up, e.b);
                length += steiner::manhattan(pts[e.a], pts[e.b]);
            }
            EXPECT_EQ(length, primLength(pts));
        }
    }
}

}  // namespace
