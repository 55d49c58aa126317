// Negotiated rip-up and re-route. Each iteration raises the history cost of
// every overfull edge, groups the overfull edges into clusters and, cluster
// by cluster (smallest first), re-routes the subnets through them that are
// due, with the history-aware cost. The best routing seen, by (overflow, wire
// cost), is kept and put back at the end. The loop stops on an iteration
// limit, lack of progress, a CPU-time limit, or when no edge is overfull.

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>

#include "Tarvo.h"
#include "route/rip_up_state.h"
#include "route/subnet_ordering.h"

namespace {

const uint32_t unlimited = std::numeric_limits<uint32_t>::max();

// (overflow, wire cost) pairs: less overflow wins, then the lower wire cost.
bool betterRouting(uint32_t overflowA, double wireA, uint32_t overflowB, double wireB) {
    return overflowA != overflowB ? overflowA < overflowB : wireA < wireB;
}

}  // namespace

double Tarvo::wireCost() const { return double(totalSegments) + params.viaFactor * double(totalVias); }

void Tarvo::doRRR() {
    ripUpEnd = RipUpEnd();
    if (params.maxRipIter == 0) return;
    RipUpState s;
    startRipUp(s);
    DLMCost dlm(*this);
    while (true) {
        updateHistoryCosts(s);
        if (s.illegalEdges.empty()) {
            std::cout << "No more subnets to rip up, quitting" << std::endl;
            ripUpEnd.stop = "no overflow";
            break;
        }
        ripUpIteration(s, dlm);
        if (endRipUpIteration(s)) break;
    }
    ripUpEnd.iterations = iterations;
    ripUpEnd.bestIteration = s.bestIteration;
    finishRipUp();
}

void Tarvo::startRipUp(RipUpState& s) {
    saveSolution();
    iterations = 0;
    s.histIncStep = HistCostType(double(params.historyIncrement - params.historyIncMin) * 0.01);
    s.visitedEdges.resize(uint32_t(edges.size()));
    s.stall.start(totalOverflow);
    if (params.maxRipIter != unlimited)
        std::cout << std::endl
                  << "Performing at most " << params.maxRipIter << " rip-up and re-route iteration(s)"
                  << std::endl;
}

void Tarvo::ripUpIteration(RipUpState& s, const DLMCost& dlm) {
    clusterOverfullEdges(s);
    // Nothing moved in the last iteration: time to try other trees.
    s.rebuild = params.allowRebuild && totalSegments == s.prevSegs && totalVias == s.prevVias &&
                overfullEdges == s.prevOverfullEdges && totalOverflow == s.prevOverflow;
    s.prevSegs = totalSegments;
    s.prevVias = totalVias;
    s.prevOverfullEdges = overfullEdges;
    s.prevOverflow = totalOverflow;
    std::stable_sort(s.groupedEdges.begin(), s.groupedEdges.end(), CompareBySize());
    for (const EdgeCluster& cluster : s.groupedEdges) rerouteCluster(cluster, s, dlm);
}

void Tarvo::rerouteCluster(const EdgeCluster& cluster, RipUpState& s, const DLMCost& dlm) {
    if (!selectRipUps(cluster, s)) return;
    updateEdgeFactors(cluster, s);
    filterRipUps(s, dlm);
    s.subNetsLeft.clear();
    s.subNetsLeft.insert(s.subNetsToRip.begin(), s.subNetsToRip.end());
    orderSubnetsToRip(s.subNetsToRip, s.subnetsToRip, s.groupRatio, s.groupOFRatio, s.stuck);
    rerouteSubNets(s, dlm);
}

// The current route priced as it stands (its own usage included), summed in
// single precision, and the number of its overfull edges.
float Tarvo::routePrice(const SubNet& snet, const DLMCost& dlm, unsigned& congestedEdges) const {
    float maxCost = 0.0f;
    congestedEdges = 0;
    for (IdType e : snet.segments) {
        maxCost = float(double(maxCost) + dlm(edgeTypes[e], edgeCosts[e].factor, edgeCaps[e],
                                              edgeUsages[e], edgeCosts[e].historyCost,
                                              edges[e].BFSCost));
        if (edgeUsages[e] > edgeCaps[e]) ++congestedEdges;
    }
    return maxCost;
}

