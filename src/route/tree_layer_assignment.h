#pragma once
// Layers for one net at a time, with the fewest vias: the net's planar route
// is read as a tree of gcells, and every tree edge gets its layer jointly
// with its neighbours by dynamic programming over the tree. A gcell of the
// tree needs the vias from the lowest to the highest layer it touches (its
// edges' layers and its pins' layers), so the count is exact; of the
// choices with the fewest vias, the one on emptier layers wins. An edge
// takes a layer whose tracks are full only when every layer of it is full.
// A long net may be priced toward the upper layers where the lower ones are
// crowded, so that it leaves them to the short nets.

#include <vector>

#include "Tarvo.h"

class TreeLayerAssigner {
public:
    // Both grids must outlive the assigner and keep their shapes; nothing is
    // written to them. Every layered edge starts with no net on it.
    TreeLayerAssigner(const GcellGrid& routing, const GcellGrid& layered, IdType xTiles,
                      IdType yTiles);

    // Puts one net on the layers: its routing-grid edges (the routing
    // grid's vias are ignored; a cycle is opened, a branch that leads to no
    // point is dropped) and its points, whose z is the pin layer. The net's
    // planar layered edges then count in the loads later nets see. A net
    // marked `upper` is priced toward the upper layers where they are
    // crowded: its edge on layer z costs upperLayerPrice vias per layer below
    // the top wherever more nets cross that gcell boundary (addDemand) than
    // layers 0 to z hold.
    void assignNet(const IdType* firstEdge, const IdType* lastEdge, const std::vector<Point>& points,
                   bool upper = false);

    // A tenth of a via: over a hundred crowded edges a net climbs two layers
    // higher for up to twenty vias, while over a few it stays where its
    // stacks are shortest.
    static constexpr double upperLayerPrice = 0.1;

    // Counts a net's planar route in the demand of each gcell boundary it
    // crosses; every net is counted before the first is assigned.
    void addDemand(const IdType* firstEdge, const IdType* lastEdge);

    // Of a route's planar edges, those that cross a gcell boundary that more
    // nets cross than the boundary's lowest layer holds.
    IdType crowdedEdges(const IdType* firstEdge, const IdType* lastEdge) const;

    // The layered edges joining two points of the last net assigned through
    // its tree, from one point's layer to the other's, sorted.
    void path(const Point& a, const Point& b, std::vector<IdType>& out) const;

private:
    size_t boundaryOf(IdType routingEdge) const;
    IdType nodeOf(IdType gcell) const;
    IdType addNode(IdType gcell);
    void buildTree(const IdType* firstEdge, const IdType* lastEdge, const std::vector<Point>& points);
    void growFrom(IdType root);
    void solveNode(IdType v);
    void chooseLayers();
    void findCandidates(IdType v);
    double edgeCost(IdType v, CoordType z) const;
    void solveChain(IdType v, IdType child);
    void appendVias(IdType gcell, CoordType from, CoordType to, std::vector<IdType>& out) const;

    const GcellGrid& routing;
    const GcellGrid& layered;
    const IdType xTiles, plane;
    const CoordType layers;
    // Per layered edge: nets on it so far (planar edges only), and tracks.
    struct EdgeLoad {
        CapType usage, capacity;
    };
    std::vector<EdgeLoad> loads;
    // The layered grid's planar links gcell by gcell, all layers side by side.
    struct PlanarLinks {
        IdType incX, incY;
    };
    std::vector<PlanarLinks> links;  // [gcell * layers + z]
    double loadWeight = 0.0;  // price of a full layer's load, below one via per net
    double upperPrice = 0.0;  // per planar edge and layer below the top
    // Nets whose planar routes cross each gcell boundary: [gcell * 2] the
    // boundary toward +x, [gcell * 2 + 1] toward +y.
    std::vector<uint32_t> demand;

    // The net's tree: nodes are gcells; `order` lists them root first, each
    // node's children side by side (positions childBegin..childEnd), and
    // `kept` marks those with a point in their subtree.
    std::vector<uint32_t> gcellStamp, gcellNode;
    uint32_t stamp = 0;
    std::vector<IdType> nodeGcell, parent, depth, order, childBegin, childEnd;
    std::vector<CoordType> pinLow, pinHigh;  // layers of the node's points
    std::vector<uint8_t> kept;
    std::vector<IdType> edgeEnds, adjStart, adjacent, adjFill;

    // The dynamic program: cost[v * layers + z] is the fewest vias (plus
    // overflow penalties) of v's subtree with v's parent edge on layer z,
    // reached with v's via stack spanning low..high.
    std::vector<double> cost;
    std::vector<CoordType> spanLow, spanHigh;
    std::vector<CoordType> layer;  // chosen layer of each node's parent edge
    std::vector<IdType> candidates;  // [v * layers + z]: v's parent edge on layer z
    // [v * layers + z]: more nets cross v's parent edge than the layers up to z hold.
    std::vector<uint8_t> crowded;
    // Scratch of solveNode: per child, per interval.
    std::vector<double> childMin, span;
    std::vector<CoordType> spanArg;
};
