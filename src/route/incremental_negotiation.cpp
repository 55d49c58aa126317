// The negotiation of an incremental call: the changed subnets, and the
// nets whose routes cross the overflow they add, ripped up and routed again
// with the negotiated cost wherever an edge is overfull, short subnets
// first; the best routing seen is kept, and what overflow it leaves is
// detoured around where a route within the capacities exists.

#include <algorithm>
#include <iostream>
#include <iterator>

#include "route/incremental_route.h"
#include "route/incremental_steps.h"
#include "route/planar_reachability.h"
#include "route/rip_up_state.h"

using namespace incremental;

namespace {

// Rip-up iterations of the changed subnets at most, and without a better
// routing at most: what overflow is left then is detoured around, which
// costs less than a long tail of iterations.
const uint32_t maxIterations = 30;
const uint32_t maxIterationsWithoutGain = 3;
// The longest subnet of a net the moves did not reach that makes way for
// the changes: its box's half perimeter at most this part of the grid's.
// Longer ones search far beyond the changes for every re-route, and where
// they move, their new routes take more bends, which cost vias on the
// layers; the short ones make way with less (on a congested 100k-net
// design, a twentieth of the grid's half perimeter gives a quarter less
// negotiation and less wire and vias than 0.3; a thirtieth left overflow
// to the detour step that it could not remove).
const double maxKeptSpan = 0.05;

}  // namespace

void IncrementalRoute::saveMovedRoutes() {
    for (MovedNet& moved : movedNets) {
        const std::vector<SubNet>& subnets = r.nets[moved.net].subnets;
        moved.best.resize(subnets.size());
        for (IdType k = 0; k < subnets.size(); ++k) moved.best[k] = subnets[k].segments;
    }
}

void IncrementalRoute::restoreMovedRoutes() {
    for (const MovedNet& moved : movedNets)
        for (IdType k = 0; k < moved.best.size(); ++k) {
            const SubNetIdType id(moved.net, k);
            if (r.nets[moved.net].subnets[k].segments == moved.best[k]) continue;
            r.ripUpSubNet(id);
            for (IdType e : moved.best[k]) r.addSegment(id, e);
            r.nets[moved.net].subnets[k].routed = 1;
        }
}

void IncrementalRoute::markChanged(SubNetIdType id) { newlyChanged.push_back(id); }

// The subnets marked since the last merge join `changed` in one pass: an
// insertion each would move half the sorted list every time.
void IncrementalRoute::mergeChanged() {
    std::sort(newlyChanged.begin(), newlyChanged.end());
    newlyChanged.erase(std::unique(newlyChanged.begin(), newlyChanged.end()), newlyChanged.end());
    const size_t before = changed.size();
    std::copy_if(newlyChanged.begin(), newlyChanged.end(), std::back_inserter(changed),
                 [&](const SubNetIdType& id) {
                     return !std::binary_search(changed.begin(), changed.begin() + before, id);
                 });
    std::inplace_merge(changed.begin(), changed.begin() + before, changed.end());
    newlyChanged.clear();
}

