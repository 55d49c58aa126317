// The dynamic program over a net's tree. Rooted at one of its points, every
// other node v has a parent edge; cost(v, z) is the least count of vias in
// v's subtree (v's own stack included) with that edge on layer z. v's stack
// spans an interval [lo, hi] of layers holding z, v's points' layers and its
// children's edge layers, and costs hi - lo vias; each child then takes its
// cheapest layer inside the interval. Trying every interval gives the exact
// optimum, in layers^2 steps per node and child.

#include "route/tree_layer_assignment.h"

#include <algorithm>
#include <limits>

namespace {

const double unreachable = std::numeric_limits<double>::infinity();
const CoordType noLayer = 0xFFFF;

}  // namespace

TreeLayerAssigner::TreeLayerAssigner(const GcellGrid& routing, const GcellGrid& layered,
                                     IdType xTiles, IdType yTiles)
    : routing(routing), layered(layered), xTiles(xTiles), plane(xTiles * yTiles),
      layers(CoordType(layered.tiles.size())), loads(layered.edges.size()),
      links(size_t(plane) * layers), demand(size_t(plane) * 2, 0), gcellStamp(plane, 0),
      gcellNode(plane, 0),
      span(size_t(layers) * layers), spanArg(size_t(layers) * layers) {
    for (IdType e = 0; e < loads.size(); ++e) loads[e] = {0, layered.edgeCaps[e]};
    for (CoordType z = 0; z < layers; ++z)
        for (IdType y = 0; y < yTiles; ++y)
            for (IdType x = 0; x < xTiles; ++x) {
                const Tile& t = layered.tiles[z][y][x];
                links[(size_t(y) * xTiles + x) * layers + z] = {t.incX, t.incY};
            }
}

// The boundary a planar routing edge crosses: twice its lower gcell, plus
// one toward +y.
size_t TreeLayerAssigner::boundaryOf(IdType routingEdge) const {
    const IdType a = routing.edges[routingEdge].tile1 % plane;
    const IdType b = routing.edges[routingEdge].tile2 % plane;
    return size_t(std::min(a, b)) * 2 + (std::max(a, b) - std::min(a, b) == xTiles);
}

void TreeLayerAssigner::addDemand(const IdType* firstEdge, const IdType* lastEdge) {
    for (const IdType* e = firstEdge; e != lastEdge; ++e)
        if (routing.edgeTypes[*e] != VIA) ++demand[boundaryOf(*e)];
}

IdType TreeLayerAssigner::crowdedEdges(const IdType* firstEdge, const IdType* lastEdge) const {
    IdType crowded = 0;
    for (const IdType* e = firstEdge; e != lastEdge; ++e) {
        if (routing.edgeTypes[*e] == VIA) continue;
        const size_t boundary = boundaryOf(*e);
        const PlanarLinks* at = &links[(boundary / 2) * layers];
        CoordType z = 0;
        while (z < layers && (boundary % 2 ? at[z].incY : at[z].incX) == noId) ++z;
        if (z == layers) continue;
        const IdType lowest = boundary % 2 ? at[z].incY : at[z].incX;
        crowded += demand[boundary] > loads[lowest].capacity;
    }
    return crowded;
}

IdType TreeLayerAssigner::nodeOf(IdType gcell) const {
    return gcellStamp[gcell] == stamp ? gcellNode[gcell] : noId;
}

IdType TreeLayerAssigner::addNode(IdType gcell) {
    const IdType known = nodeOf(gcell);
    if (known != noId) return known;
    gcellStamp[gcell] = stamp;
    gcellNode[gcell] = IdType(nodeGcell.size());
    nodeGcell.push_back(gcell);
    pinLow.push_back(noLayer);
    pinHigh.push_back(0);
    return gcellNode[gcell];
}

