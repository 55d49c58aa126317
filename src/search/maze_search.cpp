// A* maze search of one subnet on the routing grid, and the walks that turn
// the search's parent chain and the net's own routing into edge lists.

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "Tarvo.h"

namespace {

const CostType noPathCost = std::numeric_limits<CostType>::max();

// Adds the monotonic time of its scope to *sink; does nothing without a sink.
class ScopeClock {
public:
    explicit ScopeClock(double* sink) : sink(sink) {
        if (sink) clock_gettime(CLOCK_MONOTONIC, &start);
    }
    ~ScopeClock() {
        if (!sink) return;
        timespec end;
        clock_gettime(CLOCK_MONOTONIC, &end);
        *sink += double(end.tv_sec - start.tv_sec) + 1e-9 * double(end.tv_nsec - start.tv_nsec);
    }
    ScopeClock(const ScopeClock&) = delete;
    ScopeClock& operator=(const ScopeClock&) = delete;

private:
    double* sink;
    timespec start{};
};

// Cost functions that price a via at viaCost() whatever the edge holds and
// never read BFSCost: their searches price an edge without its record.
template <typename Cost>
struct KnownCost : std::false_type {};
template <>
struct KnownCost<DLMCost> : std::true_type {};
template <>
struct KnownCost<UnitCost> : std::true_type {};

// Price of putting the net being routed on edge e: the usage passed is the
// usage after adding it.
CostType edgePrice(const Tarvo& r, const CostFunction& f, IdType e) {
    const EdgeCost& c = r.edgeCosts[e];
    return f(r.edgeTypes[e], c.factor, r.edgeCaps[e], CapType(r.edgeUsages[e] + 1),
             c.historyCost, r.edges[e].BFSCost);
}

}  // namespace

struct Tarvo::MazeSetup {
    IdType netId;
    IdType targetTile;
    Point target;  // the point the lower bound is measured to
    Point botleft, topright;
    CostType minEdgeCostX, minEdgeCostY, minEdgeCostZ;
    // The layer changes still needed, from each layer, by what is left to
    // travel along x and y (mazeLayerSteps of the target's layer); null
    // where the table is not kept, and then the plain layer distance counts.
    const uint16_t* layerSteps;
    bool useEpsilonLB;
    bool allowOverflow;
    CostType maxCost;
    const BitBoard* corridor;  // the planar gcells moves may enter; null: all
    // Where the net's own edges cost epsilon and the target lies off the
    // net's routing, the last offRouting planar steps of any route are new
    // edges: the bound may add newStepExtra for each of those still ahead
    // (0: not used).
    CoordType offRouting;
    CostType newStepExtra;
};

namespace {

// The search's lower bound from tile p: the weighted distance to the target,
// with the layer changes counted as the route still needs them.
inline CostType mazeBound(const Tarvo::MazeSetup& s, const Point& p) {
    const Point& a = s.target;
    const CoordType dxi = a.x < p.x ? p.x - a.x : a.x - p.x;
    const CoordType dyi = a.y < p.y ? p.y - a.y : a.y - p.y;
    const double dz = s.layerSteps ? s.layerSteps[p.z * 4 + (dxi != 0) * 2 + (dyi != 0)]
                                   : double(a.z < p.z ? p.z - a.z : a.z - p.z);
    CostType bound =
        (double(dxi) * s.minEdgeCostX + double(dyi) * s.minEdgeCostY) + dz * s.minEdgeCostZ;
    if (s.newStepExtra != 0.0)
        bound += s.newStepExtra * double(std::min<CoordType>(dxi + dyi, s.offRouting));
    return bound;
}

}  // namespace

