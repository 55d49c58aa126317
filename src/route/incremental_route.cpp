// The incremental call: import, moves, the mending of moved nets, the
// planar routing of the changed subnets, their layers and their greedy
// improvement (the negotiation between them is in
// route/incremental_negotiation.cpp).

#include "route/incremental_route.h"

#include <algorithm>
#include <iostream>

#include "route/incremental_steps.h"
#include "route/layer_assignment.h"
#include "route/net_repair.h"

using namespace incremental;

namespace {

// The changed subnets lie in the congested parts of the design, where a
// re-route on the layers over the subnet's whole box rarely finds more than
// one near its route: greedy improvement keeps within this many gcells of
// the route it improves (or within -greedyCorridor, when that is set).
const unsigned defaultCorridor = 3;

size_t movableNodes(const Tarvo& r) {
    return size_t(std::count_if(r.nodes.begin(), r.nodes.end(),
                                [](const Node& n) { return n.type == MOVEABLE; }));
}

size_t distinctNodes(const std::vector<NodeMove>& moves) {
    std::vector<IdType> ids;
    for (const NodeMove& m : moves) ids.push_back(m.node);
    std::sort(ids.begin(), ids.end());
    return size_t(std::unique(ids.begin(), ids.end()) - ids.begin());
}

// After a large move: every net built again from the new placement and
// routed from scratch.
void routeFromScratch(Tarvo& r, const std::vector<NodeMove>& moves) {
    for (const NodeMove& move : moves) applyNodeMove(r, move);
    for (IdType n = 0; n < r.nets.size(); ++n) {
        r.clearNet(n);
        if (r.buildNet(n) > 0) ++r.routableNets;
    }
    r.fullorder.clear();
    r.fullnetorder.clear();
    r.buildWorkingOrders();
    std::cout << "***Initial routing***" << std::endl;
    r.doInitialRouting();
}

}  // namespace

std::unique_ptr<IncrementalRoute> IncrementalRoute::start(Tarvo& r) {
    const TarvoParams& params = r.params;
    std::cout << "***Importing run state***" << std::endl;
    std::cout << "reading " << params.readRunStateFile << " ..." << std::endl;
    RunState state = readRunState(r, params.readRunStateFile);
    std::vector<NodeMove> moves;
    if (params.readNewPL) {
        std::cout << std::endl << "reading updated placement file..." << std::endl;
        moves = readPlacementMoves(r, params.readNewPLFile);
    }
    const size_t moved = distinctNodes(moves), movable = movableNodes(r);
    if (moved > 0 && 3 * moved >= movable) {
        std::cout << "incremental call: " << moved << " of " << movable
                  << " movable cells moved, a third or more: routing the whole design instead"
                  << std::endl;
        routeFromScratch(r, moves);
        return nullptr;
    }
    auto route = std::make_unique<IncrementalRoute>(r, std::move(state));
    route->importNegotiation();
    route->applyMoves(moves);
    route->installRoutes();
    std::cout << "***Imported run state***" << std::endl;
    return route;
}

IncrementalRoute::IncrementalRoute(Tarvo& router, RunState&& runState)
    : r(router), state(std::move(runState)), netMoved(router.nets.size(), 0) {}

void IncrementalRoute::importNegotiation() {
    r.edgeCosts = state.planarCosts;
    std::vector<EdgeCost>().swap(state.planarCosts);
    viaFactor = r.params.viaFactor = state.viaFactor;
    r.params.historyIncrement = state.historyIncrement;
    r.params.weakCostFunction = state.weakCostFunction;
    r.ripUpEnd.iterations = state.ripUpIterations;
    // The negotiated cost, not the first routing's.
    iterations = std::max<uint32_t>(state.ripUpIterations, 1);
}

void IncrementalRoute::applyMoves(const std::vector<NodeMove>& moves) {
    std::vector<IdType> nets;
    for (const NodeMove& move : moves) {
        applyNodeMove(r, move);
        nets.insert(nets.end(), r.nodeIdToNetIdx[move.node].begin(),
                    r.nodeIdToNetIdx[move.node].end());
    }
    sortDistinct(nets);
    for (IdType n : nets) {
        netMoved[n] = 1;
        movedNets.push_back({n, {}, {}, {}});
    }
    std::cout << "incremental call: " << distinctNodes(moves) << " cells moved, " << nets.size()
              << " nets touched" << std::endl;
}

// Every net takes the subnets and layered routes of the run state; a moved
// net is mended from them.
void IncrementalRoute::installRoutes() {
    size_t m = 0;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        if (netMoved[n]) {
            repairMovedNet(movedNets[m++]);
            continue;
        }
        Net& net = r.nets[n];
        net.subnets.assign(state.subnetCount(n), SubNet());
        for (IdType k = 0; k < net.subnets.size(); ++k) {
            const size_t s = state.netStart[n] + k;
            const RunState::Subnet& stored = state.subnets[s];
            SubNet& snet = net.subnets[k];
            snet.one = stored.one;
            snet.two = stored.two;
            snet.routed = stored.routed;
            snet.segments.assign(state.segments.begin() + state.segmentStart[s],
                                 state.segments.begin() + state.segmentStart[s + 1]);
        }
    }
    state = RunState();
    r.fullorder.clear();
    r.fullnetorder.clear();
    r.buildWorkingOrders();
    std::cout << "subnets to route again: " << changed.size() << std::endl;
}

