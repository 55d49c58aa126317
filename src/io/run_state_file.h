#pragma once
// The run-state file: what a placer's next call needs to route only what its
// moves changed. It holds every net's decomposition and every subnet's
// layered route, and the negotiation as it stood (the planar grid's history
// costs and factors, the history step, the via factor and the rip-up
// iterations). Binary, versioned, with a fingerprint of the design (node,
// net and grid counts, the capacities of both grids, every net's pin
// gcells) and a checksum, so that a file that belongs to another design or
// placement, a truncated or damaged file, or one from another version is
// refused before anything is routed.

#include <cstdint>
#include <string>
#include <vector>

#include "Tarvo.h"

struct RunState {
    // The negotiation.
    double viaFactor = 0.0;  // as rip-up and re-route used it, before layer assignment
    float historyIncrement = 0.0f;
    bool weakCostFunction = false;
    uint32_t ripUpIterations = 0;
    std::vector<EdgeCost> planarCosts;  // per planar routing-grid edge

    // The routes: net n's subnets are subnets[netStart[n]] to
    // subnets[netStart[n + 1] - 1]; subnet k's layered edges are
    // segments[segmentStart[k]] to segments[segmentStart[k + 1] - 1].
    struct Subnet {
        CoordType one = 0, two = 0;
        bool routed = false;
    };
    std::vector<uint32_t> netStart;
    std::vector<Subnet> subnets;
    std::vector<uint64_t> segmentStart;
    std::vector<IdType> segments;

    IdType subnetCount(IdType net) const { return netStart[net + 1] - netStart[net]; }
};

// The version this router writes and reads.
const uint32_t runStateVersion = 1;

// Writes the state of a run whose layers are assigned; `viaFactor` is the
// via factor rip-up and re-route used. Failures are reported like those of
// every output.
void writeRunState(const Tarvo& router, double viaFactor, const std::string& filename);

// Reads and checks a run-state file against the design as initialization
// built it (before any routing); ends the run with a message naming the
// file when it does not belong to it.
RunState readRunState(const Tarvo& router, const std::string& filename);
