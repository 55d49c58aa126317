// The pressure of the negotiation: history costs raised on every overfull
// edge once per iteration, cost factors raised on the worst edges of the
// clusters that dominate the overflow, and the adaptation of the history
// step to the loop's progress. Costs only ever grow.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Tarvo.h"
#include "route/rip_up_state.h"

namespace {

// Signed, so that a relieved edge reads as zero or below.
int32_t overflowOf(const Tarvo& r, IdType e) {
    return int32_t(r.edgeUsages[e]) - int32_t(r.edgeCaps[e]);
}

// The tier multiplier of one overfull edge's history raise.
double historyTier(bool random, int32_t d, int32_t edgeUsageMax, double topUsageMargin,
                   uint32_t totalOverflow) {
    if (random) {
        if (d == edgeUsageMax && totalOverflow > 100) return 1.5;
        return d <= topUsageMargin ? 1.0 : 1.25;
    }
    return d > topUsageMargin && totalOverflow > 100 ? 1.25 : 1.0;
}

}  // namespace

void Tarvo::updateHistoryCosts(RipUpState& s) {
    s.illegalEdges.clear();
    int32_t edgeUsageMax = 0;
    const IdType numEdges = IdType(edges.size());
    for (IdType e = 0; e < numEdges; ++e) {
        if (edgeUsages[e] <= edgeCaps[e]) continue;
        s.illegalEdges.push_back(e);
        edgeUsageMax = std::max(edgeUsageMax, overflowOf(*this, e));
    }
    const double topUsageMargin = 0.95 * edgeUsageMax;
    for (IdType e : s.illegalEdges) {
        const int32_t d = overflowOf(*this, e);
        // The generator is drawn once per overfull edge, in edge order.
        const double inc = params.random ? (1.0 + 0.01 * drand48()) * params.historyIncrement
                                         : double(params.historyIncrement);
        const double tier =
            historyTier(params.random, d, edgeUsageMax, topUsageMargin, totalOverflow);
        HistCostType& hist = edgeCosts[e].historyCost;
        hist = HistCostType(double(hist) + tier * inc);
    }
}

void Tarvo::updateEdgeFactors(const EdgeCluster& cluster, const RipUpState& s) {
    int32_t edgeUsageMax = 0;
    for (const IdType* e = s.begin(cluster); e != s.end(cluster); ++e)
        edgeUsageMax = std::max(edgeUsageMax, overflowOf(*this, *e));
    const bool raiseWorst = (s.groupRatio > 0.75 && 0.9 * s.prevOverflow > totalOverflow) ||
                            s.groupOFRatio > 5.0;
    const bool raiseAll = s.groupOFRatio > 5.0 && s.groupOFRatio <= 20.0;
    for (const IdType* e = s.begin(cluster); e != s.end(cluster); ++e) {
        HistCostType& factor = edgeCosts[*e].factor;
        if (raiseWorst && overflowOf(*this, *e) > 0.9 * edgeUsageMax)
            factor = HistCostType(double(factor) + 0.9797151227215061 / (1.0 - s.groupRatio + 0.75));
        if (raiseAll)
            factor = HistCostType(double(factor) + 0.75 / std::sqrt(20.0 - s.groupOFRatio + 5.0));
    }
}

// From the third iteration in a row without progress the step grows; from
// the third in a row with progress but longer wires it shrinks.
void Tarvo::adaptHistoryIncrement(RipUpState& s) {
    float& inc = params.historyIncrement;
    if (totalOverflow >= s.prevOverflow) {
        s.degradeStreak = 0;
        if (++s.improveStreak > 2) inc = std::min(inc + s.histIncStep, params.historyIncMax);
        return;
    }
    s.improveStreak = 0;
    const double prevWireCost = double(s.prevSegs) + params.viaFactor * double(s.prevVias);
    if (++s.degradeStreak > 2 && wireCost() > prevWireCost)
        inc = std::max(inc - s.histIncStep, params.historyIncMin);
}
