#pragma once
// A router on a small hand-made design: grids built by the real grid and
// routing grid builders, nodes and nets added directly.

#include <memory>
#include <string>
#include <vector>

#include "Tarvo.h"

enum class GridMode { TwoD, TwoPointFiveD, ThreeD };

struct PinSpec {
    std::string node;
    double offsetX = 0.0, offsetY = 0.0;
};

// xTiles x yTiles gcells of 10 x 10 units starting at (100, 200), `layers`
// metal layers with both directions on every layer. Routing capacities are 0
// until a test sets them.
inline std::unique_ptr<Tarvo> makeRouter(GridMode mode, IdType xTiles = 4, IdType yTiles = 3,
                                         IdType layers = 2) {
    TarvoParams params;
    params.twoD = mode == GridMode::TwoD;
    params.twoPointFiveD = mode == GridMode::TwoPointFiveD;
    params.threeD = mode == GridMode::ThreeD;
    auto r = std::make_unique<Tarvo>(params, 0.0);
    r->xTiles = xTiles;
    r->yTiles = yTiles;
    r->numLayers = layers;
    r->xyTiles = xTiles * yTiles;
    r->minX = 100;
    r->minY = 200;
    r->tileWidth = 10;
    r->tileHeight = 10;
    r->horizCaps.assign(layers, 1);
    r->vertCaps.assign(layers, 1);
    r->buildGridReal();
    r->buildGrid(true);
    r->edgeUsages.assign(r->edges.size(), 0);
    r->edgeCosts.assign(r->edges.size(), EdgeCost());
    return r;
}

// In three dimensions, what initialization does once the nets are built.
inline void makeFullGridRouting(Tarvo& r) {
    r.tiles.swap(r.fulltiles);
    r.edges.swap(r.fulledges);
    r.edgeTypes.swap(r.fulledgeTypes);
    r.edgeCaps.swap(r.fulledgeCaps);
    r.nonViaEdges = r.nonViaFullEdges;
    r.edgeUsages.assign(r.edges.size(), 0);
    r.edgeCosts.assign(r.edges.size(), EdgeCost());
}

// A node of size w x h with its lower left corner at (x, y).
inline IdType addNode(Tarvo& r, const std::string& name, double x, double y, LenType w = 2,
                      LenType h = 2, LenType pinLayer = 0) {
    Node node;
    node.name = name;
    Shape outline;
    outline.lowerLeftX = x;
    outline.lowerLeftY = y;
    outline.width = w;
    outline.height = h;
    node.shapes.push_back(outline);
    node.pinLayer = pinLayer;
    const IdType id = IdType(r.nodes.size());
    r.nodes.push_back(node);
    r.nodeNameToIdx[name] = id;
    return id;
}

inline IdType addNet(Tarvo& r, const std::string& name, const std::vector<PinSpec>& pins) {
    Net net;
    net.name = name;
    for (const PinSpec& spec : pins) {
        Pin pin;
        pin.nodeName = spec.node;
        pin.offsetX = spec.offsetX;
        pin.offsetY = spec.offsetY;
        net.pins.push_back(pin);
    }
    const IdType id = IdType(r.nets.size());
    r.nets.push_back(net);
    r.numSegments.push_back(0);
    r.numVias.push_back(0);
    r.netNames.push_back(name);
    r.netIds.push_back(id);
    return id;
}

// A node whose centre lies in gcell (x, y): a 2 x 2 cell at offset 3, 3.
inline IdType addNodeIn(Tarvo& r, const std::string& name, CoordType x, CoordType y,
                        LenType pinLayer = 0) {
    return addNode(r, name, r.minX + x * r.tileWidth + 3.0, r.minY + y * r.tileHeight + 3.0, 2, 2,
                   pinLayer);
}

// Builds every net as initialization does, counting the routable ones.
inline void buildAllNets(Tarvo& r) {
    for (IdType i = 0; i < r.nets.size(); ++i)
        if (r.buildNet(i) > 0) ++r.routableNets;
}

// Every point count of both grids, flattened, for before/after comparisons.
inline std::vector<uint32_t> pointCounts(const Tarvo& r) {
    std::vector<uint32_t> counts;
    for (const TileGrid* grid : std::initializer_list<const TileGrid*>{&r.realtiles, &r.tiles, &r.fulltiles})
        for (const auto& layer : *grid)
            for (const auto& row : layer)
                for (const Tile& t : row) counts.push_back(t.numPoints);
    return counts;
}

// Death-test pattern matching the failed condition text literally.
inline std::string failedCondition(const std::string& condition) {
    std::string pattern;
    for (char c : condition) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}
