// Inevitable overflow: where a gcell holds more net points than its incident
// edges have tracks, no routing can avoid the excess. It is spread over the
// nearby edges as extra capacity and reported apart from the real overflow,
// so that negotiation does not fight it; restoreInevitable takes it back.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

#include "Tarvo.h"

namespace {

// The working arrays of one calcInevitable run. Gcell arrays are flat,
// indexed x * yTiles + y.
class InevitableSpread {
public:
    explicit InevitableSpread(Tarvo& router)
        : r(router),
          inevitableCaps(router.edges.size(), 0.0),
          propagatedCaps(router.edges.size(), 0.0),
          gCellPoints(size_t(router.xTiles) * router.yTiles, 0),
          gCellCap(size_t(router.xTiles) * router.yTiles, 0),
          propagated(size_t(router.xTiles) * router.yTiles, 0) {}

    void run() {
        countPoints();
        sumSupply();
        spreadOverfullGCells();
        propagateOneStep();
        for (size_t i = 0; i < inevitableCaps.size(); ++i) inevitableCaps[i] += propagatedCaps[i];
        raiseCaps();
        std::cout << "Inevitable overflow is " << r.inevitableOverflow << std::endl;
    }

private:
    size_t cell(IdType x, IdType y) const { return size_t(x) * r.yTiles + y; }

    // The planar edges of gcell (x, y) on every routing layer, in the order
    // right, left, up, down; unlinked edges are not incident.
    template <typename F>
    void forIncident(IdType x, IdType y, F f) const {
        for (IdType z = 0; z < r.tiles.size(); ++z) {
            const EdgesAround a = r.routingGrid.edgesAround(Point(x, y, z));
            for (IdType e : {a.plusX, a.minusX, a.plusY, a.minusY})
                if (e != noId) f(e);
        }
    }

    // Every point of every net, single-point nets included; layers ignored.
    void countPoints() {
        for (const Net& theNet : r.nets)
            for (const Point& p : theNet.points) ++gCellPoints[cell(p.x, p.y)];
    }

    void sumSupply() {
        for (IdType x = 0; x < r.xTiles; ++x)
            for (IdType y = 0; y < r.yTiles; ++y)
                forIncident(x, y, [&](IdType e) { gCellCap[cell(x, y)] += r.edgeCaps[e]; });
    }

    // Each overfull gcell shares its excess evenly among its incident edges.
    void spreadOverfullGCells() {
        for (IdType x = 0; x < r.xTiles; ++x)
            for (IdType y = 0; y < r.yTiles; ++y) {
                const size_t c = cell(x, y);
                if (gCellPoints[c] <= gCellCap[c]) continue;
                propagated[c] = 1;
                const uint32_t overage = gCellPoints[c] - gCellCap[c];
                unsigned count = 0;
                forIncident(x, y, [&](IdType) { ++count; });
                if (count == 0) {
                    // Every edge around it was unlinked for lack of tracks, so
                    // no edge can take the excess: it is reported and left out.
                    std::cout << "point overage for gCell (" << x << " " << y << ") is " << overage
                              << " with no incident edge, skipped" << std::endl;
                    continue;
                }
                TARVO_ASSERT(count > 0);
                std::cout << "point overage for gCell (" << x << " " << y << ") is " << overage
                          << std::endl;
                const double avgOver = double(overage) / count;
                forIncident(x, y, [&](IdType e) { inevitableCaps[e] += avgOver; });
            }
    }

    // A neighbour of a raised edge whose points plus the inevitable demand
    // reaching it exceed the tracks of its other edges passes the excess on
    // to those edges. inevitableCaps stays fixed during the step.
    void propagateOneStep() {
        for (IdType i = 0; i < inevitableCaps.size(); ++i) {
            if (!(inevitableCaps[i] > 0)) continue;
            for (IdType tile : {r.edges[i].tile1, r.edges[i].tile2}) {
                const Point g = r.tileIdToXYZ(tile);
                if (!propagated[cell(g.x, g.y)]) propagateInto(g.x, g.y);
            }
        }
    }

    void propagateInto(IdType x, IdType y) {
        double demand = gCellPoints[cell(x, y)], supply = 0.0;
        unsigned count = 0;
        forIncident(x, y, [&](IdType e) {
            if (inevitableCaps[e] == 0.0) {
                supply += r.edgeCaps[e];
                ++count;
            } else {
                demand += inevitableCaps[e];
            }
        });
        if (count == 0 || !(demand > supply)) return;
        propagated[cell(x, y)] = 1;
        const double share = (demand - supply) / count;
        forIncident(x, y, [&](IdType e) {
            if (inevitableCaps[e] == 0.0) propagatedCaps[e] += share;
        });
    }

    // Raises by whole tracks. A raise that would pass the 16-bit capacity
    // stops at the largest capacity, and only what was added is counted.
    void raiseCaps() {
        const double maxCap = std::numeric_limits<CapType>::max();
        r.inevitableOverflow = 0;
        for (IdType i = 0; i < inevitableCaps.size(); ++i) {
            if (!(inevitableCaps[i] > 0)) continue;
            const CapType oldCap = r.edgeCaps[i];
            const CapType newCap = CapType(std::min(maxCap, oldCap + std::ceil(inevitableCaps[i])));
            r.inevitableSavedCaps.emplace_back(i, oldCap);
            r.inevitableOverflow += newCap - oldCap;
            std::cout << "Edge " << i << " actual cap " << oldCap << " inevitable cap " << newCap
                      << '\n';
            r.setEdgeCapKeepingTotals(i, newCap);
        }
    }

    Tarvo& r;
    std::vector<double> inevitableCaps, propagatedCaps;
    std::vector<uint32_t> gCellPoints, gCellCap;
    std::vector<uint8_t> propagated;
};

}  // namespace

void Tarvo::calcInevitable() { InevitableSpread(*this).run(); }

// The list is kept, so a second call finds the saved capacities in place and
// changes nothing.
void Tarvo::restoreInevitable() {
    for (const auto& saved : inevitableSavedCaps) setEdgeCapKeepingTotals(saved.first, saved.second);
    inevitableOverflow = 0;
}

void Tarvo::setEdgeCapKeepingTotals(IdType edgeId, CapType capacity) {
    const CapType usage = edgeUsages[edgeId];
    if (edgeCaps[edgeId] < usage) {
        --overfullEdges;
        totalOverflow -= usage - edgeCaps[edgeId];
    }
    edgeCaps[edgeId] = capacity;
    if (capacity < usage) {
        ++overfullEdges;
        totalOverflow += usage - capacity;
    }
}
