// Subnet ends recovered from a subnet state file's routes: the loose ends of
// every route, and the tree of a net's points those routes make.

#include "io/subnet_ends_recovery.h"

#include <algorithm>
#include <limits>

namespace {

// A tile as one number: 17 bits for each coordinate, enough for a wire or
// via that starts at the largest coordinate a file can hold.
uint64_t tileKey(uint64_t x, uint64_t y, uint64_t z) { return x << 34 | y << 17 | z; }

// Back to a point; the one coordinate beyond CoordType, the far end of a via
// from the largest layer a file can name, ends on that layer.
Point keyTile(uint64_t key) {
    const uint64_t mask = (uint64_t(1) << 17) - 1;
    auto coord = [](uint64_t v) { return CoordType(std::min<uint64_t>(v, 0xFFFF)); };
    return Point(coord(key >> 34), coord((key >> 17) & mask), coord(key & mask));
}

bool samePlace(const Point& p, const Point& q, bool flat) {
    return p.x == q.x && p.y == q.y && (flat || p.z == q.z);
}

bool fitsRoute(const RouteEnds& r, const Point& one, const Point& two, bool flat) {
    if (r.kind == RouteEnds::noSegments) return flat && samePlace(one, two, true);
    if (r.kind == RouteEnds::notPath) return false;
    return (samePlace(r.a, one, flat) && samePlace(r.b, two, flat)) ||
           (samePlace(r.a, two, flat) && samePlace(r.b, one, flat));
}

const size_t none = std::numeric_limits<size_t>::max();

// A net's points as the tree over them grows from point 0.
class GrowingTree {
public:
    GrowingTree(const std::vector<Point>& points, bool flat)
        : points(points), flat(flat), joinedAt(points.size(), none), byPlace(points.size()) {
        for (size_t i = 0; i < points.size(); ++i) byPlace[i] = i;
        std::sort(byPlace.begin(), byPlace.end(),
                  [&points](size_t a, size_t b) { return points[a] < points[b]; });
        join(0);
    }

    void join(size_t point) {
        joinedAt[point] = joined.size();
        joined.push_back(point);
    }
    bool inTree(size_t point) const { return joinedAt[point] != none; }
    const std::vector<size_t>& joinOrder() const { return joined; }

    // The point at `place' inside the tree (the earliest joined) or outside
    // it (the lowest index); in a flattened grid one on the place's own
    // layer first. `none' when there is no such point.
    size_t pick(const Point& place, bool inside) const {
        size_t best = none;
        bool bestOnLayer = false;
        const auto range = std::equal_range(
            byPlace.begin(), byPlace.end(), place, PlaceOrder{points, flat});
        for (auto it = range.first; it != range.second; ++it) {
            const size_t p = *it;
            if (inTree(p) != inside) continue;
            const bool onLayer = points[p].z == place.z;
            const bool earlier = best == none || (inside ? joinedAt[p] < joinedAt[best] : p < best);
            if (best == none || (onLayer && !bestOnLayer) || (onLayer == bestOnLayer && earlier)) {
                best = p;
                bestOnLayer = onLayer;
            }
        }
        return best;
    }

private:
    // Orders point indices and places by gcell, and by layer unless flat.
    struct PlaceOrder {
        const std::vector<Point>& points;
        bool flat;
        bool less(const Point& a, const Point& b) const {
            if (a.x != b.x) return a.x < b.x;
            if (a.y != b.y) return a.y < b.y;
            return !flat && a.z < b.z;
        }
        bool operator()(size_t a, const Point& b) const { return less(points[a], b); }
        bool operator()(const Point& a, size_t b) const { return less(a, points[b]); }
    };

    const std::vector<Point>& points;
    bool flat;
    std::vector<size_t> joinedAt;  // position in `joined', or none
    std::vector<size_t> joined;
    std::vector<size_t> byPlace;  // point indices sorted by (x, y, z)
};

typedef std::pair<size_t, size_t> ChildParent;

// A route of no segments joins a point that shares a gcell with the tree,
// taken at the gcell the tree reached last.
ChildParent joinInGCell(const GrowingTree& tree, const std::vector<Point>& points) {
    const std::vector<size_t>& order = tree.joinOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const size_t child = tree.pick(points[*it], false);
        if (child != none) return ChildParent(child, tree.pick(points[*it], true));
    }
    return ChildParent(none, none);
}

// A path joins a new point at one of its ends to the tree at the other.
// Either way round may do when the tree has reached both ends' gcells; a
// tree the router builds joins all points of a gcell at once, so that its
// paths always lead to a gcell the tree has not reached.
ChildParent joinAlongPath(const GrowingTree& tree, const RouteEnds& r) {
    const Point* sides[2][2] = {{&r.b, &r.a}, {&r.a, &r.b}};  // {child place, parent place}
    for (const auto& side : sides) {
        const size_t child = tree.pick(*side[0], false);
        const size_t parent = tree.pick(*side[1], true);
        if (child != none && parent != none) return ChildParent(child, parent);
    }
    return ChildParent(none, none);
}

}  // namespace

RouteEnds findRouteEnds(const std::vector<std::pair<char, Point>>& segments,
                        std::vector<uint64_t>& scratch) {
    RouteEnds ends;
    if (segments.empty()) return ends;
    // Each segment once, as (first tile, direction); then both tiles of each.
    scratch.clear();
    for (const auto& s : segments) {
        const uint64_t dir = s.first == 'H' ? 0 : s.first == 'V' ? 1 : 2;
        scratch.push_back(tileKey(s.second.x, s.second.y, s.second.z) << 2 | dir);
    }
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    const size_t numSegments = scratch.size();
    for (size_t i = 0; i < numSegments; ++i) {
        const uint64_t first = scratch[i] >> 2, dir = scratch[i] & 3;
        scratch.push_back(first);
        const uint64_t step = dir == 0 ? uint64_t(1) << 34 : dir == 1 ? uint64_t(1) << 17 : 1;
        scratch.push_back(first + step);
    }
    const auto tilesBegin = scratch.begin() + std::ptrdiff_t(numSegments);
    std::sort(tilesBegin, scratch.end());

    Point loose[2];
    size_t numLoose = 0;
    for (auto it = tilesBegin; it != scratch.end();) {
        const auto run = std::upper_bound(it, scratch.end(), *it);
        if (run - it == 1) {
            if (numLoose == 2) return RouteEnds{RouteEnds::notPath, Point(), Point()};
            loose[numLoose++] = keyTile(*it);
        }
        it = run;
    }
    if (numLoose != 2) return RouteEnds{RouteEnds::notPath, Point(), Point()};
    return RouteEnds{RouteEnds::path, loose[0], loose[1]};
}

size_t recoverSubnetEnds(const std::vector<Point>& points, const std::vector<RouteEnds>& routes,
                         bool flat, std::vector<std::pair<CoordType, CoordType>>& ends) {
    size_t fitting = 0;
    while (fitting < routes.size() && fitsRoute(routes[fitting], points[ends[fitting].first],
                                                points[ends[fitting].second], flat))
        ++fitting;
    if (fitting == routes.size()) return routes.size();

    GrowingTree tree(points, flat);
    for (size_t j = 0; j < routes.size(); ++j) {
        ChildParent joint(none, none);
        if (routes[j].kind == RouteEnds::path)
            joint = joinAlongPath(tree, routes[j]);
        else if (routes[j].kind == RouteEnds::noSegments && flat)
            joint = joinInGCell(tree, points);
        if (joint.first == none) return j;
        tree.join(joint.first);
        ends[j] = std::make_pair(CoordType(joint.first), CoordType(joint.second));
    }
    return routes.size();
}
