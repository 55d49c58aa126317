#pragma once
// Nets of 10 to 14 distinct points, a few too many for the tables: trees of
// nine of the points, solved exactly, with the outer points left out joined
// on, and splits of the net at one of its points, by x, y (or diagonal)
// order, into two nets of at most nine points, each solved exactly. The
// shortest tree found is kept, and for 14 points shortened by the large-net
// moves (net_split.cpp).

#include <cstdint>

#include "steiner/small_net.h"

namespace steiner {

const int maxSplitNet = 14;
const int maxSplitNodes = 2 * maxSplitNet - 2;

// Nodes 0..n-1 are the given points, the rest Steiner points; every node but
// the root, a given point, names its parent.
struct SplitTree {
    int nodes;
    int root;
    Pt pt[maxSplitNodes];
    int parent[maxSplitNodes];
};

// The points must be distinct and in (x, y) order, maxTableDegree < n <=
// maxSplitNet. The tree is never longer than the rectilinear minimum spanning
// tree. Returns the length.
int64_t shortTreeBySplit(int n, const Pt* points, SplitTree& tree);

}  // namespace steiner
