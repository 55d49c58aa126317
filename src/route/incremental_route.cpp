// The incremental call: import, moves, the mending of moved nets, the
// planar routing and negotiation of the changed subnets, their layers and
// their greedy improvement.

#include "route/incremental_route.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "route/layer_assignment.h"
#include "route/net_repair.h"
#include "route/rip_up_state.h"

namespace {

// Rip-up iterations of the changed subnets at most, and without a better
// routing at most.
const uint32_t maxIterations = 30;
const uint32_t maxIterationsWithoutGain = 5;
// The longest subnet of a net the moves did not reach that makes way for
// the changes: its box's half perimeter at most this part of the grid's.
// Longer ones search most of the grid for every re-route, for little gain.
const double maxKeptSpan = 0.3;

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

void moveNode(Tarvo& r, const NodeMove& move) {
    Shape& outline = r.nodes[move.node].shapes[0];
    std::cout << "node " << r.nodes[move.node].name << " has changed from " << outline.lowerLeftX
              << "," << outline.lowerLeftY << " to " << move.x << "," << move.y << std::endl;
    outline.lowerLeftX = move.x;
    outline.lowerLeftY = move.y;
}

// After a large move: every net built again from the new placement and
// routed from scratch.
void routeFromScratch(Tarvo& r, const std::vector<NodeMove>& moves) {
    for (const NodeMove& move : moves) moveNode(r, move);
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

// The planar routing-grid edge under a layered edge (full names, before the
// grids are exchanged); noId for a via.
IdType planarEdgeOf(const Tarvo& r, IdType e) {
    const EdgeType type = r.fulledgeTypes[e];
    if (type != HORIZ && type != VERT) return noId;
    const IdType inPlane = r.fulledges[e].tile1 % r.xyTiles;
    const Tile& t = r.tiles[0][inPlane / r.xTiles][inPlane % r.xTiles];
    return type == HORIZ ? t.incX : t.incY;
}

// Appends the planar edges under a layered route.
void appendProjection(const Tarvo& r, const std::vector<IdType>& layered, std::vector<IdType>& out) {
    for (IdType e : layered) {
        const IdType planar = planarEdgeOf(r, e);
        if (planar != noId) out.push_back(planar);
    }
}

void sortDistinct(std::vector<IdType>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool contains(const std::vector<SubNetIdType>& sorted, const SubNetIdType& id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// Half the perimeter of a subnet's box, in gcells.
uint32_t subnetSpan(const Tarvo& r, const SubNetIdType& id) {
    const Net& net = r.nets[id.netId];
    const SubNet& snet = net.subnets[id.subId];
    const Point& a = net.points[snet.one];
    const Point& b = net.points[snet.two];
    return uint32_t(std::abs(int(a.x) - int(b.x)) + std::abs(int(a.y) - int(b.y)));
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
        moveNode(r, move);
        movedNodes.push_back(move.node);
        nets.insert(nets.end(), r.nodeIdToNetIdx[move.node].begin(),
                    r.nodeIdToNetIdx[move.node].end());
    }
    sortDistinct(nets);
    for (IdType n : nets) {
        netMoved[n] = 1;
        movedNets.push_back({n, {}});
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
    for (IdType k = 0; k < net.subnets.size(); ++k) {
        const NetRepair::Subnet& s = repair.subnets[k];
        net.subnets[k].one = s.one;
        net.subnets[k].two = s.two;
        if (s.kept == NetRepair::noKept) {
            changed.push_back(SubNetIdType(n, k));
            continue;
        }
        const size_t old = state.netStart[n] + s.kept;
        net.subnets[k].routed = oldRouted[s.kept];
        moved.layered[k].assign(state.segments.begin() + state.segmentStart[old],
                                state.segments.begin() + state.segmentStart[old + 1]);
    }
    if (!net.subnets.empty()) ++r.routableNets;
}

// The planar usage of every kept route: its layered edges projected on the
// planar grid, once per net. Only the moved nets' routes are kept in full
// on the planar grid (their subnets are the only ones negotiated).
void IncrementalRoute::planarUsage() {
    std::vector<IdType> edges;
    r.totalSegments = r.totalVias = 0;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        if (netMoved[n]) continue;
        edges.clear();
        for (const SubNet& snet : r.nets[n].subnets) appendProjection(r, snet.segments, edges);
        sortDistinct(edges);
        for (IdType e : edges) ++r.edgeUsages[e];
    }
    r.totalOverflow = r.overfullEdges = 0;
    for (IdType e = 0; e < r.edges.size(); ++e)
        if (r.edgeUsages[e] > r.edgeCaps[e]) {
            r.totalOverflow += r.edgeUsages[e] - r.edgeCaps[e];
            ++r.overfullEdges;
        }
    for (const MovedNet& moved : movedNets)
        for (IdType k = 0; k < moved.layered.size(); ++k) {
            edges.clear();
            appendProjection(r, moved.layered[k], edges);
            sortDistinct(edges);
            for (IdType e : edges) r.addSegment(SubNetIdType(moved.net, k), e);
        }
}

// The overflow the earlier routing left stays as it is: those edges keep
// their load and count as full, so that only overflow the changes add is
// negotiated.
void IncrementalRoute::holdLoads() {
    for (IdType e = 0; e < r.edges.size(); ++e) {
        if (r.edgeUsages[e] <= r.edgeCaps[e]) continue;
        heldCaps.emplace_back(e, r.edgeCaps[e]);
        r.edgeCaps[e] = r.edgeUsages[e];
    }
    r.totalOverflow = r.overfullEdges = 0;
}

void IncrementalRoute::releaseLoads() {
    for (const auto& held : heldCaps) r.edgeCaps[held.first] = held.second;
    heldCaps.clear();
}

void IncrementalRoute::routeChanges() {
    planarUsage();
    holdLoads();
    const DLMCost cost(r);
    const SearchRequest request = r.noExtraBox();
    for (const SubNetIdType& id : changed) r.routeSubNet(id, request, cost);
    std::cout << "incremental call: " << changed.size() << " subnets routed, overflow added: "
              << r.totalOverflow << std::endl;
}

void IncrementalRoute::saveMovedRoutes() {
    bestRoutes.clear();
    for (const MovedNet& moved : movedNets)
        for (const SubNet& snet : r.nets[moved.net].subnets) bestRoutes.push_back(snet.segments);
}

void IncrementalRoute::restoreMovedRoutes() {
    size_t k = 0;
    for (const MovedNet& moved : movedNets)
        for (IdType j = 0; j < r.nets[moved.net].subnets.size(); ++j, ++k) {
            const SubNetIdType id(moved.net, j);
            r.ripUpSubNet(id);
            for (IdType e : bestRoutes[k]) r.addSegment(id, e);
            r.nets[moved.net].subnets[j].routed = 1;
        }
}

void IncrementalRoute::markChanged(SubNetIdType id) {
    const auto at = std::lower_bound(changed.begin(), changed.end(), id);
    if (at != changed.end() && *at == id) return;
    changed.insert(at, id);
    // Its old layers no longer fit its planar route.
    const auto moved = std::lower_bound(
        movedNets.begin(), movedNets.end(), IdType(id.netId),
        [](const MovedNet& m, IdType net) { return m.net < net; });
    TARVO_ASSERT(moved != movedNets.end() && moved->net == id.netId);
    moved->layered[id.subId].clear();
}

// Re-routes every subnet (of a moved net: no other is kept on the planar
// grid) that crosses an overfull edge; false when none was due.
bool IncrementalRoute::rerouteOverfull(uint32_t& rerouted) {
    RipUpState s;
    r.updateHistoryCosts(s);
    std::vector<SubNetIdType> due;
    for (IdType e : s.illegalEdges) due.insert(due.end(), r.edges[e].subnets.begin(), r.edges[e].subnets.end());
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
        r.ripUpSubNet(id);
        r.routeSubNet(id, request, dlm);
        markChanged(id);
        ++rerouted;
        if (r.overfullEdges == 0) break;
    }
    return rerouted > 0;
}

// The planar usage of a net not kept on the planar grid taken off, as its
// own bookkeeping is about to add it again.
void IncrementalRoute::lowerUsage(IdType e) {
    CapType& usage = r.edgeUsages[e];
    const CapType capacity = r.edgeCaps[e];
    const CapType before = usage > capacity ? CapType(usage - capacity) : CapType(0);
    --usage;
    const CapType after = usage > capacity ? CapType(usage - capacity) : CapType(0);
    r.totalOverflow = r.totalOverflow - before + after;
    if (after == 0 && before != 0) --r.overfullEdges;
}

// Takes a net the moves did not reach onto the planar grid in full, so that
// its subnets can make way.
void IncrementalRoute::adoptNet(IdType n, std::vector<IdType>& edges) {
    Net& net = r.nets[n];
    edges.clear();
    for (const SubNet& snet : net.subnets) appendProjection(r, snet.segments, edges);
    sortDistinct(edges);
    for (IdType e : edges) lowerUsage(e);
    MovedNet adopted{n, std::vector<std::vector<IdType>>(net.subnets.size())};
    for (IdType k = 0; k < net.subnets.size(); ++k) {
        adopted.layered[k].swap(net.subnets[k].segments);
        edges.clear();
        appendProjection(r, adopted.layered[k], edges);
        sortDistinct(edges);
        for (IdType e : edges) r.addSegment(SubNetIdType(n, k), e);
    }
    netMoved[n] = 1;
    movedNets.push_back(std::move(adopted));
}

// The nets whose routes cross an edge the changes made overfull join the
// negotiation: without them, only the changed subnets could make way.
void IncrementalRoute::adoptNetsOnOverflow() {
    std::vector<uint8_t> overfull(r.edges.size(), 0);
    for (IdType e = 0; e < r.edges.size(); ++e) overfull[e] = r.edgeUsages[e] > r.edgeCaps[e];
    std::vector<IdType> adopt;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        if (netMoved[n]) continue;
        bool crosses = false;
        for (const SubNet& snet : r.nets[n].subnets) {
            for (IdType e : snet.segments) {
                const IdType planar = planarEdgeOf(r, e);
                if (planar != noId && overfull[planar]) crosses = true;
                if (crosses) break;
            }
            if (crosses) break;
        }
        if (crosses) adopt.push_back(n);
    }
    std::vector<IdType> edges;
    for (IdType n : adopt) adoptNet(n, edges);
    std::sort(movedNets.begin(), movedNets.end(),
              [](const MovedNet& a, const MovedNet& b) { return a.net < b.net; });
    std::cout << "incremental call: " << adopt.size() << " more nets cross the added overflow"
              << std::endl;
}

void IncrementalRoute::negotiate() {
    if (r.overfullEdges > 0) adoptNetsOnOverflow();
    saveMovedRoutes();
    uint32_t bestOverflow = r.totalOverflow;
    double bestWire = r.wireCost();
    uint32_t sinceBest = 0;
    while (r.overfullEdges > 0 && negotiationIterations < maxIterations &&
           negotiationIterations < r.params.maxRipIter) {
        uint32_t rerouted = 0;
        const bool any = rerouteOverfull(rerouted);
        ++iterations;
        ++negotiationIterations;
        std::cout << "incremental rip-up iteration " << negotiationIterations << ": " << rerouted
                  << " subnets routed again, overflow added: " << r.totalOverflow << std::endl;
        const double wire = r.wireCost();
        if (r.totalOverflow < bestOverflow || (r.totalOverflow == bestOverflow && wire < bestWire)) {
            bestOverflow = r.totalOverflow;
            bestWire = wire;
            sinceBest = 0;
            saveMovedRoutes();
        } else if (++sinceBest >= maxIterationsWithoutGain || !any) {
            break;
        }
    }
    if (r.totalOverflow > bestOverflow || (r.totalOverflow == bestOverflow && r.wireCost() > bestWire)) {
        std::cout << "Reinstating old solution" << std::endl;
        restoreMovedRoutes();
    }
    releaseLoads();
    r.ripUpEnd.stop = "incremental";
    r.ripUpEnd.iterations += negotiationIterations;
}

// The nets the moves did not reach are never ripped up again, so their
// edges need no user lists, unless the hot-nets report reads them.
void IncrementalRoute::commitKeptRoutes(std::vector<CapType>& usage) {
    for (const MovedNet& moved : movedNets)
        for (IdType k = 0; k < moved.layered.size(); ++k) {
            const SubNetIdType id(moved.net, k);
            if (!contains(changed, id)) r.nets[id.netId].subnets[k].segments = moved.layered[k];
        }
    const bool listAll = !r.params.hotNetsFile.empty();
    for (const SubNetIdType& id : r.fullorder)
        if (!contains(changed, id)) commitLayeredRoute(r, id, usage, listAll || netMoved[id.netId]);
}

void IncrementalRoute::assignLayers() {
    r.params.viaFactor = r.params.viaFactor * 2.0 / r.numLayers;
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
    const uint64_t saved = assignLayersOf(r, changed, usage);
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
    std::cout << "number of segments saved: " << saved << std::endl;
}

void IncrementalRoute::improve() {
    if (r.params.maxGreedyIter == 0) return;
    const std::vector<std::pair<IdType, CapType>> saved = r.holdGreedyLoads();
    std::cout << "performing " << r.params.maxGreedyIter << " greedy improvement iteration(s) on "
              << changed.size() << " subnets" << std::endl;
    std::vector<IdType> prevPath;
    for (iterations = 1; iterations <= r.params.maxGreedyIter; ++iterations) {
        bool any = false;
        for (const SubNetIdType& id : changed) any = r.greedyReroute(id, prevPath) || any;
        if (!any) break;
    }
    r.releaseGreedyLoads(saved);
}
