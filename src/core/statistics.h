#pragma once
// The figures of the full statistics report, gathered once so that the
// printed report and the run summary cannot disagree.

#include <cstdint>

struct RoutingStatistics {
    uint32_t netsCounted = 0;  // nets of two points or more
    uint32_t netsRouted = 0;   // of those, the nets with every subnet routed
    uint64_t routedLen = 0;    // wire edges of the routed nets
    uint64_t viasUsed = 0;     // their vias
    uint64_t twoDVias = 0;     // one-layer designs only: gcells where a net turns
    uint32_t overfullEdges = 0, totalOverflow = 0, inevitableOverflow = 0;  // running totals
    uint16_t maxOverfill = 0;  // largest usage above capacity of one edge
    uint64_t maxOverfillReal = 0, totOverfill = 0, totalOverfillReal = 0;
    uint64_t hpwl = 0;         // gathered for the final report only
    double wirelength = 0.0;   // wire edges plus vias times the via factor
};

// Overflow of the planar edges of one layer of the routing grid.
struct LayerOverflow {
    uint64_t overflow = 0;
    uint64_t overfullEdges = 0;
};
