#pragma once
// Small in-process designs for the routing tests: a routing grid built by
// buildGrid with one capacity on every wire edge, nets given by their points
// and subnets, and routes laid edge by edge through addSegment.

#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Tarvo.h"

namespace routing_test {

// Captures standard output for the lifetime of the object.
class CoutCapture {
public:
    CoutCapture() : old(std::cout.rdbuf(buffer.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old); }
    std::string text() const { return buffer.str(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(buffer.str());
        std::string line;
        while (std::getline(in, line)) result.push_back(line);
        return result;
    }

private:
    std::ostringstream buffer;
    std::streambuf* old;
};

struct GridSetup {
    IdType xTiles = 4, yTiles = 4, numLayers = 1;
    CapType wireCap = 2;
    CapType minWidth = 1, minSpacing = 1;
    bool twoPointFiveD = false;
};

inline std::unique_ptr<Tarvo> makeRouter(const GridSetup& setup) {
    TarvoParams params;
    params.twoD = !setup.twoPointFiveD;
    params.twoPointFiveD = setup.twoPointFiveD;
    params.threeD = false;
    auto router = std::make_unique<Tarvo>(params, cpuTime());
    Tarvo& r = *router;
    r.xTiles = setup.xTiles;
    r.yTiles = setup.yTiles;
    r.numLayers = setup.numLayers;
    r.xyTiles = setup.xTiles * setup.yTiles;
    r.tileWidth = r.tileHeight = 10;
    r.horizCaps.assign(setup.numLayers, setup.wireCap);
    r.vertCaps.assign(setup.numLayers, setup.wireCap);
    r.minWidths.assign(setup.numLayers, setup.minWidth);
    r.minSpacings.assign(setup.numLayers, setup.minSpacing);
    r.viaSpacings.assign(setup.numLayers, 1);
    {
        CoutCapture quiet;  // the grid builder reports its progress
        r.buildGrid(true);
    }
    for (IdType e = 0; e < r.edges.size(); ++e)
        if (r.edgeTypes[e] != VIA) r.edgeCaps[e] = setup.wireCap;
    r.edgeUsages.assign(r.edges.size(), 0);
    r.edgeCosts.assign(r.edges.size(), EdgeCost());
    return router;
}

// Adds a net with the given points (kept in the given order, which the
// caller makes sorted) and subnets joining points[one] and points[two].
inline IdType addNet(Tarvo& r, const std::vector<Point>& points,
                     const std::vector<std::pair<CoordType, CoordType>>& subnets) {
    Net theNet;
    theNet.name = "n" + std::to_string(r.nets.size());
    theNet.points = points;
    for (const auto& ends : subnets) {
        SubNet snet;
        snet.one = ends.first;
        snet.two = ends.second;
        theNet.subnets.push_back(snet);
    }
    r.nets.push_back(theNet);
    r.numSegments.push_back(0);
    r.numVias.push_back(0);
    if (!subnets.empty()) ++r.routableNets;
    return IdType(r.nets.size() - 1);
}

// The routing edge between two neighbouring gcells.
inline IdType edgeBetween(const Tarvo& r, Point a, Point b) {
    if (b < a) std::swap(a, b);
    const Tile& t = r.tiles[a.z][a.y][a.x];
    if (a.x + 1 == b.x) return t.incX;
    if (a.y + 1 == b.y) return t.incY;
    return t.incZ;
}

// Lays a route along the given gcells (neighbours in sequence) and marks the
// subnet routed.
inline void layRoute(Tarvo& r, SubNetIdType id, const std::vector<Point>& cells) {
    for (size_t i = 1; i < cells.size(); ++i)
        r.addSegment(id, edgeBetween(r, cells[i - 1], cells[i]));
    r.nets[id.netId].subnets[id.subId].routed = 1;
}

// True when the edges connect tile `from` to tile `to`.
inline bool connects(const Tarvo& r, const std::vector<IdType>& segments, IdType from, IdType to) {
    std::map<IdType, std::vector<IdType>> adjacent;
    for (IdType e : segments) {
        adjacent[r.edges[e].tile1].push_back(r.edges[e].tile2);
        adjacent[r.edges[e].tile2].push_back(r.edges[e].tile1);
    }
    std::set<IdType> seen = {from};
    std::vector<IdType> stack = {from};
    while (!stack.empty()) {
        const IdType t = stack.back();
        stack.pop_back();
        for (IdType n : adjacent[t])
            if (seen.insert(n).second) stack.push_back(n);
    }
    return seen.count(to) > 0;
}

}  // namespace routing_test
