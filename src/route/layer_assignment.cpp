// Layer assignment: the planar routes of the two- and two-and-a-half-
// dimensional routing grid moved onto the metal layers of the full grid.
// Each subnet's route is walked gcell by gcell from either end; every planar
// move goes to the layer that suits it best given the subnets assigned
// before (an edge the net already holds, then the least overflow, then the
// fewest new vias, then the lowest layer), joined to its neighbours by via
// stacks and to layer 0 at both ends. The shorter of the two walks is kept.
// The full grid then becomes the routing grid, and the via stacks at pins
// above layer 0 are cut or extended so that they end on the pin's layer.
// The incremental call, which puts a few subnets on the layers among routes
// that keep theirs, chooses the layers of each walk together instead.
// With -minVias each net is put on the layers at once instead, over the
// tree of its planar routes (route/tree_layer_assignment.h), its subnets'
// routes ending on their pins' layers already.

#include <algorithm>
#include <iostream>
#include <limits>
#include <vector>

#include "route/layer_assignment.h"

#include "Tarvo.h"
#include "route/tree_layer_assignment.h"

namespace {

enum Direction : uint8_t { PlusX = 0, MinusX = 1, PlusY = 2, MinusY = 3 };

// The tile links of a grid, flat by tile id, for the walks' inner loops.
struct FlatLinks {
    std::vector<IdType> incX, incY, incZ;

    void build(const TileGrid& grid) {
        for (const auto& layer : grid)
            for (const auto& row : layer)
                for (const Tile& t : row) {
                    incX.push_back(t.incX);
                    incY.push_back(t.incY);
                    incZ.push_back(t.incZ);
                }
    }
};

// The layered grid's links gcell by gcell, all layers of a gcell side by
// side: a layer choice reads every layer of one gcell, one or two cache
// lines instead of a line per layer.
struct LayeredLinks {
    struct Links {
        IdType incX, incY, incZ;
    };
    std::vector<Links> links;  // [gcell * layers + z]
    IdType layers = 0;

    void build(const TileGrid& grid, IdType xTiles, IdType yTiles) {
        layers = IdType(grid.size());
        links.resize(size_t(xTiles) * yTiles * layers);
        for (IdType z = 0; z < layers; ++z)
            for (IdType y = 0; y < yTiles; ++y)
                for (IdType x = 0; x < xTiles; ++x) {
                    const Tile& t = grid[z][y][x];
                    links[(size_t(y) * xTiles + x) * layers + z] = {t.incX, t.incY, t.incZ};
                }
    }
    const Links& at(IdType gcell, IdType z) const { return links[size_t(gcell) * layers + z]; }
};

// Usage and capacity of a layered edge side by side: one read per candidate.
struct EdgeLoad {
    CapType usage, capacity;
};

// The bookkeeping of addSegment on the layered grid for a subnet's layered
// segments, without the usages, which countNet(e) raises for each edge new
// to the net, and without the overflow totals, which are counted once all
// subnets are in.
template <typename CountNet>
void commitSubnet(Tarvo& r, SubNetIdType id, CountNet countNet, bool listUsers = true) {
    listUsers = listUsers && r.listEdgeUsers;
    Net& theNet = r.nets[id.netId];
    const std::vector<IdType>& segments = theNet.subnets[id.subId].segments;
    // The edge records lie anywhere in a large array, their user lists
    // anywhere in memory: both are asked for a few edges ahead.
    const size_t count = segments.size();
    for (size_t k = 0; k < count && k < 8; ++k) __builtin_prefetch(&r.fulledges[segments[k]]);
    for (size_t k = 0; k < count; ++k) {
        if (k + 8 < count) __builtin_prefetch(&r.fulledges[segments[k + 8]]);
        if (listUsers && k + 4 < count)
            __builtin_prefetch(r.fulledges[segments[k + 4]].subnets.data());
        const IdType e = segments[k];
        if (!theNet.hashedSegments.contains(e)) {
            countNet(e);
            if (r.fulledgeTypes[e] == VIA) {
                ++r.numVias[id.netId];
                ++r.totalVias;
            } else {
                ++r.numSegments[id.netId];
                ++r.totalSegments;
            }
        }
        theNet.hashedSegments.insert(e);
        if (listUsers) {
            std::vector<SubNetIdType>& users = r.fulledges[e].subnets;
            const auto pos = std::lower_bound(users.begin(), users.end(), id);
            TARVO_ASSERT(pos == users.end() || *pos != id);
            users.insert(pos, id);
        }
        theNet.gCells.insert(r.fulledges[e].tile1);
        theNet.gCells.insert(r.fulledges[e].tile2);
    }
}

class LayerAssigner {
public:
    // The layered edges start with the usages given, or empty. With
    // `chooseJointly` each walk's layers are chosen together (layerChain)
    // instead of move by move.
    explicit LayerAssigner(Tarvo& r, const std::vector<CapType>* usage = nullptr,
                           bool chooseJointly = false)
        : r(r), plane(r.xTiles * r.yTiles), layers(CoordType(r.fulltiles.size())),
          jointly(chooseJointly), gcellStamp(plane, 0), gcellIndex(plane, 0) {
        routing.build(r.tiles);
        layered.build(r.fulltiles, r.xTiles, r.yTiles);
        candidates.resize(layers);
        missingVias.assign(layers + 1u, 0);
        loads.resize(r.fulledges.size());
        for (IdType e = 0; e < loads.size(); ++e)
            loads[e] = {usage ? (*usage)[e] : CapType(0), r.fulledgeCaps[e]};
    }