void Tarvo::ensureMazeTable() const {
    const IdType numTiles = xTiles * yTiles * IdType(tiles.size());
    if (routingGrid.version() == mazeTableVersion && numTiles == mazeTiles.size() &&
        edges.size() == mazeTableEdges)
        return;
    mazeTableVersion = routingGrid.version();
    mazeTableEdges = IdType(edges.size());
    mazeTiles.assign(numTiles, MazeTile());
    mazeSeen.resize(numTiles);
    mazeOwnEdges.resize(IdType(edges.size()));
    for (IdType z = 0; z < tiles.size(); ++z)
        for (IdType y = 0; y < yTiles; ++y)
            for (IdType x = 0; x < xTiles; ++x) {
                const Point p(x, y, z);
                const EdgesAround a = routingGrid.edgesAround(p);
                MazeTile& mt = mazeTiles[x + xTiles * (y + yTiles * z)];
                const IdType moves[6] = {a.plusX, a.minusX, a.plusY, a.minusY, a.plusZ, a.minusZ};
                std::copy(moves, moves + 6, mt.edge);
                mt.p = p;
            }
    buildLayerSteps();
}

// Exact fewest layer changes of a route that must still visit a layer with
// x edges and one with y edges (in either order) when it has distance left
// along that axis: the shortest route in a grid where every layer holding
// some x (or y) edge holds all of them, so the bound stays a lower bound.
// Kept for the usual few layers only.
void Tarvo::buildLayerSteps() const {
    const IdType layers = IdType(tiles.size());
    mazeLayerSteps.clear();
    if (layers > 32) return;
    std::vector<bool> alongX(layers, false), alongY(layers, false);
    for (const MazeTile& mt : mazeTiles) {
        if (mt.edge[0] != noId) alongX[mt.p.z] = true;
        if (mt.edge[2] != noId) alongY[mt.p.z] = true;
    }
    // With no layer of a direction no such route exists; any layer then
    // serves, which keeps the table a lower bound.
    if (std::find(alongX.begin(), alongX.end(), true) == alongX.end()) alongX.assign(layers, true);
    if (std::find(alongY.begin(), alongY.end(), true) == alongY.end()) alongY.assign(layers, true);
    auto dist = [](IdType a, IdType b) { return a < b ? b - a : a - b; };
    mazeLayerSteps.assign(size_t(layers) * layers * 4, 0);
    for (IdType tz = 0; tz < layers; ++tz)
        for (IdType z = 0; z < layers; ++z)
            for (unsigned need = 0; need < 4; ++need) {
                const bool needX = need & 2, needY = need & 1;
                // The route visits layer a, then layer b, between z and tz.
                IdType best = dist(z, tz);
                if (needX || needY) best = ~IdType(0);
                for (IdType a = 0; a < layers && (needX || needY); ++a)
                    for (IdType b = 0; b < layers; ++b) {
                        const bool xy = (!needX || alongX[a]) && (!needY || alongY[b]);
                        const bool yx = (!needY || alongY[a]) && (!needX || alongX[b]);
                        if (xy || yx) best = std::min(best, dist(z, a) + dist(a, b) + dist(b, tz));
                    }
                mazeLayerSteps[(size_t(tz) * layers + z) * 4 + need] = uint16_t(best);
            }
}

inline unsigned Tarvo::gridMoves(IdType tileId, const Point& botleft, const Point& topright,
                                MazeMove* moves, IdType skip) const {
    const MazeTile& mt = mazeTiles[tileId];
    const Point& t = mt.p;
    const IdType plane = xTiles * yTiles;
    unsigned n = 0;
    auto add = [&](unsigned dir, IdType tile, int x, int y, int z, uint8_t axis) {
        if (mt.edge[dir] != noId && tile != skip)
            moves[n++] = MazeMove{mt.edge[dir], tile, Point(x, y, z), axis};
    };
    if (t.x < topright.x) add(0, tileId + 1, t.x + 1, t.y, t.z, 0);
    if (botleft.x < t.x) add(1, tileId - 1, t.x - 1, t.y, t.z, 0);
    if (t.y < topright.y) add(2, tileId + xTiles, t.x, t.y + 1, t.z, 1);
    if (botleft.y < t.y) add(3, tileId - xTiles, t.x, t.y - 1, t.z, 1);
    add(4, tileId + plane, t.x, t.y, t.z + 1, 2);
    add(5, tileId - plane, t.x, t.y, t.z - 1, 2);
    return n;
}