// Nodes for the gcells of the net's planar edges and points, the edges as
// adjacency lists, then a breadth-first tree from each point not yet reached.
void TreeLayerAssigner::buildTree(const IdType* firstEdge, const IdType* lastEdge,
                                  const std::vector<Point>& points) {
    ++stamp;
    nodeGcell.clear();
    pinLow.clear();
    pinHigh.clear();
    edgeEnds.clear();
    for (const IdType* e = firstEdge; e != lastEdge; ++e) {
        if (routing.edgeTypes[*e] == VIA) continue;
        edgeEnds.push_back(addNode(routing.edges[*e].tile1 % plane));
        edgeEnds.push_back(addNode(routing.edges[*e].tile2 % plane));
    }
    for (const Point& p : points) {
        const IdType v = addNode(p.x + xTiles * IdType(p.y));
        pinLow[v] = std::min(pinLow[v], p.z);
        pinHigh[v] = std::max(pinHigh[v], p.z);
    }
    const IdType n = IdType(nodeGcell.size());
    adjStart.assign(n + 1, 0);
    for (IdType v : edgeEnds) ++adjStart[v + 1];
    for (IdType v = 0; v < n; ++v) adjStart[v + 1] += adjStart[v];
    adjacent.resize(edgeEnds.size());
    adjFill.assign(adjStart.begin(), adjStart.end() - 1);
    for (size_t k = 0; k < edgeEnds.size(); k += 2) {
        adjacent[adjFill[edgeEnds[k]]++] = edgeEnds[k + 1];
        adjacent[adjFill[edgeEnds[k + 1]]++] = edgeEnds[k];
    }
    parent.assign(n, noId);
    depth.assign(n, noId);
    childBegin.resize(n);
    childEnd.resize(n);
    order.clear();
    for (const Point& p : points) {
        const IdType v = nodeOf(p.x + xTiles * IdType(p.y));
        if (depth[v] == noId) growFrom(v);
    }
    // A node is kept when a point lies in its subtree: the rest leads nowhere.
    kept.assign(n, 0);
    for (size_t i = order.size(); i-- > 0;) {
        const IdType v = order[i];
        kept[v] |= pinLow[v] != noLayer;
        if (kept[v] && parent[v] != noId) kept[parent[v]] = 1;
    }
}

// Breadth first, so that each node's children lie side by side in `order`;
// an edge to a node reached already (a cycle) is left out.
void TreeLayerAssigner::growFrom(IdType root) {
    depth[root] = 0;
    order.push_back(root);
    for (size_t i = order.size() - 1; i < order.size(); ++i) {
        const IdType v = order[i];
        childBegin[v] = IdType(order.size());
        for (IdType k = adjStart[v]; k < adjStart[v + 1]; ++k) {
            const IdType w = adjacent[k];
            if (depth[w] != noId) continue;
            depth[w] = depth[v] + 1;
            parent[w] = v;
            order.push_back(w);
        }
        childEnd[v] = IdType(order.size());
    }
}

// The layered edges of v's parent edge, one per layer (noId where the layer
// has no track in its direction), into `candidates`. Their loads, which lie
// anywhere in a large array, are asked for together.
void TreeLayerAssigner::findCandidates(IdType v) {
    const IdType a = nodeGcell[v], b = nodeGcell[parent[v]];
    const IdType low = std::min(a, b);
    const bool vertical = std::max(a, b) - low == xTiles;
    const PlanarLinks* at = &links[size_t(low) * layers];
    IdType* out = &candidates[size_t(v) * layers];
    for (CoordType z = 0; z < layers; ++z) {
        out[z] = vertical ? at[z].incY : at[z].incX;
        if (out[z] != noId) __builtin_prefetch(&loads[out[z]]);
    }
    if (upperPrice == 0.0) return;  // only the upper-layer price reads the crowding
    uint8_t* full = &crowded[size_t(v) * layers];
    const uint32_t wanted = demand[size_t(low) * 2 + vertical];
    uint32_t held = 0;
    for (CoordType z = 0; z < layers; ++z) {
        if (out[z] != noId) held += loads[out[z]].capacity;
        full[z] = wanted > held;
    }
}

