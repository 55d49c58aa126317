#pragma once
// Working state of the rip-up and re-route loop: what one call of doRRR
// carries from iteration to iteration, and the buffers of the cluster work,
// reused by every cluster so that the loop allocates only when a cluster is
// larger than every one before it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "Tarvo.h"
#include "route/stall_watch.h"

// One cluster of overfull edges: a run of RipUpState::clusterEdges.
struct EdgeCluster {
    uint32_t start = 0, count = 0;
    size_t size() const { return count; }
};

struct RipUpState {
    static constexpr uint32_t unset = std::numeric_limits<uint32_t>::max();

    // Carried across iterations.
    uint32_t bestIteration = 0;
    uint32_t bestTotalOverflow = unset;
    // The four totals as they stood before this iteration's rip-ups.
    uint32_t prevSegs = unset, prevVias = unset, prevOverfullEdges = unset, prevOverflow = unset;
    int32_t currDiff = 0;  // overflow change since the last stagnation check
    bool stuck = false;
    uint32_t improveStreak = 0, degradeStreak = 0;
    HistCostType histIncStep = 0.0f;
    bool recalcModulus1 = false;
    StallWatch stall;

    // One iteration.
    bool rebuild = false;
    BitBoard visitedEdges;
    std::vector<IdType> illegalEdges;     // overfull edges, ascending
    std::vector<IdType> clusterEdges;     // every cluster's edges, end to end
    std::vector<EdgeCluster> groupedEdges;
    std::vector<IdType> bfsQ;

    // One cluster.
    uint32_t groupOverflow = 0;
    double groupRatio = 0.0, groupOFRatio = 0.0;
    int numIllegalEdges = 0;
    std::vector<std::pair<SubNetIdType, bool>> subnetsToRip;  // candidates
    std::vector<SubNetIdType> subNetsToRip;                   // distinct, re-route order
    std::set<SubNetIdType> subNetsLeft;
    std::vector<IdType> netsToRebuild;

    const IdType* begin(const EdgeCluster& c) const { return clusterEdges.data() + c.start; }
    const IdType* end(const EdgeCluster& c) const { return begin(c) + c.count; }
};