unsigned Tarvo::tileMoves(IdType tileId, MazeMove* moves) const {
    ensureMazeTable();
    const Point low(0, 0, 0), high(CoordType(xTiles - 1), CoordType(yTiles - 1), 0);
    return gridMoves(tileId, low, high, moves);
}

// The parent is read from its id alone: loading its record would cost a
// cache miss per expansion.
inline void Tarvo::mazeBendCosts(IdType currTile, IdType parent, const Point& t,
                                 CostType (&bend)[3]) const {
    const bool alongX = (parent == currTile + 1 && t.x + 1u < xTiles) ||
                        (parent + 1 == currTile && t.x > 0);
    if (alongX) {
        bend[1] = params.bendCost;
        return;
    }
    const IdType plane = xTiles * yTiles;
    const bool alongY = (parent == currTile + xTiles && t.y + 1u < yTiles) ||
                        (parent + xTiles == currTile && t.y > 0);
    const bool alongZ = (parent == currTile + plane && t.z + 1u < tiles.size()) ||
                        (parent + plane == currTile && t.z > 0);
    if (!alongY && !alongZ) TARVO_ASSERT(0);
    bend[0] = params.bendCost;  // the parent has the same x
}

// The hot loop. Cost is the concrete functor type, so pricing an edge is a
// direct call rather than a virtual one. The per-edge arrays are read
// through local pointers: the heap's stores could otherwise alias them and
// force a reload of every vector's start on each use.
template <typename Cost>
void Tarvo::expandMaze(const Cost& f, const MazeSetup& s) {
    constexpr bool fixedVia = KnownCost<Cost>::value;
    const CostType viaPrice = fixedVia ? f.viaCost() : 0.0;
    const CapType* const usages = edgeUsages.data();
    const CapType* const caps = edgeCaps.data();
    const EdgeCost* const pressures = edgeCosts.data();
    const MazeTile* const table = mazeTiles.data();
    const BitBoard& own = mazeOwnEdges;
    MazeMove moves[6];
    while (!pQ.empty()) {
        const IdType currTile = pQ.getBestTile();
        if (currTile == s.targetTile) break;
        const CostType cost = pQ.getBestActualCost();
        const IdType parent = pQ.getBestParent();
        // The parent was expanded already (it is closed): no move back to it.
        const unsigned n = gridMoves(currTile, s.botleft, s.topright, moves, parent);
        // The neighbours' edge data, search data and table entries lie a row
        // or a layer away: start those loads before the heap is restored, so
        // that they overlap it. A neighbour's entry is read again when it is
        // expanded.
        for (unsigned i = 0; i < n; ++i) {
            if (!fixedVia || moves[i].axis != 2) {
                __builtin_prefetch(&pressures[moves[i].edge]);
                __builtin_prefetch(&usages[moves[i].edge]);
                __builtin_prefetch(&caps[moves[i].edge]);
            }
            pQ.prefetch(moves[i].tile);
            __builtin_prefetch(&table[moves[i].tile]);
        }
        pQ.removeBestTile();
        ++mazePops;
        CostType bend[3] = {0.0, 0.0, 0.0};  // x, y, z moves; vias never pay
        if (params.minBends && parent != noId)
            mazeBendCosts(currTile, parent, table[currTile].p, bend);
        for (unsigned i = 0; i < n; ++i) {
            const MazeMove& m = moves[i];
            if (pQ.isClosed(m.tile)) continue;
            if (s.corridor && m.axis != 2 && !s.corridor->isBitSet(m.p.x + xTiles * m.p.y))
                continue;
            CostType newCost;
            if (s.useEpsilonLB && own.isBitSet(m.edge)) {
                newCost = cost + params.epsilon;
            } else if (fixedVia && m.axis == 2) {
                newCost = cost + viaPrice;
            } else {
                const CapType usage = usages[m.edge];
                if (m.axis != 2 && !s.allowOverflow && usage >= caps[m.edge] &&
                    !own.isBitSet(m.edge))
                    continue;
                // A routing-grid edge along x, y or z is HORIZ, VERT or VIA,
                // the same numbers as the move's axis.
                static_assert(HORIZ == 0 && VERT == 1 && VIA == 2, "axis numbers are edge types");
                const EdgeCost& c = pressures[m.edge];
                const LenType bfsCost = fixedVia ? LenType(1) : edges[m.edge].BFSCost;
                newCost = cost + f(EdgeType(m.axis), c.factor, caps[m.edge], CapType(usage + 1),
                                   c.historyCost, bfsCost);
            }
            newCost += bend[m.axis];
            if (newCost <= s.maxCost) {
                const CostType distToEnd = mazeBound(s, m.p);
                pQ.updateTile(m.tile, distToEnd + newCost, newCost, currTile);
            }
        }
    }
}

