#pragma once
// Shortest rectilinear Steiner trees of at most nine distinct points, looked
// up in the topology tables: the net's position sequence names a short list
// of topologies, its gaps price them, and the cheapest one is placed.

#include <algorithm>
#include <cstdint>

#include "steiner/position_sequence.h"

namespace steiner {

struct Pt {
    int x, y;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
    bool operator<(const Pt& o) const { return x != o.x ? x < o.x : y < o.y; }
};

inline int64_t manhattan(const Pt& a, const Pt& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

// The point of the box spanned by a and b nearest p.
inline Pt closestInBox(const Pt& p, const Pt& a, const Pt& b) {
    return Pt{std::clamp(p.x, std::min(a.x, b.x), std::max(a.x, b.x)),
              std::clamp(p.y, std::min(a.y, b.y), std::max(a.y, b.y))};
}

// The distance from p to the box of a and b, without placing the point; no
// branch taken.
inline int64_t distanceToBox(const Pt& p, const Pt& a, const Pt& b) {
    const int64_t loX = std::min(a.x, b.x), hiX = std::max(a.x, b.x);
    const int64_t loY = std::min(a.y, b.y), hiY = std::max(a.y, b.y);
    return std::max<int64_t>(0, loX - p.x) + std::max<int64_t>(0, p.x - hiX) +
           std::max<int64_t>(0, loY - p.y) + std::max<int64_t>(0, p.y - hiY);
}

const int maxSmallNodes = 2 * maxTableDegree - 2;

// Nodes 0..n-1 are the given points, n..2n-3 Steiner points (some may lie on
// a point); every node but the root, which is a given point, names its parent.
struct SmallTree {
    int nodes;
    int root;
    Pt pt[maxSmallNodes];
    int parent[maxSmallNodes];
};

// The points must be distinct and in (x, y) order, 1 <= n <= maxTableDegree.
// Returns the length.
int64_t shortestSmallTree(int n, const Pt* points, SmallTree& tree);
// The same length, without placing the tree; the plan then places it with no
// second look-up.
struct SmallPlan {
    uint64_t rooted;
    uint8_t leaf[maxTableDegree];
};
int64_t shortestSmallLength(int n, const Pt* points, SmallPlan& plan);
void placeSmallTree(int n, const Pt* points, const SmallPlan& plan, SmallTree& tree);
// Starts loading the table entries of the net, for a look-up soon after.
void prefetchSmallTree(int n, const Pt* points);

}  // namespace steiner
