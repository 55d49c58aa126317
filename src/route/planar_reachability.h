#pragma once
// Whether a route within the capacities joins two planar tiles.

#include <vector>

#include "Tarvo.h"

// A flood from both ends at once over the planar edges with a free track
// and the net's own. It ends as soon as either side's region is exhausted,
// where a maze search that finds nothing covers the whole of the larger
// one: a caller asks first, and searches only where there is something to
// find. The answer is exact for a search that may not overfill an edge.
class PlanarReachability {
public:
    explicit PlanarReachability(const Tarvo& router);
    // a and b are planar tile ids; `own` the edges of the net being routed.
    bool joined(const SegmentHash& own, IdType a, IdType b);

private:
    const Tarvo& r;
    std::vector<uint32_t> seen;  // per planar tile: 2 * round + the side that reached it
    uint32_t round = 0;
    std::vector<IdType> queue[2];
};