// No price where the layer has room but a share of its load, too small to
// outweigh one via over the whole net, so that of two layers needing as
// many vias the emptier is taken. Where the layer is full, a price per track
// beyond its capacity that outweighs any via count a layer change can save
// (a net's vias at the edge's two ends are at most 2 * layers, and the
// upper-layer price at most layers / 10), so that a full layer is taken
// only when every layer is.
double TreeLayerAssigner::edgeCost(IdType v, CoordType z) const {
    const IdType e = candidates[size_t(v) * layers + z];
    if (e == noId) return unreachable;
    const EdgeLoad load = loads[e];
    const double height =
        upperPrice != 0.0 && crowded[size_t(v) * layers + z] ? upperPrice * (layers - 1 - z) : 0.0;
    return height + (load.usage < load.capacity
                         ? loadWeight * load.usage / load.capacity
                         : (4.0 * layers) * (1.0 + load.usage - load.capacity));
}

// A node with at most one kept child (noId: none), the usual case: for each
// layer of its parent edge, the child's best layer, the stack between them
// reaching the node's points. A root has no parent edge.
void TreeLayerAssigner::solveChain(IdType v, IdType child) {
    const size_t L = layers;
    const bool root = parent[v] == noId;
    const CoordType pinLo = pinLow[v], pinHi = pinHigh[v];  // noLayer, 0 without points
    for (CoordType z = 0; z < (root ? 1 : L); ++z) {
        double best = unreachable;
        CoordType bestLo = 0, bestHi = 0;
        const CoordType first = child != noId ? 0 : root ? pinLo : z;
        const CoordType last = child != noId ? CoordType(L - 1) : first;
        for (CoordType k = first; k <= last; ++k) {
            const CoordType lo = std::min(pinLo, root ? k : std::min(z, k));
            const CoordType hi = std::max(pinHi, root ? k : std::max(z, k));
            const double c = (hi - lo) + (child != noId ? cost[child * L + k] : 0.0);
            if (c < best) {
                best = c;
                bestLo = lo;
                bestHi = hi;
            }
        }
        cost[v * L + z] = (root ? 0.0 : edgeCost(v, z)) + best;
        spanLow[v * L + z] = bestLo;
        spanHigh[v * L + z] = bestHi;
    }
}

void TreeLayerAssigner::solveNode(IdType v) {
    const size_t L = layers;
    const bool hasPin = pinLow[v] != noLayer;
    if (parent[v] != noId) findCandidates(v);
    IdType keptChildren = 0, lastKept = noId;
    for (IdType k = childBegin[v]; k < childEnd[v]; ++k)
        if (kept[order[k]]) {
            ++keptChildren;
            lastKept = order[k];
        }
    if (keptChildren <= 1) {
        solveChain(v, lastKept);
        return;
    }
    // The stack must reach v's points: lo <= loLimit, hi >= hiLimit.
    const CoordType loLimit = hasPin ? pinLow[v] : CoordType(L - 1);
    const CoordType hiLimit = hasPin ? pinHigh[v] : 0;
    // span[lo][hi]: the interval's vias plus every kept child at its
    // cheapest layer inside it.
    for (CoordType lo = 0; lo < L; ++lo) {
        childMin.assign(childEnd[v] - childBegin[v], unreachable);
        for (CoordType hi = lo; hi < L; ++hi) {
            double sum = hi - lo;
            for (IdType k = childBegin[v]; k < childEnd[v]; ++k) {
                const IdType c = order[k];
                if (!kept[c]) continue;
                double& m = childMin[k - childBegin[v]];
                m = std::min(m, cost[c * L + hi]);
                sum += m;
            }
            span[lo * L + hi] = lo <= loLimit && hi >= hiLimit ? sum : unreachable;
        }
        // From here span[lo][h] is the best interval from lo reaching h or
        // higher, spanArg its top.
        for (size_t hi = L; hi-- > lo;) {
            spanArg[lo * L + hi] = CoordType(hi);
            if (hi + 1 < L && span[lo * L + hi + 1] < span[lo * L + hi]) {
                span[lo * L + hi] = span[lo * L + hi + 1];
                spanArg[lo * L + hi] = spanArg[lo * L + hi + 1];
            }
        }
    }
    if (parent[v] == noId) {
        // A root has no parent edge: any interval will do.
        CoordType bestLo = 0;
        for (CoordType lo = 1; lo < L; ++lo)
            if (span[lo * L + lo] < span[bestLo * L + bestLo]) bestLo = lo;
        cost[v * L] = span[bestLo * L + bestLo];
        spanLow[v * L] = bestLo;
        spanHigh[v * L] = spanArg[bestLo * L + bestLo];
        return;
    }
    for (CoordType z = 0; z < L; ++z) {
        const double own = edgeCost(v, z);
        CoordType bestLo = 0;
        for (CoordType lo = 1; lo <= z; ++lo)
            if (span[lo * L + z] < span[bestLo * L + z]) bestLo = lo;
        cost[v * L + z] = own + span[bestLo * L + z];
        spanLow[v * L + z] = bestLo;
        spanHigh[v * L + z] = spanArg[bestLo * L + z];
    }
}