void IncrementalRoute::repairMovedNet(MovedNet& moved) {
    const IdType n = moved.net;
    Net& net = r.nets[n];
    const std::vector<Point> oldPoints = net.points;
    std::vector<std::pair<CoordType, CoordType>> oldEnds;
    std::vector<uint8_t> oldRouted;
    for (size_t s = state.netStart[n]; s < state.netStart[n + 1]; ++s) {
        oldEnds.emplace_back(state.subnets[s].one, state.subnets[s].two);
        oldRouted.push_back(state.subnets[s].routed);
    }
    r.clearNet(n);
    r.buildNet(n);
    const NetRepair repair = repairNet(oldPoints, oldEnds, net.points);
    net.subnets.assign(repair.subnets.size(), SubNet());
    moved.layered.assign(repair.subnets.size(), std::vector<IdType>());
    moved.kept.assign(repair.subnets.size(), 0);
    for (IdType k = 0; k < net.subnets.size(); ++k) {
        const NetRepair::Subnet& s = repair.subnets[k];
        net.subnets[k].one = s.one;
        net.subnets[k].two = s.two;
        if (s.kept == NetRepair::noKept) {
            changed.push_back(SubNetIdType(n, k));
            continue;
        }
        const size_t old = state.netStart[n] + s.kept;
        moved.kept[k] = 1;
        net.subnets[k].routed = oldRouted[s.kept];
        moved.layered[k].assign(state.segments.begin() + state.segmentStart[old],
                                state.segments.begin() + state.segmentStart[old + 1]);
    }
    if (!net.subnets.empty()) ++r.routableNets;
}

// The planar usage of every kept route: its layered edges projected on the
// planar grid, once per net and layer. Only the moved nets' routes are kept in full
// on the planar grid (their subnets are the only ones negotiated).
void IncrementalRoute::planarUsage() {
    std::vector<IdType> edges, layered;
    r.totalSegments = r.totalVias = 0;
    keptStart.assign(r.nets.size() + 1, 0);
    keptPlanar.clear();
    for (IdType n = 0; n < r.nets.size(); ++n) {
        keptStart[n] = uint32_t(keptPlanar.size());
        if (netMoved[n]) continue;
        planarDemand(r, r.nets[n], layered, edges);
        std::sort(edges.begin(), edges.end());
        for (IdType e : edges) ++r.edgeUsages[e];
        keptPlanar.insert(keptPlanar.end(), edges.begin(), edges.end());
    }
    keptStart[r.nets.size()] = uint32_t(keptPlanar.size());
    r.totalOverflow = r.overfullEdges = 0;
    for (IdType e = 0; e < r.edges.size(); ++e)
        if (r.edgeUsages[e] > r.edgeCaps[e]) {
            r.totalOverflow += r.edgeUsages[e] - r.edgeCaps[e];
            ++r.overfullEdges;
        }
    for (const MovedNet& moved : movedNets) {
        for (IdType k = 0; k < moved.layered.size(); ++k) {
            edges.clear();
            appendProjection(r, moved.layered[k], edges);
            sortDistinct(edges);
            for (IdType e : edges) r.addSegment(SubNetIdType(moved.net, k), e);
        }
        holdExtraTracks(moved.layered);
    }
}

void IncrementalRoute::routeChanges() {
    planarUsage();
    // The overflow the earlier routing left stays as it is: those edges keep
    // their load and count as full, so that only overflow the changes add is
    // negotiated.
    heldCaps = r.holdCurrentLoads();
    const DLMCost cost(r);
    SearchRequest request = r.noExtraBox();
    request.countNewSteps = true;
    for (const SubNetIdType& id : changed) r.routeSubNet(id, request, cost);
    std::cout << "incremental call: " << changed.size()
              << " subnets routed, overflow added: " << r.totalOverflow << std::endl;
}

// A subnet the negotiation routed again onto the planar route it had keeps
// its layers: it is no longer among the changed subnets.
void IncrementalRoute::keepReturnedRoutes() {
    std::vector<SubNetIdType> still;
    std::vector<IdType> planar;
    size_t m = 0;
    for (const SubNetIdType& id : changed) {
        while (movedNets[m].net < id.netId) ++m;
        const MovedNet& moved = movedNets[m];
        TARVO_ASSERT(moved.net == id.netId);
        if (moved.kept[id.subId]) {
            planar.clear();
            appendProjection(r, moved.layered[id.subId], planar);
            sortDistinct(planar);
            if (planar == r.nets[id.netId].subnets[id.subId].segments) continue;
        }
        still.push_back(id);
    }
    std::cout << "incremental call: " << changed.size() - still.size()
              << " subnets routed again came back to their routes" << std::endl;
    changed.swap(still);
}