    void assign(SubNetIdType id);

    std::vector<CapType> usages() const {
        std::vector<CapType> result(loads.size());
        for (IdType e = 0; e < loads.size(); ++e) result[e] = loads[e].usage;
        return result;
    }
    uint64_t segmentsSaved = 0;

private:
    bool takeEdge(IdType e);
    bool touchesPath(IdType tile) const;
    IdType startTile(const Point& p1) const;
    IdType nextTile(IdType tile);
    void walkRoute(const Point& p1, const Point& p2);
    void keepSimple(IdType gcell);
    void layerWalk(bool backward, std::vector<IdType>& out) const;
    void layerChain(std::vector<IdType>& out);
    void missingStack(IdType gcell, unsigned* missing) const;
    IdType planarEdge(IdType gcell, Direction d, CoordType z) const {
        return d == PlusX    ? layered.at(gcell, z).incX
               : d == MinusX ? layered.at(gcell - 1, z).incX
               : d == PlusY  ? layered.at(gcell, z).incY
                             : layered.at(gcell - r.xTiles, z).incY;
    }
    CoordType chooseLayer(IdType gcell, Direction d, CoordType a) const;
    void appendVias(IdType gcell, CoordType from, CoordType to, std::vector<IdType>& out) const;

    Tarvo& r;
    const IdType plane;
    const CoordType layers;
    const bool jointly;
    const Net* net = nullptr;
    FlatLinks routing;
    LayeredLinks layered;
    std::vector<EdgeLoad> loads;  // per layered edge: nets committed so far, tracks
    // The subnet being walked: its routing edges (sorted) with a taken mark
    // each, the tiles of the walk, and the gcells it passes without a loop.
    std::vector<IdType> path;
    std::vector<uint8_t> taken;
    std::vector<IdType> tileStack;
    std::vector<IdType> gcells;
    std::vector<uint32_t> gcellStamp, gcellIndex;
    uint32_t stamp = 0;
    std::vector<IdType> forward, backward;
    // Scratch of a layer choice, one entry per layer (and one more).
    mutable std::vector<IdType> candidates;
    mutable std::vector<unsigned> missingVias;
    // Scratch of layerChain: per gcell of the walk and layer, the stack's
    // missing vias and the cheapest walk so far; per move and layer, the
    // layer of the move before.
    std::vector<unsigned> chainMissing;
    std::vector<double> chainCost, nextCost;
    std::vector<CoordType> chainFrom;
};

// Marks a routing edge of the subnet as walked; false when it is not the
// subnet's or was walked already.
bool LayerAssigner::takeEdge(IdType e) {
    if (e == noId) return false;
    const auto it = std::lower_bound(path.begin(), path.end(), e);
    if (it == path.end() || *it != e || taken[it - path.begin()]) return false;
    taken[it - path.begin()] = 1;
    return true;
}

bool LayerAssigner::touchesPath(IdType tile) const {
    const IdType z = tile / plane, inPlane = tile % plane;
    const IdType x = inPlane % r.xTiles, y = inPlane / r.xTiles;
    const IdType around[6] = {routing.incX[tile], x > 0 ? routing.incX[tile - 1] : noId,
                              routing.incY[tile], y > 0 ? routing.incY[tile - r.xTiles] : noId,
                              routing.incZ[tile], z > 0 ? routing.incZ[tile - plane] : noId};
    for (IdType e : around)
        if (e != noId && std::binary_search(path.begin(), path.end(), e)) return true;
    return false;
}

// The route starts on the lowest routing layer it touches at p1's gcell: in
// two and a half dimensions a pin on layer 1 starts its route there.
IdType LayerAssigner::startTile(const Point& p1) const {
    const IdType base = p1.x + r.xTiles * IdType(p1.y);
    IdType z = 0;
    while (z < r.tiles.size() && !touchesPath(base + z * plane)) ++z;
    TARVO_ASSERT(z < r.tiles.size() && "the subnet's route touches its first end");
    return base + z * plane;
}

// The next tile of the walk, trying +x, -x, +y, -y, -z, +z; noId at a dead end.
IdType LayerAssigner::nextTile(IdType tile) {
    const IdType z = tile / plane, inPlane = tile % plane;
    const IdType x = inPlane % r.xTiles, y = inPlane / r.xTiles;
    if (takeEdge(routing.incX[tile])) return tile + 1;
    if (x > 0 && takeEdge(routing.incX[tile - 1])) return tile - 1;
    if (takeEdge(routing.incY[tile])) return tile + r.xTiles;
    if (y > 0 && takeEdge(routing.incY[tile - r.xTiles])) return tile - r.xTiles;
    if (z > 0 && takeEdge(routing.incZ[tile - plane])) return tile - plane;
    if (takeEdge(routing.incZ[tile])) return tile + plane;
    return noId;
}

// Follows the route from p1's gcell until it reaches p2's, leaving the
// gcells passed in `gcells`. A route is a path, walked straight through; a
// branch that ends elsewhere is backed out of, so that any connected route
// gives a walk.
void LayerAssigner::walkRoute(const Point& p1, const Point& p2) {
    const IdType endGcell = p2.x + r.xTiles * IdType(p2.y);
    tileStack.assign(1, startTile(p1));
    while (tileStack.back() % plane != endGcell) {
        const IdType next = nextTile(tileStack.back());
        if (next != noId) {
            tileStack.push_back(next);
            continue;
        }
        tileStack.pop_back();
        TARVO_ASSERT(!tileStack.empty() && "the subnet's route joins its ends");
    }
    ++stamp;
    gcells.clear();
    for (IdType tile : tileStack) keepSimple(tile % plane);
}

// Appends a gcell to the walk; a gcell passed before closes a loop, which is
// cut out (the layers meet there by a via stack instead).
void LayerAssigner::keepSimple(IdType gcell) {
    if (gcellStamp[gcell] == stamp && gcellIndex[gcell] < gcells.size() &&
        gcells[gcellIndex[gcell]] == gcell) {
        gcells.resize(gcellIndex[gcell] + 1);
        return;
    }
    gcellStamp[gcell] = stamp;
    gcellIndex[gcell] = uint32_t(gcells.size());
    gcells.push_back(gcell);
}

void LayerAssigner::appendVias(IdType gcell, CoordType from, CoordType to,
                               std::vector<IdType>& out) const {
    for (CoordType k = std::min(from, to); k < std::max(from, to); ++k)
        out.push_back(layered.at(gcell, k).incZ);
}

// missing[k]: the vias from layer 0 up to layer k at the gcell that the net
// does not hold yet (one entry per layer).
void LayerAssigner::missingStack(IdType gcell, unsigned* missing) const {
    const SegmentHash& own = net->hashedSegments;
    missing[0] = 0;
    for (CoordType k = 0; k + 1 < layers; ++k)
        missing[k + 1] = missing[k] + !own.contains(layered.at(gcell, k).incZ);
}

CoordType LayerAssigner::chooseLayer(IdType gcell, Direction d, CoordType a) const {
    const SegmentHash& own = net->hashedSegments;
    // The candidates' loads are asked for together, and the net's vias at
    // the gcell looked up once.
    IdType* candidate = candidates.data();
    for (CoordType j = 0; j < layers; ++j) {
        candidate[j] = planarEdge(gcell, d, j);
        if (candidate[j] != noId) __builtin_prefetch(&loads[candidate[j]]);
    }
    unsigned* missing = missingVias.data();
    missingStack(gcell, missing);
    CoordType bestLayer = 0xFFFF;
    unsigned bestVias = std::numeric_limits<unsigned>::max();
    double bestOverflow = std::numeric_limits<double>::max();
    for (CoordType j = 0; j < layers; ++j) {
        const IdType e = candidate[j];
        if (e == noId) continue;
        const unsigned neededVias = missing[std::max(j, a)] - missing[std::min(j, a)];
        const double overflow =
            own.contains(e) ? -1.0 : std::max(1.0 + loads[e].usage - loads[e].capacity, 0.0);
        if (overflow < bestOverflow || (overflow == bestOverflow && neededVias < bestVias)) {
            bestLayer = j;
            bestOverflow = overflow;
            bestVias = neededVias;
        }
    }
    TARVO_ASSERT(bestLayer < layers && "a planar move has a layered edge");
    return bestLayer;
}

Direction directionOf(IdType from, IdType to, IdType xTiles) {
    if (to == from + 1) return PlusX;
    if (to + 1 == from) return MinusX;
    return to == from + xTiles ? PlusY : MinusY;
}

// The layered route of the walk read from p1 (or from p2 when `backward`):
// a via stack from layer 0 at the start, every move on its chosen layer with
// the vias between consecutive layers, and a stack down to 0 at the end.
void LayerAssigner::layerWalk(bool backward, std::vector<IdType>& out) const {
    out.clear();
    CoordType a = 0;
    const size_t n = gcells.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const IdType from = backward ? gcells[n - 1 - i] : gcells[i];
        const IdType to = backward ? gcells[n - 2 - i] : gcells[i + 1];
        const Direction d = directionOf(from, to, r.xTiles);
        const CoordType best = chooseLayer(from, d, a);
        appendVias(from, a, best, out);
        out.push_back(planarEdge(from, d, best));
        a = best;
    }
    appendVias(backward ? gcells.front() : gcells.back(), 0, a, out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The layers of the whole walk chosen together, by dynamic programming over
// its moves: the least overflow first, then the fewest layered edges the net
// does not hold yet (a move on an edge of its own adds none, a via stack
// between two moves' layers adds its missing vias). The walk's choice weighs
// one move from the layer it is on; this one weighs every stack and every
// edge of the net's own along the route at once.
void LayerAssigner::layerChain(std::vector<IdType>& out) {
    // Overflow outweighs any number of layered edges one walk can save.
    const double overflowPrice = 1e6;
    const size_t n = gcells.size(), L = layers;
    chainMissing.resize(n * L);
    for (size_t i = 0; i < n; ++i) missingStack(gcells[i], &chainMissing[i * L]);
    auto stack = [&](size_t i, CoordType a, CoordType b) {
        const unsigned* missing = &chainMissing[i * L];
        return double(missing[std::max(a, b)] - missing[std::min(a, b)]);
    };
    const double unusable = std::numeric_limits<double>::infinity();
    const SegmentHash& own = net->hashedSegments;
    // Before the first move the walk is on layer 0.
    chainCost.assign(L, unusable);
    chainCost[0] = 0.0;
    chainFrom.resize((n - 1) * L);
    nextCost.resize(L);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Direction d = directionOf(gcells[i], gcells[i + 1], r.xTiles);
        for (CoordType z = 0; z < L; ++z) {
            const IdType e = planarEdge(gcells[i], d, z);
            if (e == noId) {
                nextCost[z] = unusable;
                continue;
            }
            // A gcell side the net crosses already is taken on the layer it
            // holds: another layer there would take a second track, which
            // the planar routing never counted.
            const double move =
                own.contains(e)
                    ? -overflowPrice
                    : 1.0 + overflowPrice * std::max(1.0 + loads[e].usage - loads[e].capacity, 0.0);
            // The layer of the move before (the stack at gcell i joins it).
            CoordType bestFrom = 0;
            double best = unusable;
            for (CoordType a = 0; a < L; ++a) {
                const double c = chainCost[a] + stack(i, a, z);
                if (c < best) {
                    best = c;
                    bestFrom = a;
                }
            }
            nextCost[z] = best + move;
            chainFrom[i * L + z] = bestFrom;
        }
        chainCost.swap(nextCost);
    }
    CoordType last = 0;
    double best = unusable;
    for (CoordType z = 0; z < L; ++z) {
        const double c = chainCost[z] + stack(n - 1, z, 0);
        if (c < best) {
            best = c;
            last = z;
        }
    }
    TARVO_ASSERT(best < unusable && "a planar move has a layered edge");
    out.clear();
    appendVias(gcells[n - 1], last, 0, out);
    CoordType z = last;
    for (size_t i = n - 1; i-- > 0;) {
        const Direction d = directionOf(gcells[i], gcells[i + 1], r.xTiles);
        out.push_back(planarEdge(gcells[i], d, z));
        const CoordType before = chainFrom[i * L + z];
        appendVias(gcells[i], before, z, out);
        z = before;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void LayerAssigner::assign(SubNetIdType id) {
    net = &r.nets[id.netId];
    SubNet& snet = r.nets[id.netId].subnets[id.subId];
    const Point p1 = net->points[snet.one], p2 = net->points[snet.two];
    if (p1.x == p2.x && p1.y == p2.y) {
        // No planar move; a routing-grid via it may hold means nothing on
        // the layered grid. The pin-layer step gives it its vias.
        snet.segments.clear();
        return;
    }
    TARVO_ASSERT(snet.segments.size() > 0);
    path.assign(snet.segments.begin(), snet.segments.end());
    taken.assign(path.size(), 0);
    walkRoute(p1, p2);
    if (jointly) {
        layerChain(forward);
        snet.segments.assign(forward.begin(), forward.end());
        commitSubnet(r, id, [this](IdType e) { ++loads[e].usage; });
        return;
    }
    layerWalk(false, forward);
    layerWalk(true, backward);
    if (forward.size() < backward.size()) {
        snet.segments.assign(forward.begin(), forward.end());
    } else {
        segmentsSaved += forward.size() - backward.size();
        snet.segments.assign(backward.begin(), backward.end());
    }
    commitSubnet(r, id, [this](IdType e) { ++loads[e].usage; });
}

void clearRoutingTotals(Tarvo& r) {
    r.totalSegments = r.totalVias = 0;
    for (IdType i = 0; i < r.nets.size(); ++i) {
        r.nets[i].hashedSegments.clear();
        r.nets[i].gCells.clear();
        r.numSegments[i] = r.numVias[i] = 0;
    }
}

// The via edges of the routing grid at gcell (x, y) from layer `from` up to `to`.
void viaStack(const Tarvo& r, const Point& p, CoordType from, CoordType to,
              std::vector<IdType>& out) {
    out.clear();
    for (CoordType k = from; k < to; ++k) out.push_back(r.tiles[k][p.y][p.x].incZ);
}

// The top of the subnet's via stack that rises from layer 0 at p's gcell:
// the layer its route leaves that gcell on.
CoordType stackTop(const Tarvo& r, const SubNet& snet, const Point& p) {
    CoordType k = 0;
    while (k + 1u < r.tiles.size() &&
           std::binary_search(snet.segments.begin(), snet.segments.end(),
                              r.tiles[k][p.y][p.x].incZ))
        ++k;
    return k;
}

// Makes the route end on the pin's layer at one end: the stack from layer 0
// to where the route leaves (m) becomes a stack between m and the pin.
void reachPinLayer(Tarvo& r, SubNetIdType id, const Point& p, std::vector<IdType>& vias) {
    if (p.z == 0) return;
    const CoordType m = stackTop(r, r.nets[id.netId].subnets[id.subId], p);
    if (m < p.z) {
        viaStack(r, p, 0, m, vias);
        for (IdType e : vias) r.ripUpSegment(id, e);
        viaStack(r, p, m, p.z, vias);
        for (IdType e : vias) r.addSegment(id, e);
    } else if (p.z < m) {
        viaStack(r, p, 0, p.z, vias);
        for (IdType e : vias) r.ripUpSegment(id, e);
    }
}

// A subnet with an end above layer 0.
bool raisedPin(const Tarvo& r, const SubNetIdType& id) {
    const SubNet& snet = r.nets[id.netId].subnets[id.subId];
    return r.nets[id.netId].points[snet.one].z > 0 || r.nets[id.netId].points[snet.two].z > 0;
}

void assignPinLayer(Tarvo& r, const SubNetIdType& id, std::vector<IdType>& vias) {
    if (!raisedPin(r, id)) return;
    const SubNet& snet = r.nets[id.netId].subnets[id.subId];
    const Point p1 = r.nets[id.netId].points[snet.one];
    const Point p2 = r.nets[id.netId].points[snet.two];
    if (p1.x == p2.x && p1.y == p2.y) {
        viaStack(r, p1, 0, std::max(p1.z, p2.z), vias);
        for (IdType e : vias) r.addSegment(id, e);
        return;
    }
    reachPinLayer(r, id, p1, vias);
    reachPinLayer(r, id, p2, vias);
}

// Gives the ends of every subnet with a pin above layer 0 their pin layers.
void assignPinLayers(Tarvo& r) {
    std::vector<IdType> vias;
    for (const SubNetIdType& id : r.fullorder) assignPinLayer(r, id, vias);
}

// The walks of every subnet in the global order; returns the layered usages.
std::vector<CapType> walkSubnets(Tarvo& r, uint64_t& segmentsSaved) {
    LayerAssigner assigner(r);
    for (size_t i = 0; i < r.fullorder.size(); ++i) {
        if (i % 10000 == 0) std::cout << i << "\r" << std::flush;
        assigner.assign(r.fullorder[i]);
    }
    segmentsSaved = assigner.segmentsSaved;
    return assigner.usages();
}

// Every net's routing-grid edges (its subnets' edges, each once), side by
// side: net n's are edges[start[n]] to edges[start[n + 1] - 1].
struct NetEdges {
    std::vector<IdType> edges, start;

    explicit NetEdges(const std::vector<Net>& nets) {
        size_t total = 0;
        for (const Net& theNet : nets)
            for (const SubNet& snet : theNet.subnets) total += snet.segments.size();
        edges.reserve(total);
        start.reserve(nets.size() + 1);
        start.push_back(0);
        for (const Net& theNet : nets) {
            const size_t first = edges.size();
            for (const SubNet& snet : theNet.subnets)
                edges.insert(edges.end(), snet.segments.begin(), snet.segments.end());
            // One subnet's edges are sorted and distinct already.
            if (theNet.subnets.size() > 1) {
                std::sort(edges.begin() + first, edges.end());
                edges.erase(std::unique(edges.begin() + first, edges.end()), edges.end());
            }
            start.push_back(IdType(edges.size()));
        }
    }
    IdType count(IdType n) const { return start[n + 1] - start[n]; }
};

// A route of this many routing edges or more is long.
const IdType longRoute = 100;

// The long nets that take their layers first: those with a quarter of their
// edges or more on crowded gcell boundaries. Taken last, such a net would
// climb over the full lower layers again and again; a net crowded in a few
// places only does as well climbing over them when its turn comes.
std::vector<uint8_t> crowdedLongNets(const Tarvo& r, const NetEdges& netEdges,
                                     const TreeLayerAssigner& assigner) {
    std::vector<uint8_t> marked(r.nets.size(), 0);
    for (IdType n = 0; n < r.nets.size(); ++n) {
        const IdType* first = netEdges.edges.data() + netEdges.start[n];
        const IdType edges = netEdges.count(n);
        marked[n] = edges >= longRoute && 4 * assigner.crowdedEdges(first, first + edges) >= edges;
    }
    return marked;
}

// The order nets take their layers in: crowded long nets first
// (crowdedLongNets), in net order, then the rest with the fewest routing
// edges per point first. A net pushed off its best layers pays vias at its
// points and bends whatever its length, while it holds a track on every edge
// of its route: nets that give many points a good layer for few tracks go
// early. A crowded long net taken last, though, finds the lower layers full
// again and again along its route and climbs over each such place; greedy
// improvement then spends long searches on it. Taken first, and priced
// toward the upper layers where they are crowded (TreeLayerAssigner::
// assignNet), it keeps unbroken tracks there, a few vias at its ends, and
// leaves the lower layers to the short nets.
std::vector<IdType> treeOrder(const Tarvo& r, const NetEdges& netEdges,
                              const std::vector<uint8_t>& first) {
    std::vector<std::pair<std::pair<bool, uint64_t>, IdType>> keyed;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        if (r.nets[n].subnets.empty()) continue;
        const uint64_t perPoint = uint64_t(netEdges.count(n)) * 1024 / r.nets[n].points.size();
        keyed.emplace_back(first[n] ? std::make_pair(false, uint64_t(0)) : std::make_pair(true, perPoint), n);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<IdType> order;
    order.reserve(keyed.size());
    for (const auto& k : keyed) order.push_back(k.second);
    return order;
}

// Every net's layers chosen at once over its tree, the nets in treeOrder;
// each subnet's route becomes its path through the layered tree. The
// bookkeeping follows in the global subnet order, as the walks' does (an
// edge's user list then grows at its end). Returns the layered usages.
std::vector<CapType> assignNetTrees(Tarvo& r) {
    TreeLayerAssigner assigner(r.routingGrid, r.fullGrid, r.xTiles, r.yTiles);
    const NetEdges netEdges(r.nets);
    for (IdType n = 0; n < r.nets.size(); ++n)
        assigner.addDemand(netEdges.edges.data() + netEdges.start[n],
                           netEdges.edges.data() + netEdges.start[n + 1]);
    const std::vector<IdType> order = treeOrder(r, netEdges, crowdedLongNets(r, netEdges, assigner));
    for (size_t i = 0; i < order.size(); ++i) {
        if (i % 10000 == 0) std::cout << i << "\r" << std::flush;
        Net& theNet = r.nets[order[i]];
        const IdType* first = netEdges.edges.data() + netEdges.start[order[i]];
        const IdType edges = netEdges.count(order[i]);
        assigner.assignNet(first, first + edges, theNet.points, edges >= longRoute);
        for (SubNet& snet : theNet.subnets)
            assigner.path(theNet.points[snet.one], theNet.points[snet.two], snet.segments);
    }
    std::vector<CapType> usage(r.fulledges.size(), 0);
    for (const SubNetIdType& id : r.fullorder) commitSubnet(r, id, [&usage](IdType e) { ++usage[e]; });
    return usage;
}

}  // namespace

void commitLayeredRoute(Tarvo& r, SubNetIdType id, std::vector<CapType>& usage, bool listUsers) {
    commitSubnet(r, id, [&usage](IdType e) { ++usage[e]; }, listUsers);
}

void assignLayersOf(Tarvo& r, const std::vector<SubNetIdType>& ids, std::vector<CapType>& usage) {
    LayerAssigner assigner(r, &usage, true);
    for (const SubNetIdType& id : ids) assigner.assign(id);
    usage = assigner.usages();
}

void assignPinLayersOf(Tarvo& r, const std::vector<SubNetIdType>& ids) {
    std::vector<IdType> vias;
    for (const SubNetIdType& id : ids) assignPinLayer(r, id, vias);
}

// Both grids get new link versions, so the maze search's tile table is
// rebuilt from the layered links.
void Tarvo::exchangeGrids() {
    routingGrid.exchange(fullGrid);
    layersAssigned = !layersAssigned;
}

void Tarvo::doLayerAssignment2(bool force) {
    printStatistics(true, false);
    // A three-dimensional routing is on the layers already.
    if (!(force || params.layerAssign) || params.threeD) {
        std::cout << std::endl << "skipping layer assignment." << std::endl;
        return;
    }
    params.viaFactor = params.viaFactor * 2.0 / numLayers;
    std::cout << std::endl << "assigning layers" << std::endl;
    clearRoutingTotals(*this);
    std::cout << "total subnets: " << fullorder.size() << std::endl;

    uint64_t segmentsSaved = 0;
    std::vector<CapType> layeredUsages =
        params.minVias ? assignNetTrees(*this) : walkSubnets(*this, segmentsSaved);

    std::cout << "updating some counters" << std::endl;
    totalOverflow = overfullEdges = 0;
    for (IdType e = 0; e < layeredUsages.size(); ++e) {
        if (layeredUsages[e] <= fulledgeCaps[e]) continue;
        totalOverflow += layeredUsages[e] - fulledgeCaps[e];
        ++overfullEdges;
    }
    exchangeGrids();
    edgeUsages.swap(layeredUsages);
    edgeCosts.assign(edges.size(), EdgeCost());

    // The net trees' routes end on their pins' layers already.
    if (!params.minVias) assignPinLayers(*this);
    std::cout << "count = " << std::count_if(fullorder.begin(), fullorder.end(),
                                             [this](const SubNetIdType& id) { return raisedPin(*this, id); })
              << std::endl;
    std::cout << "after layer assignment" << std::endl;
    printStatistics(true, false);
    std::cout << "number of segments saved: " << segmentsSaved << std::endl;
}
