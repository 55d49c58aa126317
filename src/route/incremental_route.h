#pragma once
// A placer's next call: the previous call's run state (io/run_state_file.h)
// is read, the moves of the placement update are applied, and only what
// they changed is routed again. Every other route keeps its layers and its
// usage; in the nets of moved nodes only the subnets whose end points moved
// are replaced (route/net_repair.h). The new subnets are routed on the
// planar grid with the negotiated cost and the history costs of the earlier
// runs, negotiated among themselves wherever they add overflow (the overflow
// the earlier routing left is held as it is), then put on the layers against
// the layered usage of everything else, and improved greedily. After a large
// move the whole design is routed instead.

#include <cstdint>
#include <memory>
#include <vector>

#include "Tarvo.h"
#include "io/placement_update.h"
#include "io/run_state_file.h"

class IncrementalRoute {
public:
    // Reads the run state and the moves. Returns the incremental call, or
    // nullptr after a large move, when every net has been rebuilt from the
    // new placement and routed from scratch (the whole flow goes on from
    // there).
    static std::unique_ptr<IncrementalRoute> start(Tarvo& router);

    IncrementalRoute(Tarvo& router, RunState&& state);
    // The phases, in this order.
    void routeChanges();
    void negotiate();
    void assignLayers();
    void improve();
    // The via factor rip-up and re-route used, for the next run state.
    double negotiatedViaFactor() const { return viaFactor; }

    // The subnets routed again, in net and subnet order.
    const std::vector<SubNetIdType>& changedSubnets() const { return changed; }

private:
    // A net on the planar grid in full (a moved pin's, or one that makes way
    // for the changes): the layered routes its subnets had, while their
    // planar routes are worked on; `kept` tells the subnets that had one,
    // `best` holds their planar routes in the best routing seen.
    struct MovedNet {
        IdType net;
        std::vector<std::vector<IdType>> layered;
        std::vector<uint8_t> kept;
        std::vector<std::vector<IdType>> best;
    };

    void importNegotiation();
    void applyMoves(const std::vector<NodeMove>& moves);
    void installRoutes();
    void repairMovedNet(MovedNet& moved);
    void planarUsage();
    void saveMovedRoutes();
    void restoreMovedRoutes();
    void shiftUsage(IdType e, int delta);
    void holdExtraTracks(const std::vector<std::vector<IdType>>& layered);
    void adoptNet(IdType n, std::vector<IdType>& edges);
    void indexCrossingNets();
    void adoptNetsOnOverflow();
    void detourLastOverflow();
    void returnWhereRoom();
    bool rerouteOverfull(uint32_t& rerouted);
    void markChanged(SubNetIdType id);
    void mergeChanged();
    void keepReturnedRoutes();
    void commitKeptRoutes(std::vector<CapType>& usage);
    void commitKeptNet(IdType n, std::vector<CapType>& usage);

    Tarvo& r;
    RunState state;
    double viaFactor = 0.0;
    std::vector<MovedNet> movedNets;    // ascending net ids
    std::vector<uint8_t> netMoved;      // per net
    std::vector<SubNetIdType> changed;  // sorted
    std::vector<SubNetIdType> newlyChanged;  // marked, not yet merged into changed
    std::vector<std::pair<IdType, CapType>> heldCaps;
    uint32_t negotiationIterations = 0;
    bool stalled = false;  // the last iterations brought no gain
    // The planar demand (planarDemand, ascending) of each net the moves did
    // not reach, from keptStart[n] to keptStart[n + 1], as planarUsage
    // counted it: the crossing index and the adoption read it back.
    std::vector<uint32_t> keptStart;
    std::vector<IdType> keptPlanar;
    // Per planar edge: its crossing nets joined the negotiation already; and
    // the nets crossing it, from crossingStart[e] to crossingStart[e + 1].
    std::vector<uint8_t> adoptedFor;
    std::vector<uint32_t> crossingStart;
    std::vector<IdType> crossingNets;
    // Scratch of commitKeptNet and holdExtraTracks.
    std::vector<IdType> scratchIds;
    std::vector<std::pair<IdType, uint32_t>> scratchEntries;
};