// Raises the history costs, then re-routes every subnet that crosses an
// overfull edge (only the nets of movedNets are kept on the planar grid in
// full, so no other is seen); false when none was due.
bool IncrementalRoute::rerouteOverfull(uint32_t& rerouted) {
    RipUpState s;
    r.updateHistoryCosts(s);
    std::vector<SubNetIdType> due;
    for (IdType e : s.illegalEdges)
        due.insert(due.end(), r.edges[e].subnets.begin(), r.edges[e].subnets.end());
    std::sort(due.begin(), due.end());
    due.erase(std::unique(due.begin(), due.end()), due.end());
    // Short subnets first: a long one is routed again only when the short
    // ones left its edges overfull, and only when it is one of the changed
    // subnets or short enough (its search spans its whole box).
    const uint32_t maxSpan = uint32_t(maxKeptSpan * double(r.xTiles + r.yTiles));
    std::vector<std::pair<uint32_t, SubNetIdType>> bySpan;
    for (const SubNetIdType& id : due) {
        const uint32_t span = subnetSpan(r, id);
        if (span <= maxSpan || contains(changed, id)) bySpan.emplace_back(span, id);
    }
    std::sort(bySpan.begin(), bySpan.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    // Where the short ones keep coming back to the same edges, the long ones,
    // which have more ways around, go first.
    if (stalled) std::reverse(bySpan.begin(), bySpan.end());
    due.clear();
    for (const auto& s : bySpan) due.push_back(s.second);
    const DLMCost dlm(r);
    rerouted = 0;
    for (const SubNetIdType& id : due) {
        const Net& net = r.nets[id.netId];
        const SubNet& snet = net.subnets[id.subId];
        unsigned congested = 0;
        const float price = r.routePrice(snet, dlm, congested);
        if (snet.routed && congested == 0) continue;
        const Point& p1 = net.points[snet.one];
        const Point& p2 = net.points[snet.two];
        SearchRequest request;
        request.botleft = Point(std::min(p1.x, p2.x), std::min(p1.y, p2.y), p1.z);
        request.topright = Point(std::max(p1.x, p2.x), std::max(p1.y, p2.y), p2.z);
        request.maxCost = double(price);
        request.countNewSteps = true;
        r.ripUpSubNet(id);
        r.routeSubNet(id, request, dlm);
        markChanged(id);
        ++rerouted;
        if (r.overfullEdges == 0) break;
    }
    mergeChanged();
    return rerouted > 0;
}

// One track more or less on a planar edge, outside any subnet's
// bookkeeping, with the overflow totals kept.
void IncrementalRoute::shiftUsage(IdType e, int delta) {
    CapType& usage = r.edgeUsages[e];
    const CapType capacity = r.edgeCaps[e];
    const CapType before = usage > capacity ? CapType(usage - capacity) : CapType(0);
    usage = CapType(int(usage) + delta);
    const CapType after = usage > capacity ? CapType(usage - capacity) : CapType(0);
    r.totalOverflow = r.totalOverflow - before + after;
    if (after == 0 && before != 0) --r.overfullEdges;
    if (after != 0 && before == 0) ++r.overfullEdges;
}

// A net on the planar grid in full counts once on each planar edge, but its
// layered routes may cross one gcell side on two layers and then hold two
// tracks there. While those routes may be kept, the tracks beyond the
// first stay held, so that the negotiation leaves room for them.
void IncrementalRoute::holdExtraTracks(const std::vector<std::vector<IdType>>& layered) {
    std::vector<IdType>& edges = scratchIds;
    edges.clear();
    for (const std::vector<IdType>& route : layered)
        edges.insert(edges.end(), route.begin(), route.end());
    sortDistinct(edges);
    std::vector<IdType> planar;
    appendProjection(r, edges, planar);
    countedSet(planar, scratchEntries);
    for (const auto& entry : scratchEntries)
        for (uint32_t k = 1; k < entry.second; ++k) shiftUsage(entry.first, +1);
}

// Takes a net the moves did not reach onto the planar grid in full, so that
// its subnets can make way.
void IncrementalRoute::adoptNet(IdType n, std::vector<IdType>& edges) {
    Net& net = r.nets[n];
    for (uint32_t k = keptStart[n]; k < keptStart[n + 1]; ++k) shiftUsage(keptPlanar[k], -1);
    MovedNet adopted{n, std::vector<std::vector<IdType>>(net.subnets.size()),
                     std::vector<uint8_t>(net.subnets.size(), 1), {}};
    for (IdType k = 0; k < net.subnets.size(); ++k) {
        adopted.layered[k].swap(net.subnets[k].segments);
        edges.clear();
        appendProjection(r, adopted.layered[k], edges);
        sortDistinct(edges);
        for (IdType e : edges) r.addSegment(SubNetIdType(n, k), e);
    }
    // The tracks beyond the first on a side, as holdExtraTracks counts them.
    for (uint32_t k = keptStart[n] + 1; k < keptStart[n + 1]; ++k)
        if (keptPlanar[k] == keptPlanar[k - 1]) shiftUsage(keptPlanar[k], +1);
    for (const SubNet& snet : net.subnets) adopted.best.push_back(snet.segments);
    netMoved[n] = 1;
    movedNets.push_back(std::move(adopted));
}

// For every planar edge, the nets the moves did not reach that cross it, in
// ascending order: built once, when the first nets join the negotiation.
void IncrementalRoute::indexCrossingNets() {
    std::vector<uint32_t> count(r.edges.size() + 1, 0);
    auto eachNet = [&](auto visit) {
        for (IdType n = 0; n < r.nets.size(); ++n) {
            if (netMoved[n]) continue;
            for (uint32_t k = keptStart[n]; k < keptStart[n + 1]; ++k)
                if (k == keptStart[n] || keptPlanar[k] != keptPlanar[k - 1]) visit(n, keptPlanar[k]);
        }
    };
    eachNet([&](IdType, IdType e) { ++count[e + 1]; });
    for (size_t e = 1; e < count.size(); ++e) count[e] += count[e - 1];
    crossingStart = count;
    crossingNets.resize(count.back());
    eachNet([&](IdType n, IdType e) { crossingNets[count[e]++] = n; });
}

// The nets whose routes cross an overfull edge join the negotiation: without
// them, only the changed subnets could make way. Each edge brings its nets
// in once, the first time it is overfull.
void IncrementalRoute::adoptNetsOnOverflow() {
    if (r.overfullEdges == 0) return;
    if (adoptedFor.empty()) {
        adoptedFor.assign(r.edges.size(), 0);
        indexCrossingNets();
    }
    std::vector<IdType> adopt;
    for (IdType e = 0; e < r.edges.size(); ++e) {
        if (r.edgeUsages[e] <= r.edgeCaps[e] || adoptedFor[e]) continue;
        adoptedFor[e] = 1;
        for (uint32_t k = crossingStart[e]; k < crossingStart[e + 1]; ++k)
            if (!netMoved[crossingNets[k]]) adopt.push_back(crossingNets[k]);
    }
    if (adopt.empty()) return;
    sortDistinct(adopt);
    std::vector<IdType> edges;
    for (IdType n : adopt) adoptNet(n, edges);
    std::sort(movedNets.begin(), movedNets.end(),
              [](const MovedNet& a, const MovedNet& b) { return a.net < b.net; });
    std::cout << "incremental call: " << adopt.size() << " more nets cross the added overflow"
              << std::endl;
}

// What the negotiation left overfull: the subnets on such an edge, short ones
// first, take a route that keeps within every capacity, however long, where
// one exists, until the edge holds no more than its capacity. A subnet with
// no such route keeps the one it has.
void IncrementalRoute::detourLastOverflow() {
    const DLMCost dlm(r);
    SearchRequest anywhere = r.wholeGrid(SearchRequest());
    anywhere.allowOverflow = false;
    anywhere.countNewSteps = true;
    std::vector<IdType> old, path;
    uint32_t detoured = 0;
    PlanarReachability reach(r);
    for (IdType e = 0; e < r.edges.size(); ++e) {
        if (r.edgeUsages[e] <= r.edgeCaps[e]) continue;
        std::vector<std::pair<uint32_t, SubNetIdType>> bySpan;
        for (const SubNetIdType& id : r.edges[e].subnets)
            bySpan.emplace_back(subnetSpan(r, id), id);
        std::sort(bySpan.begin(), bySpan.end());
        for (const auto& entry : bySpan) {
            if (r.edgeUsages[e] <= r.edgeCaps[e]) break;
            const SubNetIdType id = entry.second;
            const Net& net = r.nets[id.netId];
            SubNet& snet = r.nets[id.netId].subnets[id.subId];
            old = snet.segments;
            r.ripUpSubNet(id);
            path.clear();
            RouteShape shape = None;
            // The planar grid has one layer: pins above it are searched on it.
            const Point& a = net.points[snet.one];
            const Point& b = net.points[snet.two];
            const Point from(a.x, a.y, 0), to(b.x, b.y, 0);
            // A search that finds nothing covers all the grid it can reach:
            // the flood tells first whether there is anything to find.
            if (reach.joined(net.hashedSegments, r.xyzToTileId(a.x, a.y, 0),
                             r.xyzToTileId(b.x, b.y, 0)))
                r.routeMazeConstrain(id, from, to, anywhere, dlm, path, shape);
            for (IdType k : path.empty() ? old : path) r.addSegment(id, k);
            snet.routed = 1;
            if (path.empty()) continue;
            markChanged(id);
            ++detoured;
        }
    }
    mergeChanged();
    std::cout << "incremental call: " << detoured
              << " subnets detoured around the overflow left, overflow added: " << r.totalOverflow
              << std::endl;
}

// A subnet that made way goes back to the planar route it had wherever that
// fits again once the negotiation is over (its net holds the edge already,
// or the edge has a free track): its layers come back with it, where a new
// route would be put on the layers that the others left.
void IncrementalRoute::returnWhereRoom() {
    std::vector<IdType> old, current;
    size_t m = 0;
    uint32_t returned = 0;
    for (const SubNetIdType& id : changed) {
        while (movedNets[m].net < id.netId) ++m;
        const MovedNet& moved = movedNets[m];
        if (!moved.kept[id.subId]) continue;
        SubNet& snet = r.nets[id.netId].subnets[id.subId];
        old.clear();
        appendProjection(r, moved.layered[id.subId], old);
        sortDistinct(old);
        if (old == snet.segments) continue;
        current = snet.segments;
        r.ripUpSubNet(id);
        const SegmentHash& own = r.nets[id.netId].hashedSegments;
        const bool fits = std::all_of(old.begin(), old.end(), [&](IdType e) {
            return own.contains(e) || r.edgeUsages[e] < r.edgeCaps[e];
        });
        for (IdType e : fits ? old : current) r.addSegment(id, e);
        snet.routed = 1;
        returned += fits;
    }
    std::cout << "incremental call: " << returned << " subnets back on their earlier routes"
              << std::endl;
}

void IncrementalRoute::negotiate() {
    saveMovedRoutes();
    uint32_t bestOverflow = r.totalOverflow;
    double bestWire = r.wireCost();
    uint32_t sinceBest = 0;
    while (r.overfullEdges > 0 && negotiationIterations < maxIterations &&
           negotiationIterations < r.params.maxRipIter) {
        adoptNetsOnOverflow();
        stalled = sinceBest >= 2;
        uint32_t rerouted = 0;
        const bool any = rerouteOverfull(rerouted);
        ++iterations;
        ++negotiationIterations;
        std::cout << "incremental rip-up iteration " << negotiationIterations << ": " << rerouted
                  << " subnets routed again, overflow added: " << r.totalOverflow << std::endl;
        const double wire = r.wireCost();
        if (r.totalOverflow < bestOverflow ||
            (r.totalOverflow == bestOverflow && wire < bestWire)) {
            bestOverflow = r.totalOverflow;
            bestWire = wire;
            sinceBest = 0;
            saveMovedRoutes();
        } else if (++sinceBest >= maxIterationsWithoutGain || !any) {
            break;
        }
    }
    if (r.totalOverflow > bestOverflow ||
        (r.totalOverflow == bestOverflow && r.wireCost() > bestWire)) {
        std::cout << "Reinstating old solution" << std::endl;
        restoreMovedRoutes();
    }
    if (r.overfullEdges > 0) detourLastOverflow();
    returnWhereRoom();
    r.releaseHeldLoads(heldCaps);
    heldCaps.clear();
    std::vector<IdType>().swap(keptPlanar);
    std::vector<IdType>().swap(crossingNets);
    std::cout << "incremental call: overflow on the planar grid: " << r.totalOverflow << std::endl;
    r.ripUpEnd.stop = "incremental";
    r.ripUpEnd.iterations += negotiationIterations;
}
