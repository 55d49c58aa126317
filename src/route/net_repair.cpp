// The mending of a moved net's tree: kept subnets, pieces, and the joins
// between them.

#include "route/net_repair.h"

#include <algorithm>
#include <limits>

namespace {

uint32_t pointDistance(const Point& a, const Point& b) {
    auto gap = [](CoordType u, CoordType v) -> uint32_t { return u > v ? u - v : v - u; };
    return gap(a.x, b.x) + gap(a.y, b.y) + gap(a.z, b.z);
}

size_t findPiece(std::vector<size_t>& parent, size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// The index of `p` in the sorted points, or points.size() when it is gone.
size_t indexOf(const std::vector<Point>& points, const Point& p) {
    const auto it = std::lower_bound(points.begin(), points.end(), p);
    return it != points.end() && *it == p ? size_t(it - points.begin()) : points.size();
}

// A subnet between two points, its ends ordered as a net build orders them:
// `one` is the end that is not greater by (x, y).
NetRepair::Subnet joining(const std::vector<Point>& points, size_t a, size_t b) {
    NetRepair::Subnet s;
    const bool aIsGreater = points[a] > points[b];
    s.one = CoordType(aIsGreater ? b : a);
    s.two = CoordType(aIsGreater ? a : b);
    return s;
}

// The pieces' roots and sizes; the smallest piece's root (the lowest root
// among equals), or points.size() when one piece is left.
size_t smallestPiece(std::vector<size_t>& parent, std::vector<uint32_t>& sizes) {
    const size_t n = parent.size();
    std::fill(sizes.begin(), sizes.end(), 0);
    for (size_t i = 0; i < n; ++i) ++sizes[findPiece(parent, i)];
    size_t best = n, pieces = 0;
    for (size_t i = 0; i < n; ++i) {
        if (sizes[i] == 0) continue;
        ++pieces;
        if (best == n || sizes[i] < sizes[best]) best = i;
    }
    return pieces > 1 ? best : n;
}

// Joins the piece of `root` to the nearest point outside it (the lowest
// indices among equals). `inPiece` is scratch.
void joinPiece(const std::vector<Point>& points, std::vector<size_t>& parent, size_t root,
               std::vector<uint8_t>& inPiece, NetRepair& repair) {
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) inPiece[i] = findPiece(parent, i) == root;
    uint32_t bestDistance = std::numeric_limits<uint32_t>::max();
    size_t from = n, to = n;
    for (size_t i = 0; i < n; ++i) {
        if (!inPiece[i]) continue;
        for (size_t j = 0; j < n; ++j) {
            if (inPiece[j]) continue;
            const uint32_t d = pointDistance(points[i], points[j]);
            if (d < bestDistance) {
                bestDistance = d;
                from = i;
                to = j;
            }
        }
    }
    TARVO_ASSERT(from < n && to < n);
    repair.subnets.push_back(joining(points, to, from));
    parent[findPiece(parent, to)] = root;
}

}  // namespace

NetRepair repairNet(const std::vector<Point>& oldPoints,
                    const std::vector<std::pair<CoordType, CoordType>>& oldEnds,
                    const std::vector<Point>& points) {
    NetRepair repair;
    const size_t n = points.size();
    // A net build gives no subnet to a net of one gcell.
    if (n < 2 || (n == 2 && points[0].x == points[1].x && points[0].y == points[1].y))
        return repair;
    std::vector<size_t> parent(n);
    for (size_t i = 0; i < n; ++i) parent[i] = i;
    for (uint32_t k = 0; k < oldEnds.size(); ++k) {
        const size_t a = indexOf(points, oldPoints[oldEnds[k].first]);
        const size_t b = indexOf(points, oldPoints[oldEnds[k].second]);
        if (a == n || b == n) continue;
        const size_t ra = findPiece(parent, a), rb = findPiece(parent, b);
        if (ra == rb) continue;  // would close a loop: joined again below instead
        parent[rb] = ra;
        repair.subnets.push_back({CoordType(a), CoordType(b), k});
    }
    std::vector<uint32_t> sizes(n);
    std::vector<uint8_t> inPiece(n);
    for (size_t root; (root = smallestPiece(parent, sizes)) != n;)
        joinPiece(points, parent, root, inPiece, repair);
    return repair;
}
