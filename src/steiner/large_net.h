#pragma once
// Short rectilinear Steiner trees of nets with more than nine distinct points:
// the rectilinear minimum spanning tree and, for nets of up to 14 points, the
// best split into two shortest trees, shortened by edge substitutions and by
// shortest trees over pieces of up to nine terminals (large_net.cpp).

#include <cstdint>
#include <vector>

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

}  // namespace steiner
