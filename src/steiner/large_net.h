#pragma once
// Short rectilinear Steiner trees of nets with more than nine distinct points:
// the rectilinear minimum spanning tree, or a given tree (net_split.h),
// shortened by edge substitutions and by shortest trees over pieces of up to
// nine terminals (large_net.cpp).

#include <cstdint>
#include <vector>

#include "steiner/rectilinear_mst.h"
#include "steiner/small_net.h"

namespace steiner {

// Nodes 0..n-1 are the given points, the rest Steiner points (at most n-2);
// every node but the root names its parent.
struct GeneralTree {
    std::vector<Pt> pt;
    std::vector<int> parent;
    int root = 0;
};

// The points must be distinct. Returns the length.
int64_t shortTreeOfLargeNet(const std::vector<Pt>& points, GeneralTree& tree);

// The tree of the edges over the points (nodes 0..n-1) and the Steiner
// points (nodes n on), shortened the same way. Returns the length.
int64_t improvedTree(const std::vector<Pt>& points, const std::vector<Pt>& steiner,
                     const std::vector<TreeEdge>& edges, GeneralTree& tree);

}  // namespace steiner