// Parents before children: each kept child takes its cheapest layer inside
// its parent's interval (the lower on a tie); the net's planar edges then
// count in the loads.
void TreeLayerAssigner::chooseLayers() {
    const size_t L = layers;
    layer.assign(nodeGcell.size(), noLayer);
    for (IdType v : order) {
        if (!kept[v]) continue;
        const size_t at = v * L + (parent[v] == noId ? 0 : layer[v]);
        TARVO_ASSERT(cost[at] < unreachable && "every planar move has a layered edge");
        for (IdType k = childBegin[v]; k < childEnd[v]; ++k) {
            const IdType c = order[k];
            if (!kept[c]) continue;
            CoordType best = spanLow[at];
            for (CoordType z = best + 1; z <= spanHigh[at]; ++z)
                if (cost[c * L + z] < cost[c * L + best]) best = z;
            layer[c] = best;
            ++loads[candidates[c * L + best]].usage;
        }
    }
}

void TreeLayerAssigner::assignNet(const IdType* firstEdge, const IdType* lastEdge,
                                  const std::vector<Point>& points, bool upper) {
    buildTree(firstEdge, lastEdge, points);
    const size_t n = nodeGcell.size();
    loadWeight = 0.5 / double(n);
    upperPrice = upper ? upperLayerPrice : 0.0;
    cost.assign(n * layers, unreachable);
    candidates.resize(n * layers);
    crowded.resize(n * layers);
    spanLow.assign(n * layers, 0);
    spanHigh.assign(n * layers, 0);
    for (size_t i = order.size(); i-- > 0;)
        if (kept[order[i]]) solveNode(order[i]);
    chooseLayers();
}

void TreeLayerAssigner::appendVias(IdType gcell, CoordType from, CoordType to,
                                   std::vector<IdType>& out) const {
    const IdType x = gcell % xTiles, y = gcell / xTiles;
    for (CoordType k = std::min(from, to); k < std::max(from, to); ++k)
        out.push_back(layered.tiles[k][y][x].incZ);
}

// Both ends climb toward their common ancestor, each on its own layer, with
// a via stack wherever the next edge's layer differs; the two climbs meet
// by a stack between their last layers.
void TreeLayerAssigner::path(const Point& a, const Point& b, std::vector<IdType>& out) const {
    out.clear();
    IdType u = nodeOf(a.x + xTiles * IdType(a.y)), w = nodeOf(b.x + xTiles * IdType(b.y));
    TARVO_ASSERT(u != noId && w != noId && "both points belong to the net");
    CoordType zu = a.z, zw = b.z;
    auto climb = [&](IdType& v, CoordType& z) {
        TARVO_ASSERT(parent[v] != noId && "the net's route joins its points");
        appendVias(nodeGcell[v], z, layer[v], out);
        out.push_back(candidates[size_t(v) * layers + layer[v]]);
        z = layer[v];
        v = parent[v];
    };
    while (depth[u] > depth[w]) climb(u, zu);
    while (depth[w] > depth[u]) climb(w, zw);
    while (u != w) {
        climb(u, zu);
        climb(w, zw);
    }
    appendVias(nodeGcell[u], zu, zw, out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