// Where the net's own edges cost epsilon, a route to a target away from the
// net's routing still pays at least newStepPrice for each planar step between
// the target and that routing: no own edge lies nearer the target than the
// routing's nearest gcell. The bound counts those steps, and stays consistent:
// an own edge joins two gcells at least that far from the target. A net of
// very many gcells is not scanned for every search; its bound leaves them out.
void Tarvo::boundNewSteps(const Net& theNet, CostType newStepPrice, MazeSetup& s) const {
    const size_t maxScannedCells = 4096;
    if (!s.useEpsilonLB || newStepPrice <= params.epsilon || theNet.gCells.size() > maxScannedCells)
        return;
    CoordType nearest = std::numeric_limits<CoordType>::max();
    for (const auto& cell : theNet.gCells) {
        const Point& p = mazeTiles[cell.first].p;
        const CoordType d = CoordType((s.target.x < p.x ? p.x - s.target.x : s.target.x - p.x) +
                                      (s.target.y < p.y ? p.y - s.target.y : s.target.y - p.y));
        nearest = std::min(nearest, d);
    }
    s.offRouting = nearest;
    s.newStepExtra = newStepPrice - params.epsilon;
}

// An overestimating bound: A* then heads for the target and settles for a
// route at most the weight times the cheapest.
void Tarvo::weighBound(MazeSetup& s) const {
    const double w = params.searchWeight;
    s.newStepExtra *= w;
    s.minEdgeCostX *= w;
    s.minEdgeCostY *= w;
    s.minEdgeCostZ *= w;
}

void Tarvo::unsafeLBWeights(const CostFunction& f, const std::vector<IdType>& prevPath,
                            MazeSetup& s) const {
    CostType* weight[3] = {&s.minEdgeCostX, &s.minEdgeCostY, &s.minEdgeCostZ};
    const CostType safe[3] = {s.minEdgeCostX, s.minEdgeCostY, s.minEdgeCostZ};
    for (CostType* w : weight) *w = noPathCost;
    for (IdType e : prevPath) {
        const EdgeType type = edgeTypes[e];
        if (type != HORIZ && type != VERT && type != VIA) continue;
        const CostType c = edgePrice(*this, f, e);
        CostType& w = *weight[type];  // HORIZ, VERT, VIA are 0, 1, 2
        if (c < w) w = c;
    }
    for (int axis = 0; axis < 3; ++axis)
        if (*weight[axis] == noPathCost) *weight[axis] = safe[axis];
}