// The bookkeeping of a net the moves did not reach, built whole: its edges
// counted once per subnet that uses them, as commitLayeredRoute would count
// them, without user lists (it is never ripped up again). Its gcells are
// left out on a layered grid: only the searches, the cycle breaking of the
// changed nets and the 2-d via count read them.
void IncrementalRoute::commitKeptNet(IdType n, std::vector<CapType>& usage) {
    Net& net = r.nets[n];
    std::vector<IdType>& ids = scratchIds;
    ids.clear();
    for (const SubNet& snet : net.subnets)
        ids.insert(ids.end(), snet.segments.begin(), snet.segments.end());
    if (ids.empty()) return;
    countedSet(ids, scratchEntries);
    for (const auto& entry : scratchEntries) {
        const IdType e = entry.first;
        ++usage[e];
        if (r.fulledgeTypes[e] == VIA) {
            ++r.numVias[n];
            ++r.totalVias;
        } else {
            ++r.numSegments[n];
            ++r.totalSegments;
        }
    }
    net.hashedSegments.assignSorted(scratchEntries);
    if (r.numLayers > 1) return;
    const size_t edgeCount = ids.size();
    for (size_t k = 0; k < edgeCount; ++k) ids.push_back(r.fulledges[ids[k]].tile2);
    for (size_t k = 0; k < edgeCount; ++k) ids[k] = r.fulledges[ids[k]].tile1;
    countedSet(ids, scratchEntries);
    net.gCells.assignSorted(scratchEntries);
}

// A net none of whose subnets changed is never ripped up again, so its
// edges need no user lists, unless the hot-nets report reads them.
void IncrementalRoute::commitKeptRoutes(std::vector<CapType>& usage) {
    for (const MovedNet& moved : movedNets)
        for (IdType k = 0; k < moved.layered.size(); ++k) {
            const SubNetIdType id(moved.net, k);
            if (!contains(changed, id)) r.nets[id.netId].subnets[k].segments = moved.layered[k];
        }
    std::vector<uint8_t> hasChanged(r.nets.size(), 0);
    for (const SubNetIdType& id : changed) hasChanged[id.netId] = 1;
    const bool listAll = !r.params.hotNetsFile.empty();
    for (IdType n = 0; n < r.nets.size(); ++n) {
        if (!listAll && !hasChanged[n]) {
            commitKeptNet(n, usage);
            continue;
        }
        for (IdType k = 0; k < r.nets[n].subnets.size(); ++k)
            if (!contains(changed, SubNetIdType(n, k)))
                commitLayeredRoute(r, SubNetIdType(n, k), usage, true);
    }
}

void IncrementalRoute::assignLayers() {
    r.params.viaFactor = r.params.viaFactor * 2.0 / r.numLayers;
    keepReturnedRoutes();
    std::cout << std::endl << "assigning layers of " << changed.size() << " subnets" << std::endl;
    r.totalSegments = r.totalVias = 0;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        r.nets[n].hashedSegments.clear();
        r.nets[n].gCells.clear();
        r.numSegments[n] = r.numVias[n] = 0;
    }
    std::vector<CapType> usage(r.fulledges.size(), 0);
    commitKeptRoutes(usage);
    movedNets.clear();
    assignLayersOf(r, changed, usage);
    r.totalOverflow = r.overfullEdges = 0;
    for (IdType e = 0; e < usage.size(); ++e) {
        if (usage[e] <= r.fulledgeCaps[e]) continue;
        r.totalOverflow += usage[e] - r.fulledgeCaps[e];
        ++r.overfullEdges;
    }
    r.exchangeGrids();
    r.edgeUsages.swap(usage);
    r.edgeCosts.assign(r.edges.size(), EdgeCost());
    assignPinLayersOf(r, changed);
    std::cout << "after layer assignment" << std::endl;
    r.printStatistics(true, false);
}

void IncrementalRoute::improve() {
    if (r.params.maxGreedyIter == 0) return;
    const std::vector<std::pair<IdType, CapType>> saved = r.holdCurrentLoads();
    std::cout << "performing " << r.params.maxGreedyIter << " greedy improvement iteration(s) on "
              << changed.size() << " subnets" << std::endl;
    std::vector<IdType> prevPath;
    const unsigned greedyCorridor =
        r.params.greedyCorridor ? r.params.greedyCorridor : defaultCorridor;
    for (iterations = 1; iterations <= r.params.maxGreedyIter; ++iterations) {
        bool any = false;
        for (const SubNetIdType& id : changed)
            any = r.greedyReroute(id, prevPath, greedyCorridor) || any;
        if (!any) break;
    }
    r.releaseHeldLoads(saved);
}
