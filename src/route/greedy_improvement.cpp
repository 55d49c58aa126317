// Greedy improvement: every subnet re-routed with the congestion-blind unit
// cost while no edge may go beyond its load at the start of the pass, and
// the cycles a re-route leaves in its net's routing broken afterwards.

#include <algorithm>
#include <iostream>
#include <limits>
#include <vector>

#include "Tarvo.h"

namespace {

// The tiles of a subnet's end points. A flattened grid searches a pin layer
// it does not have on layer 0, as the subnet's routing did.
void subnetEndTiles(const Tarvo& r, const Net& theNet, const SubNet& snet, IdType& t1,
                    IdType& t2) {
    Point p1 = theNet.points[snet.one], p2 = theNet.points[snet.two];
    const IdType numTiles = r.xTiles * r.yTiles * IdType(r.tiles.size());
    const bool flat = r.params.twoD || r.params.twoPointFiveD;
    if (flat && (r.pointToTileId(p1) >= numTiles || r.pointToTileId(p2) >= numTiles))
        p1.z = p2.z = 0;
    t1 = r.xyzToTileId(p1.x, p1.y, p1.z);
    t2 = r.xyzToTileId(p2.x, p2.y, p2.z);
}

// breakCycle changes a net's routing exactly when it holds a cycle: a forest
// touches more tiles than it has edges, and a net without edges keeps its
// empty routes.
bool routingHasCycle(const Net& theNet) {
    return theNet.hashedSegments.size() > 0 && theNet.hashedSegments.size() >= theNet.gCells.size();
}

// Whether a route inside a forest is the path from t1 to t2: each end met
// by one of its edges, every other tile by two. A forest holds one path
// between two tiles, so that is the route a trace would find.
bool isPathBetween(const Tarvo& r, const std::vector<IdType>& route, IdType t1, IdType t2,
                   std::vector<IdType>& ends) {
    if (t1 == t2 || route.empty()) return t1 == t2 && route.empty();
    ends.clear();
    for (IdType e : route) {
        ends.push_back(r.edges[e].tile1);
        ends.push_back(r.edges[e].tile2);
    }
    std::sort(ends.begin(), ends.end());
    unsigned endsMet = 0;
    for (size_t i = 0; i < ends.size();) {
        size_t j = i + 1;
        while (j < ends.size() && ends[j] == ends[i]) ++j;
        const bool isEnd = ends[i] == t1 || ends[i] == t2;
        if (j - i != (isEnd ? 1u : 2u)) return false;
        endsMet += isEnd;
        i = j;
    }
    return endsMet == 2;
}

}  // namespace

IdType Tarvo::Find(std::vector<IdType>& parent, IdType a) {
    // Iterative, so that a long chain of joined tiles cannot exhaust the stack.
    IdType root = a;
    while (parent[root] != root) root = parent[root];
    while (a != root) {
        IdType& up = parent[a];
        a = up;
        up = root;
    }
    return root;
}

void Tarvo::Union(std::vector<IdType>& parent, IdType a, IdType b) {
    const IdType pA = Find(parent, a);
    const IdType pB = Find(parent, b);
    TARVO_ASSERT(pA != pB);
    if (pA < pB)
        parent[pA] = pB;
    else
        parent[pB] = pA;
}

std::vector<std::pair<IdType, CapType>> Tarvo::holdCurrentLoads() {
    // Today's overfull edges may keep their load but take no more.
    std::vector<std::pair<IdType, CapType>> savedCaps;
    for (IdType e = 0; e < edges.size(); ++e) {
        if (edgeCaps[e] >= edgeUsages[e]) continue;
        savedCaps.emplace_back(e, edgeCaps[e]);
        edgeCaps[e] = edgeUsages[e];
    }
    totalOverflow = 0;
    overfullEdges = 0;
    return savedCaps;
}

void Tarvo::releaseHeldLoads(const std::vector<std::pair<IdType, CapType>>& savedCaps) {
    for (const auto& saved : savedCaps) {
        const IdType e = saved.first;
        edgeCaps[e] = saved.second;
        if (edgeUsages[e] > edgeCaps[e]) {
            ++overfullEdges;
            totalOverflow += edgeUsages[e] - edgeCaps[e];
        }
    }
}

bool Tarvo::greedyReroute(SubNetIdType id, std::vector<IdType>& prevPath, unsigned corridor) {
    const UnitCost cost(*this);
    // Anywhere on the grid, within the loads the pass started from, with the
    // lower bound taken from the subnet's own route.
    SearchRequest request = noExtraBox();
    request.allowOverflow = false;
    request.bboxConstrain = false;
    request.forceEpsilon = false;
    request.useUnsafeLB = true;
    const std::vector<IdType>& route = nets[id.netId].subnets[id.subId].segments;
    prevPath.assign(route.begin(), route.end());
    if (corridor) {
        IdType t1, t2;
        subnetEndTiles(*this, nets[id.netId], nets[id.netId].subnets[id.subId], t1, t2);
        greedyCorridorCells.build(*this, prevPath, t1, t2, corridor);
        request.corridor = &greedyCorridorCells.cells();
    }
    ripUpSubNet(id);
    request.prevPath = &prevPath;
    routeSubNet(id, request, cost);
    TARVO_ASSERT(nets[id.netId].subnets[id.subId].routed);
    const bool changed = nets[id.netId].subnets[id.subId].segments != prevPath ||
                         routingHasCycle(nets[id.netId]);
    breakCycle(id.netId);
    TARVO_ASSERT(nets[id.netId].subnets[id.subId].routed);
    return changed;
}

