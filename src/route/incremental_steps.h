#pragma once
// Small steps the parts of the incremental call share: the planar edges
// under layered routes, and sorted sets of ids.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Tarvo.h"

namespace incremental {

// The planar routing-grid edge under a layered edge (full names, before the
// grids are exchanged); noId for a via.
inline IdType planarEdgeOf(const Tarvo& r, IdType e) {
    const EdgeType type = r.fulledgeTypes[e];
    if (type != HORIZ && type != VERT) return noId;
    const IdType inPlane = r.fulledges[e].tile1 % r.xyTiles;
    const Tile& t = r.tiles[0][inPlane / r.xTiles][inPlane % r.xTiles];
    return type == HORIZ ? t.incX : t.incY;
}

// Appends the planar edges under a layered route.
inline void appendProjection(const Tarvo& r, const std::vector<IdType>& layered,
                             std::vector<IdType>& out) {
    for (IdType e : layered) {
        const IdType planar = planarEdgeOf(r, e);
        if (planar != noId) out.push_back(planar);
    }
}

inline void sortDistinct(std::vector<IdType>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

inline bool contains(const std::vector<SubNetIdType>& sorted, const SubNetIdType& id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// Half the perimeter of a subnet's box, in gcells.
inline uint32_t subnetSpan(const Tarvo& r, const SubNetIdType& id) {
    const Net& net = r.nets[id.netId];
    const SubNet& snet = net.subnets[id.subId];
    const Point& a = net.points[snet.one];
    const Point& b = net.points[snet.two];
    return uint32_t(std::abs(int(a.x) - int(b.x)) + std::abs(int(a.y) - int(b.y)));
}

// The tracks a net's layered routes take on the planar grid: one entry per
// planar edge for every layer the net crosses that gcell side on (a net may
// cross one side on two layers, and then holds two tracks). `layered` is
// scratch.
inline void planarDemand(const Tarvo& r, const Net& net, std::vector<IdType>& layered,
                         std::vector<IdType>& out) {
    layered.clear();
    for (const SubNet& snet : net.subnets)
        layered.insert(layered.end(), snet.segments.begin(), snet.segments.end());
    sortDistinct(layered);
    out.clear();
    appendProjection(r, layered, out);
}

// The values of `ids` (sorted on return) with the number of times each
// occurs, ascending.
inline void countedSet(std::vector<IdType>& ids, std::vector<std::pair<IdType, uint32_t>>& out) {
    std::sort(ids.begin(), ids.end());
    out.clear();
    for (IdType id : ids) {
        if (!out.empty() && out.back().first == id)
            ++out.back().second;
        else
            out.emplace_back(id, 1);
    }
}

}  // namespace incremental
