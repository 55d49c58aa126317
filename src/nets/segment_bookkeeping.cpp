// Segment bookkeeping: the one place where an edge joins or leaves a
// subnet's route. Edge usage counts nets, not subnets: only a net's first
// subnet on an edge raises the usage and only its last one lowers it. The
// overflow, wire and via totals follow each change incrementally.

#include <algorithm>
#include <limits>
#include <vector>

#include "Tarvo.h"

void Tarvo::addSegment(SubNetIdType subNetId, IdType edgeId) {
    const IdType netId = subNetId.netId;
    Net& theNet = nets[netId];
    SubNet& snet = theNet.subnets[subNetId.subId];

    auto pos2 = std::lower_bound(snet.segments.begin(), snet.segments.end(), edgeId);
    TARVO_ASSERT(pos2 == snet.segments.end() || *pos2 != edgeId);
    snet.segments.insert(pos2, edgeId);

    if (listEdgeUsers) {
        std::vector<SubNetIdType>& users = edges[edgeId].subnets;
        auto pos3 = std::lower_bound(users.begin(), users.end(), subNetId);
        TARVO_ASSERT(pos3 == edges[edgeId].subnets.end() || *pos3 != subNetId);
        users.insert(pos3, subNetId);
    }

    theNet.gCells.insert(edges[edgeId].tile1);
    theNet.gCells.insert(edges[edgeId].tile2);

    // Only the net's first subnet on the edge adds to its usage.
    if (theNet.hashedSegments.insert(edgeId) == 1) {
        CapType& usage = edgeUsages[edgeId];
        const CapType capacity = edgeCaps[edgeId];
        // A wrapped usage would corrupt every overflow total.
        TARVO_ASSERT(usage < std::numeric_limits<CapType>::max());
        const CapType oldOverflow = usage > capacity ? CapType(usage - capacity) : CapType(0);
        totalOverflow -= oldOverflow;
        usage += 1;
        if (usage > capacity) {
            const CapType newOverflow = usage - capacity;
            totalOverflow += newOverflow;
            if (oldOverflow == 0) ++overfullEdges;
        }
        if (edgeTypes[edgeId] == VIA) {
            ++numVias[netId];
            ++totalVias;
        } else {
            ++numSegments[netId];
            ++totalSegments;
        }
    }
}

void Tarvo::ripUpSegment(SubNetIdType subNetId, IdType edgeId) {
    const IdType netId = subNetId.netId;
    Net& theNet = nets[netId];
    SubNet& snet = theNet.subnets[subNetId.subId];
    const CapType addedUsage = 1;
    TARVO_ASSERT(edgeUsages[edgeId] >= addedUsage);

    theNet.gCells.remove(edges[edgeId].tile1);
    theNet.gCells.remove(edges[edgeId].tile2);
    if (theNet.hashedSegments.remove(edgeId) == 0) {
        CapType& usage = edgeUsages[edgeId];
        const CapType capacity = edgeCaps[edgeId];
        const CapType oldOverflow = usage > capacity ? CapType(usage - capacity) : CapType(0);
        usage -= addedUsage;
        const CapType newOverflow = usage > capacity ? CapType(usage - capacity) : CapType(0);
        totalOverflow = totalOverflow - oldOverflow + newOverflow;
        if (newOverflow == 0 && oldOverflow != 0) --overfullEdges;
        if (edgeTypes[edgeId] == VIA) {
            --numVias[netId];
            --totalVias;
        } else {
            --numSegments[netId];
            --totalSegments;
        }
    }

    if (listEdgeUsers) {
        std::vector<SubNetIdType>& users = edges[edgeId].subnets;
        auto pos = std::lower_bound(users.begin(), users.end(), subNetId);
        TARVO_ASSERT(pos != edges[edgeId].subnets.end() && *pos == subNetId);
        users.erase(pos);
    }

    auto pos2 = std::lower_bound(snet.segments.begin(), snet.segments.end(), edgeId);
    TARVO_ASSERT(pos2 != snet.segments.end() && *pos2 == edgeId);
    snet.segments.erase(pos2);
}

void Tarvo::ripUpSubNet(SubNetIdType subNetId) {
    SubNet& snet = nets[subNetId.netId].subnets[subNetId.subId];
    // Each removal touches only its own edge and adds to the totals, so the
    // order is free: taking the last segment first needs no copy and no shift.
    while (!snet.segments.empty()) ripUpSegment(subNetId, snet.segments.back());
    TARVO_ASSERT(snet.segments.size() == 0);
    snet.routed = 0;
}

void Tarvo::ripUpNet(SubNetIdType subNetId, const std::set<SubNetIdType>& subNetsLeft) {
    ripUpSubNet(subNetId);
    const IdType netId = subNetId.netId;
    Net& theNet = nets[netId];
    for (IdType i = 0; i < theNet.subnets.size(); ++i) {
        if (i == subNetId.subId) continue;
        const SubNetIdType sibling(netId, i);
        if (subNetsLeft.count(sibling) == 0) continue;
        std::vector<IdType>& route = theNet.subnets[i].segments;
        bool removed = false;
        // An edge is judged by its usage when it is reached; removing one
        // edge changes no other edge's usage, and walking from the back keeps
        // the unvisited positions valid.
        for (size_t k = route.size(); k-- > 0;) {
            const IdType edgeId = route[k];
            if (edgeUsages[edgeId] > edgeCaps[edgeId]) {
                ripUpSegment(sibling, edgeId);
                removed = true;
            }
        }
        if (removed) theNet.subnets[i].routed = 0;
    }
}