void Tarvo::doGreedyImprovement() {
    if (params.maxGreedyIter == 0) return;

    const std::vector<std::pair<IdType, CapType>> savedCaps = holdCurrentLoads();
    std::cout << "performing " << params.maxGreedyIter << " greedy improvement iteration(s)"
              << std::endl;
    std::vector<IdType> prevPath;  // reused: no allocation per subnet
    for (iterations = 1; iterations <= params.maxGreedyIter; ++iterations) {
        std::cout << std::endl << "examining " << fullorder.size() << " subnets " << std::endl;
        // The pass is deterministic: after an iteration that changed no
        // route, every later one would repeat it exactly.
        bool changed = false;
        for (size_t i = 0; i < fullorder.size(); ++i) {
            if (i % 10000 == 0) std::cout << i << "\r" << std::flush;
            changed = greedyReroute(fullorder[i], prevPath, params.greedyCorridor) || changed;
        }
        std::cout << "after greedy improvement iteration " << iterations << std::endl;
        printStatisticsLight();
        std::cout << std::endl;
        printShapeStats();
        if (!changed && iterations < params.maxGreedyIter) {
            std::cout << "greedy improvement iteration " << iterations
                      << " changed no route: stopping" << std::endl;
            break;
        }
    }
    releaseHeldLoads(savedCaps);
}

void Tarvo::breakCycle(IdType netId) {
    Net& net = nets[netId];
    // Fewer edges than tiles: a forest, nothing to break.
    if (net.hashedSegments.size() < net.gCells.size()) return;

    const size_t numSubNets = net.subnets.size();
    std::vector<bool> beforeRouted(numSubNets), snetRouted(numSubNets);
    for (size_t j = 0; j < numSubNets; ++j) beforeRouted[j] = net.subnets[j].routed;

    // Union-find over the net's tiles, by their place in its ascending tile
    // list: the order of the places is the order of the tiles.
    std::vector<IdType>& cells = cycleCells;
    std::vector<IdType>& parent = cycleParents;
    cells.clear();
    for (const auto& cell : net.gCells) cells.push_back(cell.first);
    parent.resize(cells.size());
    for (IdType k = 0; k < parent.size(); ++k) parent[k] = k;
    const auto place = [&](IdType tile) {
        return IdType(std::lower_bound(cells.begin(), cells.end(), tile) - cells.begin());
    };
    std::vector<IdType> edgesToDelete;
    for (const auto& segment : net.hashedSegments) {
        const Edge& e = edges[segment.first];
        const IdType a = place(e.tile1), b = place(e.tile2);
        if (Find(parent, a) == Find(parent, b))
            edgesToDelete.push_back(segment.first);
        else
            Union(parent, a, b);
    }

    for (IdType edgeId : edgesToDelete) {
        for (IdType j = 0; j < numSubNets; ++j) {
            SubNet& snet = net.subnets[j];
            if (!std::binary_search(snet.segments.begin(), snet.segments.end(), edgeId)) continue;
            ripUpSegment(SubNetIdType(netId, j), edgeId);
            snet.routed = 0;
        }
        TARVO_ASSERT(!nets[netId].hashedSegments.contains(edgeId));
    }

    // Every subnet takes the shortest path between its ends inside what is
    // left of the net's routing, or keeps its route when there is none.
    std::vector<std::vector<IdType>> snetPaths(numSubNets);
    for (IdType j = 0; j < numSubNets; ++j) {
        const SubNet& snet = net.subnets[j];
        IdType t1, t2;
        subnetEndTiles(*this, net, snet, t1, t2);
        if (isPathBetween(*this, snet.segments, t1, t2, cycleEnds)) {
            snetRouted[j] = true;
            snetPaths[j] = snet.segments;
            continue;
        }
        CostType pathCost = 0.0;
        unsigned hSegs = 0, vSegs = 0, vias = 0, bends = 0;
        if (tracePath(netId, t1, t2, pathCost, snetPaths[j], hSegs, vSegs, vias, bends)) {
            snetRouted[j] = true;
        } else {
            snetRouted[j] = snet.routed;
            snetPaths[j] = snet.segments;
        }
    }
    // Every structure a route touches is keyed by edge or tile, so a subnet
    // whose path is the route it has needs no rip-up.
    for (IdType j = 0; j < numSubNets; ++j) {
        const SubNetIdType id(netId, j);
        std::sort(snetPaths[j].begin(), snetPaths[j].end());
        if (snetPaths[j] != net.subnets[j].segments) {
            ripUpSubNet(id);
            for (IdType e : snetPaths[j]) addSegment(id, e);
        }
        TARVO_ASSERT(!beforeRouted[j] || snetRouted[j]);
        net.subnets[j].routed = snetRouted[j];
    }
}
