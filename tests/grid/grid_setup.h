#pragma once
// Small routers built by hand for the grid tests: a grid of the given size
// with uniform layer resources, and helpers to place blocking nodes and nets.

#include <memory>
#include <string>
#include <vector>

#include "Tarvo.h"

enum class GridMode { TwoD, TwoPointFiveD, ThreeD };

inline std::unique_ptr<Tarvo> makeRouter(IdType xTiles, IdType yTiles, IdType numLayers,
                                         LenType tileWidth, LenType tileHeight,
                                         GridMode mode = GridMode::TwoD) {
    TarvoParams params;
    params.twoD = mode == GridMode::TwoD;
    params.twoPointFiveD = mode == GridMode::TwoPointFiveD;
    params.threeD = mode == GridMode::ThreeD;
    auto r = std::make_unique<Tarvo>(params, 0.0);
    r->xTiles = xTiles;
    r->yTiles = yTiles;
    r->numLayers = numLayers;
    r->xyTiles = xTiles * yTiles;
    r->tileWidth = tileWidth;
    r->tileHeight = tileHeight;
    r->vertCaps.assign(numLayers, 0);
    r->horizCaps.assign(numLayers, 0);
    r->minWidths.assign(numLayers, 1);
    r->minSpacings.assign(numLayers, 1);
    r->viaSpacings.assign(numLayers, 1);
    return r;
}

// A node of one rectangle (or, with pieces, an outline plus those pieces)
// that blocks the given layers.
inline void addBlockingNode(Tarvo& r, const std::vector<Shape>& shapes,
                            const std::vector<uint32_t>& layers) {
    Node node;
    node.name = "block" + std::to_string(r.nodes.size());
    node.type = TERMINAL;
    node.shapes = shapes;
    node.blockedLayers = layers;
    r.nodeNameToIdx[node.name] = IdType(r.nodes.size());
    r.nodes.push_back(node);
}

inline Shape rect(double x, double y, LenType w, LenType h) {
    Shape s;
    s.lowerLeftX = x;
    s.lowerLeftY = y;
    s.width = w;
    s.height = h;
    return s;
}

// A 1 x 1 cell centred at (x, y) whose pins sit on `layer`.
inline void addCell(Tarvo& r, const std::string& name, double x, double y, LenType layer = 0) {
    Node node;
    node.name = name;
    node.shapes.push_back(rect(x - 0.5, y - 0.5, 1, 1));
    node.pinLayer = layer;
    r.nodeNameToIdx[name] = IdType(r.nodes.size());
    r.nodes.push_back(node);
}

// A net with one pin at the centre of each named node.
inline void addNet(Tarvo& r, const std::vector<std::string>& nodeNames) {
    Net net;
    net.name = "net" + std::to_string(r.nets.size());
    for (const auto& n : nodeNames) {
        Pin pin;
        pin.nodeName = n;
        net.pins.push_back(pin);
    }
    r.netNameToIdx[net.name] = IdType(r.nets.size());
    r.netNames.push_back(net.name);
    r.netIds.push_back(IdType(r.nets.size()));
    r.nets.push_back(net);
    r.numSegments.push_back(0);
    r.numVias.push_back(0);
}

// Units [from, to) of a real edge that are blocked, as a list of flags.
inline std::vector<bool> blockedUnits(const Tarvo& r, IdType realEdgeId) {
    std::vector<bool> units(r.realEdgeLength(realEdgeId));
    for (LenType u = 0; u < units.size(); ++u) units[u] = r.isRealUnitBlocked(realEdgeId, u);
    return units;
}