void Tarvo::rerouteSubNets(RipUpState& s, const DLMCost& dlm) {
    const bool bigGroup = s.groupRatio > 0.8;
    const bool netIteration = params.ripUpNets != 0 && iterations % params.ripUpNets == 0;
    for (const SubNetIdType& id : s.subNetsToRip) {
        Net& net = nets[id.netId];
        // A rebuilt tree may have fewer subnets than the candidates named.
        if (id.subId >= net.subnets.size()) continue;
        const SubNet& snet = net.subnets[id.subId];
        const Point& p1 = net.points[snet.one];
        const Point& p2 = net.points[snet.two];
        SearchRequest request;  // overflow allowed, within the box first, epsilon sharing
        request.botleft = Point(std::min(p1.x, p2.x), std::min(p1.y, p2.y), p1.z);
        request.topright = Point(std::max(p1.x, p2.x), std::max(p1.y, p2.y), p2.z);
        unsigned congestedEdges = 0;
        const float maxCost = routePrice(snet, dlm, congestedEdges);
        if (!snet.routed || congestedEdges != 0) {
            if (netIteration && bigGroup)
                ripUpNet(id, s.subNetsLeft);
            else
                ripUpSubNet(id);
            request.maxCost = double(maxCost);
            routeSubNet(id, request, dlm);
        }
        s.subNetsLeft.erase(id);
        if (overfullEdges == 0 && !netIteration) break;
    }
}

// Returns true when a stop test holds.
bool Tarvo::endRipUpIteration(RipUpState& s) {
    ++iterations;
    if (iterations == 1)
        s.currDiff = 0;
    else
        s.currDiff += int32_t(int64_t(totalOverflow) - int64_t(s.prevOverflow));
    std::cout << "current difference (C-P): " << totalOverflow << " - " << s.prevOverflow << " = "
              << s.currDiff << std::endl;
    s.stuck = false;
    if (iterations % params.stuckIter == 0) {
        s.stuck = s.currDiff >= -7;
        s.currDiff = 0;
    }
    if (params.histAdjust) adaptHistoryIncrement(s);
    s.stall.record(totalOverflow);
    if (betterRouting(totalOverflow, wireCost(), savedOverflow, savedWL)) {
        saveSolution();
        s.bestIteration = iterations;
    }

    std::cout << "after rip-up iteration " << iterations << std::endl;
    printStatisticsLight();
    s.bestTotalOverflow = std::min(s.bestTotalOverflow, totalOverflow);
    std::cout << "Best total overfill so far: " << s.bestTotalOverflow << std::endl << std::endl;
    printShapeStats();
    if (params.writeCongestion) writeCongestion("after_iter_" + std::to_string(iterations) + ".dat");
    ripUpEnd.stop = ripUpStopTest(s);
    return ripUpEnd.stop != nullptr;
}

// The first stop test that holds, its line printed; nullptr when none does.
const char* Tarvo::ripUpStopTest(const RipUpState& s) const {
    if (iterations >= params.maxRipIter) {
        std::cout << "Iterations exceeded, quitting" << std::endl;
        return "iteration limit";
    }
    if (iterations - s.bestIteration > params.maxNonimprovingIter && savedOverflow > 200) {
        std::cout << "No improvement seen in last " << params.maxNonimprovingIter
                  << " iterations, quitting" << std::endl;
        return "no improvement";
    }
    if (cpuTime() > startTime + params.timeOut) {
        std::cout << "Timeout exceeded, quitting" << std::endl;
        return "time-out";
    }
    if (params.stopWhenStalled && s.stall.stalled()) {
        std::cout << "Best total overflow " << s.stall.bestNow() << " fell by less than "
                  << StallWatch::minGain * 100 << "% in the last " << s.stall.window()
                  << " iterations (from " << s.stall.bestWindowAgo()
                  << "), quitting with the best routing" << std::endl;
        return "stalled";
    }
    return nullptr;
}

void Tarvo::finishRipUp() {
    if (betterRouting(savedOverflow, savedWL, totalOverflow, wireCost())) {
        std::cout << std::endl << "Reinstating old solution" << std::endl;
        reinstateSavedSolution();
        printStatisticsLight();
    }
    if (params.inevitable) {
        std::cout << std::endl << "restoring original capacities" << std::endl;
        restoreInevitable();
        printStatisticsLight();
    }
}