CostType Tarvo::routeMazeConstrain(SubNetIdType SubNetId, Point one, Point two,
                                   const SearchRequest& request, const CostFunction& f,
                                   std::vector<IdType>& path, RouteShape& pathShape) {
    const Point& botleft = request.botleft;
    const Point& topright = request.topright;
    const ScopeClock clock(timeMazeSearch ? &mazeSeconds : nullptr);
    ensureMazeTable();
    const Net& theNet = nets[SubNetId.netId];
    IdType startTile = pointToTileId(one);
    MazeSetup s;
    s.netId = SubNetId.netId;
    s.targetTile = pointToTileId(two);
    s.target = two;
    s.botleft = botleft;
    s.topright = topright;
    s.allowOverflow = request.allowOverflow;
    s.maxCost = request.maxCost;
    s.layerSteps = nullptr;
    s.corridor = request.corridor;
    s.offRouting = 0;
    s.newStepExtra = 0.0;

    // Either the net's own edges cost epsilon from a single source, or the
    // search starts from the whole of the net's routing around the start.
    s.useEpsilonLB = params.epsilonSharing;
    if (theNet.gCells.empty()) {
        s.useEpsilonLB = false;
    } else if (request.forceEpsilon) {
    } else if (!theNet.gCells.contains(s.targetTile)) {
        s.useEpsilonLB = false;
    } else if (!theNet.gCells.contains(startTile)) {
        std::swap(startTile, s.targetTile);
        s.target = one;
        s.useEpsilonLB = false;
    }

    const CostType planarSafe = s.useEpsilonLB ? params.epsilon : 2.0;
    s.minEdgeCostX = s.minEdgeCostY = planarSafe;
    s.minEdgeCostZ = s.useEpsilonLB ? params.epsilon : 2 * params.viaFactor;
    if (request.useUnsafeLB && request.prevPath) unsafeLBWeights(f, *request.prevPath, s);
    const DLMCost* const dlm = dynamic_cast<const DLMCost*>(&f);
    if (dlm && (request.countNewSteps || params.searchWeight != 1.0)) {
        boundNewSteps(theNet, edgeBase, s);
        if (params.searchWeight != 1.0) weighBound(s);
    }
    if (!mazeLayerSteps.empty())
        s.layerSteps = &mazeLayerSteps[size_t(s.target.z) * tiles.size() * 4];

    // The net's own edges, as bits that the search and the walk over the
    // net's routing test without a look-up in the net's sorted edge set.
    for (const auto& owned : theNet.hashedSegments) mazeOwnEdges.setBit(owned.first);

    pathShape = None;
    if (s.useEpsilonLB) {
        pQ.updateTile(startTile, 0.0, 0.0, noId);
    } else {
        std::vector<IdType>& startTilesDFS = mazeSources;
        startTilesDFS.clear();
        doConstrainedDFS(startTile, mazeOwnEdges, botleft, topright, startTilesDFS);
        for (IdType t : startTilesDFS) {
            pQ.updateTile(t, mazeBound(s, mazeTiles[t].p), 0.0, noId);
        }
    }

    if (dlm)
        expandMaze(*dlm, s);
    else if (const UnitCost* unit = dynamic_cast<const UnitCost*>(&f))
        expandMaze(*unit, s);
    else
        expandMaze(f, s);

    mazeOwnEdges.clear();
    CostType finalCost = noPathCost;
    if (pQ.visited(s.targetTile)) {
        finalCost = pQ.getActualCost(s.targetTile);
        unsigned hSegs = 0, vSegs = 0, vias = 0, bends = 0;
        const IdType source = buildReversePath(s.targetTile, path, hSegs, vSegs, vias, bends);
        if (source != startTile) {
            CostType pathCost = 0.0;
            const bool traced =
                tracePath(SubNetId.netId, startTile, source, pathCost, path, hSegs, vSegs, vias,
                          bends);
            TARVO_ASSERT(traced);
            finalCost += pathCost;
        }
        if (bends <= 1)
            pathShape = Ell;
        else if (hSegs == unsigned(std::abs(int(one.x) - int(two.x))) &&
                 vSegs == unsigned(std::abs(int(one.y) - int(two.y))))
            pathShape = Mono;
        else
            pathShape = Astar;
    }
    pQ.clear();
    return finalCost;
}

