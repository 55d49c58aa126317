// Clusters of overfull edges and the choice of subnets to rip up in each.
// A cluster is what a breadth-first search from an overfull edge reaches
// through busy edges (vias, overfull edges, or edges at three quarters of
// their capacity or more), so the search never leaves the congested region.
// Within a cluster, subnets take turns by their rip-up period (modulus), and
// a net whose turn has come takes its other crossing subnets along.

#include <algorithm>
#include <iostream>

#include "Tarvo.h"
#include "route/rip_up_state.h"
#include "route/subnet_ordering.h"

void Tarvo::clusterOverfullEdges(RipUpState& s) {
    s.clusterEdges.clear();
    s.groupedEdges.clear();
    for (IdType edge : s.illegalEdges) {
        TARVO_ASSERT(edgeUsages[edge] > edgeCaps[edge]);
        if (s.visitedEdges.isBitSet(edge)) continue;
        EdgeCluster currGroup;
        currGroup.start = uint32_t(s.clusterEdges.size());
        s.bfsQ.clear();
        s.bfsQ.push_back(edge);
        // bfsQ is read from the front by index: a first-in first-out queue
        // whose storage is kept for the next cluster.
        for (size_t head = 0; head < s.bfsQ.size(); ++head) {
            const IdType currEdge = s.bfsQ[head];
            if (s.visitedEdges.isBitSet(currEdge)) continue;
            s.visitedEdges.setBit(currEdge);
            if (edgeUsages[currEdge] > edgeCaps[currEdge]) s.clusterEdges.push_back(currEdge);
            if (edgeTypes[currEdge] == VIA || edgeUsages[currEdge] >= (3 * edgeCaps[currEdge]) / 4)
                expandCluster(currEdge, s.bfsQ);
        }
        currGroup.count = uint32_t(s.clusterEdges.size() - currGroup.start);
        TARVO_ASSERT(currGroup.size() > 0);
        s.groupedEdges.push_back(currGroup);
    }
    s.visitedEdges.clear();
}

// Queues the edges around both ends of an edge: for each end, -x, +x, -y,
// +y, -z, +z, leaving out the edge itself.
void Tarvo::expandCluster(IdType edgeId, std::vector<IdType>& bfsQ) const {
    for (IdType tileId : {edges[edgeId].tile1, edges[edgeId].tile2}) {
        const EdgesAround a = routingGrid.edgesAround(tileIdToXYZ(tileId));
        for (IdType e : {a.minusX, a.plusX, a.minusY, a.plusY, a.minusZ, a.plusZ})
            if (e != noId && e != edgeId) bfsQ.push_back(e);
    }
}

bool Tarvo::selectRipUps(const EdgeCluster& cluster, RipUpState& s) {
    s.groupOverflow = 0;
    for (const IdType* e = s.begin(cluster); e != s.end(cluster); ++e)
        s.groupOverflow += edgeOverflow(*e);
    // No overflow left at all: the cluster has nothing to offer either.
    s.groupRatio = totalOverflow == 0 ? 0.0 : double(s.groupOverflow) / double(totalOverflow);
    s.numIllegalEdges = 0;
    s.subnetsToRip.clear();
    for (const IdType* e = s.begin(cluster); e != s.end(cluster); ++e) {
        if (edgeUsages[*e] <= edgeCaps[*e]) continue;
        ++s.numIllegalEdges;
        for (const SubNetIdType& id : edges[*e].subnets) {
            if (totalOverflow <= 150 && !s.recalcModulus1) {
                calcModulusNorm();
                s.recalcModulus1 = true;
            }
            const unsigned m = nets[id.netId].subnets[id.subId].modulus;
            const uint32_t turn = uint32_t(iterations + uint32_t(id.netId) + uint32_t(id.subId));
            if (iterations == 0 || m == 0 || turn % m == 0)
                s.subnetsToRip.emplace_back(id, true);
            else if (s.groupRatio <= 0.75)
                s.subnetsToRip.emplace_back(id, false);
        }
    }
    if (s.subnetsToRip.empty()) return false;
    s.groupOFRatio = 0.5 * double(s.groupOverflow) / double(s.numIllegalEdges);
    return true;
}

namespace {

bool sameCandidate(const std::pair<SubNetIdType, bool>& a, const std::pair<SubNetIdType, bool>& b) {
    return a.first == b.first && a.second == b.second;
}

// A net with one flagged candidate has all its candidates flagged.
void flagSiblings(std::vector<std::pair<SubNetIdType, bool>>& candidates) {
    for (size_t runStart = 0; runStart < candidates.size();) {
        size_t runEnd = runStart;
        bool flagged = false;
        while (runEnd < candidates.size() &&
               candidates[runEnd].first.netId == candidates[runStart].first.netId)
            flagged |= candidates[runEnd++].second;
        if (flagged)
            for (size_t k = runStart; k < runEnd; ++k) candidates[k].second = true;
        runStart = runEnd;
    }
}

}  // namespace

void Tarvo::filterRipUps(RipUpState& s, const DLMCost& dlm) {
    auto& candidates = s.subnetsToRip;
    // Stable, so that candidates of one net keep the order they were found in.
    std::stable_sort(candidates.begin(), candidates.end(), CompareByNetId());
    candidates.erase(std::unique(candidates.begin(), candidates.end(), sameCandidate),
                     candidates.end());
    flagSiblings(candidates);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), ShouldRR()),
                     candidates.end());

    s.subNetsToRip.clear();
    for (const auto& c : candidates) s.subNetsToRip.push_back(c.first);
    std::sort(s.subNetsToRip.begin(), s.subNetsToRip.end());
    s.subNetsToRip.erase(std::unique(s.subNetsToRip.begin(), s.subNetsToRip.end()),
                         s.subNetsToRip.end());
    if (!s.rebuild) return;

    s.netsToRebuild.clear();
    for (const SubNetIdType& id : s.subNetsToRip)
        if (s.netsToRebuild.empty() || s.netsToRebuild.back() != id.netId)
            s.netsToRebuild.push_back(IdType(id.netId));
    std::cout << "Rebuilding " << s.netsToRebuild.size() << " nets" << std::endl;
    for (IdType netId : s.netsToRebuild) redoTree(netId, true, true, true, dlm);
}
