/*
 * Two breadth-first floods take turns expanding one tile each, so the cost follows the smaller
 * region, and marks numbered by call let one array serve every query.
 */
#include "route/planar_reachability.h"

PlanarReachability::PlanarReachability(const Tarvo& router)
    : r(router), seen(size_t(router.xTiles) * router.yTiles, 0) {}

bool PlanarReachability::joined(const SegmentHash& own, IdType a, IdType b) {
    if (a == b) return true;
    // Raised before use, so marks start at 2 and the initial 0 never matches; round 3 writes 6 and
    // 7, and older marks, at most 5, read as unvisited without clearing.
    ++round;
    Tarvo::MazeMove moves[6];
    const IdType ends[2] = {a, b};
    size_t head[2] = {0, 0};
    for (unsigned side = 0; side < 2; ++side) {
        queue[side].assign(1, ends[side]);
        seen[ends[side]] = 2 * round + side;
    }
    for (unsigned side = 0;; side ^= 1) {
        // This side's whole region has been expanded without touching the other's marks, so no
        // path exists.
        if (head[side] == queue[side].size()) return false;
        const IdType tile = queue[side][head[side]++];
        const unsigned n = r.tileMoves(tile, moves);
        for (unsigned i = 0; i < n; ++i) {
            const Tarvo::MazeMove& m = moves[i];
            if (m.axis == 2) continue;
            if (r.edgeUsages[m.edge] >= r.edgeCaps[m.edge] && !own.contains(m.edge)) continue;
            if (seen[m.tile] == 2 * round + (side ^ 1)) return true;
            if (seen[m.tile] == 2 * round + side) continue;
            seen[m.tile] = 2 * round + side;
            queue[side].push_back(m.tile);
        }
    }
}
