// Edge prices for the path searches: the clock of the negotiated-congestion
// cost (its prices are inline in Tarvo.h), the congestion-blind unit cost,
// and the Manhattan lower bound of A*.

#include <time.h>

#include <cmath>
#include <cstdlib>

#include "Tarvo.h"

double DLMCost::timeTerm() const {
    int64_t tick = int64_t(router.workClock.subnetsRouted);
    if (router.params.cpuClock) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        tick = static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }
    if (tick != clockReadTick) {
        clockReadTick = tick;
        cachedTimeTerm = 1.0 + std::tan(router.clockSeconds() / 84600.0);
    }
    return cachedTimeTerm;
}

namespace {

// Caps a wire edge's price; a NaN (0 times an infinite ratio) caps too.
inline CostType capped(CostType cost) { return cost < costMax ? cost : costMax; }

}  // namespace

// Price of an edge whose usage would pass its capacity (ratio > 1).
CostType DLMCost::overfullPrice(HistCostType factor, double r, double hist) const {
    const TarvoParams& params = router.params;
    if (params.weakCostFunction) {
        if (r <= 2.0) return capped(edgeBase + hist * r);
        return capped(edgeBase + timeTerm() * (hist + std::sqrt(double(factor))) * std::log(r));
    }
    if (iterations == 0 && !params.readSubNetState) return capped(edgeBase + 2.0 * hist * r);
    return capped(edgeBase + timeTerm() * (double(factor) + hist) * r);
}

CostType UnitCost::viaCost() const { return 2.0 * router.params.viaFactor; }

CostType UnitCost::operator()(EdgeType edgeType, HistCostType, CapType, CapType, HistCostType,
                              LenType) const {
    return edgeType == VIA ? viaCost() : edgeBase;
}

CostType Manhattan::operator()(const Point& a, CoordType x, CoordType y, CoordType z,
                               const CostType& minEdgeCostX, const CostType& minEdgeCostY,
                               const CostType& minEdgeCostZ) const {
    return Tarvo::manhattanBound(a, x, y, z, minEdgeCostX, minEdgeCostY, minEdgeCostZ);
}
