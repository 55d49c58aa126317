#pragma once
// A net whose pins moved, mended instead of rebuilt: the subnets whose two
// end points are still points of the net keep their place in its tree (and
// their routes), the others are dropped, and the pieces left are joined
// again by new subnets, each joining a piece to the nearest point outside
// it, the smallest piece first. A moved cell on a net of a thousand pins
// thus changes the few subnets that touched its pins, not the whole net.

#include <cstdint>
#include <vector>

#include "Tarvo.h"

struct NetRepair {
    // New subnets in the order the net holds them: the kept ones first (in
    // their old order), then the joins.
    struct Subnet {
        CoordType one = 0, two = 0;
        uint32_t kept = noKept;  // index of the old subnet it keeps, or noKept
    };
    static constexpr uint32_t noKept = 0xFFFFFFFFu;
    std::vector<Subnet> subnets;
};

// `oldPoints` and `oldEnds` (one, two per old subnet) describe the net
// before the move, `points` after it (sorted, distinct, as a net build
// leaves them).
NetRepair repairNet(const std::vector<Point>& oldPoints,
                    const std::vector<std::pair<CoordType, CoordType>>& oldEnds,
                    const std::vector<Point>& points);
