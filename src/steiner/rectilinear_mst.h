#pragma once
// Rectilinear minimum spanning trees.

#include <cstdint>
#include <vector>

#include "steiner/small_net.h"

namespace steiner {

struct TreeEdge {
    int a, b;
};

// The n-1 edges of a minimum spanning tree of distinct points under the
// rectilinear distance: Prim's algorithm for small sets, otherwise Kruskal's
// over the nearest neighbours in each octant (at most 4n candidate edges,
// found by sweeps in O(n log n)).
std::vector<TreeEdge> rectilinearSpanningTree(const std::vector<Pt>& points);

// The length of that tree, for 1 <= n <= primLimit distinct points, by the
// same Prim's algorithm the spanning tree uses at that size, with no
// allocation.
const int primLimit = 128;
int64_t spanningTreeLength(int n, const Pt* points);

}  // namespace steiner
