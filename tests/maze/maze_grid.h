#pragma once
// Small hand-made routing grids for the maze search tests: buildGrid with
// one wire capacity everywhere, nets given by points and subnets, and a
// cost function whose price shows the usage it was handed.

#include <memory>
#include <string>
#include <vector>

#include "Tarvo.h"

namespace maze_test {

// Wire edges cost 2 plus the usage the search passes (the usage after adding
// the net), vias cost 3: a route's price tells which usages were seen.
class UsageCost final : public CostFunction {
public:
    CostType operator()(EdgeType type, HistCostType, CapType, CapType newUsage, HistCostType,
                        LenType) const override {
        return type == VIA ? viaCost() : 2.0 + newUsage;
    }
    CostType viaCost() const override { return 3.0; }
};

struct Grid {
    std::unique_ptr<Tarvo> router;
    Tarvo& r() { return *router; }

    // A 2-d grid, or a 2.5-d one (horizontal layer 0, vertical layer 1).
    Grid(IdType xTiles, IdType yTiles, bool twoPointFiveD = false, CapType wireCap = 1) {
        TarvoParams params;
        params.twoD = !twoPointFiveD;
        params.twoPointFiveD = twoPointFiveD;
        params.threeD = false;
        router = std::make_unique<Tarvo>(params, 0.0);
        Tarvo& t = *router;
        t.xTiles = xTiles;
        t.yTiles = yTiles;
        t.numLayers = 2;
        t.xyTiles = xTiles * yTiles;
        t.horizCaps.assign(2, wireCap);
        t.vertCaps.assign(2, wireCap);
        t.buildGrid(false);
        for (IdType e = 0; e < t.edges.size(); ++e)
            if (t.edgeTypes[e] != VIA) t.edgeCaps[e] = wireCap;
        t.edgeUsages.assign(t.edges.size(), 0);
        t.edgeCosts.assign(t.edges.size(), EdgeCost());
    }

    // The routing edge joining two neighbouring gcells.
    IdType edge(Point a, Point b) const {
        if (b < a) std::swap(a, b);
        const Tile& t = router->tiles[a.z][a.y][a.x];
        if (a.x + 1 == b.x) return t.incX;
        if (a.y + 1 == b.y) return t.incY;
        return t.incZ;
    }

    // The edges of a walk through neighbouring gcells, in walk order.
    std::vector<IdType> walk(const std::vector<Point>& cells) const {
        std::vector<IdType> ids;
        for (size_t i = 1; i < cells.size(); ++i) ids.push_back(edge(cells[i - 1], cells[i]));
        return ids;
    }

    IdType addNet(const std::vector<Point>& points,
                  const std::vector<std::pair<CoordType, CoordType>>& subnets) {
        Net theNet;
        theNet.name = "n" + std::to_string(router->nets.size());
        theNet.points = points;
        for (size_t i = 0; i < points.size(); ++i) {
            Pin pin;
            pin.nodeName = theNet.name + "_p" + std::to_string(i);
            theNet.pins.push_back(pin);
        }
        for (const auto& ends : subnets) {
            SubNet snet;
            snet.one = ends.first;
            snet.two = ends.second;
            theNet.subnets.push_back(snet);
        }
        router->nets.push_back(theNet);
        router->numSegments.push_back(0);
        router->numVias.push_back(0);
        return IdType(router->nets.size() - 1);
    }

    // Lays a route through the given gcells onto a subnet, marking it routed.
    void lay(SubNetIdType id, const std::vector<Point>& cells) {
        for (IdType e : walk(cells)) router->addSegment(id, e);
        router->nets[id.netId].subnets[id.subId].routed = 1;
    }

    // Fills an edge to its capacity with nets of its own.
    void fill(IdType e) { router->edgeUsages[e] = router->edgeCaps[e]; }
    // Leaves an edge with no room at all.
    void block(IdType e) {
        router->edgeCaps[e] = 0;
        router->edgeUsages[e] = 0;
    }
};

}  // namespace maze_test