void Tarvo::doConstrainedDFS(IdType startTile, const BitBoard& ownEdges, Point botleft,
                             Point topright, std::vector<IdType>& contained) const {
    ensureMazeTable();
    const Point gridLow(0, 0, 0), gridHigh(xTiles - 1, yTiles - 1, 0);
    std::vector<IdType>& dfsStack = mazeStack;
    BitBoard& visited = mazeSeen;
    dfsStack.assign(1, startTile);
    MazeMove moves[6];
    while (!dfsStack.empty()) {
        const IdType currTile = dfsStack.back();
        dfsStack.pop_back();
        if (visited.isBitSet(currTile)) continue;
        visited.setBit(currTile);
        const Point& t = mazeTiles[currTile].p;
        if (botleft.x <= t.x && t.x <= topright.x && botleft.y <= t.y && t.y <= topright.y)
            contained.push_back(currTile);
        const unsigned n = gridMoves(currTile, gridLow, gridHigh, moves);
        for (unsigned i = 0; i < n; ++i)
            if (!visited.isBitSet(moves[i].tile) && ownEdges.isBitSet(moves[i].edge))
                dfsStack.push_back(moves[i].tile);
    }
    visited.clear();
}

IdType Tarvo::buildReversePath(IdType endTile, std::vector<IdType>& path, unsigned& hSegs,
                               unsigned& vSegs, unsigned& vias, unsigned& bends) const {
    ensureMazeTable();
    enum Dir { none, horizontal, vertical } prevDir = none;
    IdType currTile = endTile;
    for (IdType parent = pQ.getParent(currTile); parent != noId;
         currTile = parent, parent = pQ.getParent(currTile)) {
        // Edges 0, 2 and 4 of a table entry are its incX, incY and incZ.
        const MazeTile& here = mazeTiles[currTile];
        const MazeTile& there = mazeTiles[parent];
        const Point& c = here.p;
        const Point& p = there.p;
        Dir dir = none;
        if (p.x == c.x + 1) {
            path.push_back(here.edge[0]);
            dir = horizontal;
        } else if (c.x == p.x + 1) {
            path.push_back(there.edge[0]);
            dir = horizontal;
        } else if (p.y == c.y + 1) {
            path.push_back(here.edge[2]);
            dir = vertical;
        } else if (c.y == p.y + 1) {
            path.push_back(there.edge[2]);
            dir = vertical;
        } else if (p.z == c.z + 1) {
            path.push_back(here.edge[4]);
            ++vias;
        } else if (c.z == p.z + 1) {
            path.push_back(there.edge[4]);
            ++vias;
        } else {
            TARVO_ASSERT(0);
        }
        if (dir == none) continue;  // vias keep the previous direction
        if (prevDir != none && prevDir != dir) ++bends;
        ++(dir == horizontal ? hSegs : vSegs);
        prevDir = dir;
    }
    return currTile;
}

bool Tarvo::tracePath(IdType netId, IdType startTile, IdType endTile, CostType& pathCost,
                      std::vector<IdType>& path, unsigned& hSegs, unsigned& vSegs,
                      unsigned& vias, unsigned& bends) {
    ensureMazeTable();
    const SegmentHash& own = nets[netId].hashedSegments;
    const CostType eps = params.epsilon;
    const Point end = tileIdToXYZ(endTile);
    const Point gridLow(0, 0, 0), gridHigh(xTiles - 1, yTiles - 1, 0);
    MazeMove moves[6];
    pQ.clear();
    pQ.updateTile(startTile, 0.0, 0.0, noId);
    while (!pQ.empty()) {
        const IdType currTile = pQ.getBestTile();
        if (currTile == endTile) break;
        const CostType cost = pQ.getActualCost(currTile);
        pQ.removeBestTile();
        const unsigned n = gridMoves(currTile, gridLow, gridHigh, moves);
        for (unsigned i = 0; i < n; ++i) {
            const MazeMove& m = moves[i];
            if (!own.contains(m.edge)) continue;
            if (pQ.visited(m.tile) && pQ.getHeapLoc(m.tile) == noId) continue;
            const CostType newCost = cost + eps;
            pQ.updateTile(m.tile, lb(end, m.p.x, m.p.y, m.p.z, eps, eps, eps) + newCost, newCost,
                          currTile);
        }
    }
    const bool found = pQ.visited(endTile);
    if (found) {
        pathCost = pQ.getActualCost(endTile);
        buildReversePath(endTile, path, hSegs, vSegs, vias, bends);
    }
    pQ.clear();
    return found;
}
