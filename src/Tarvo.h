#pragma once
// Shared records, constants and the router class. One Tarvo object owns all
// run-time state; its methods are the phases, defined in the subsystem
// folders (core, io, grid, nets, search, route).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/TarvoParams.h"
#include "core/assertions.h"
#include "core/work_clock.h"
#include "grid/capacity_adjustments.h"
#include "nets/efficient_multiset.h"
#include "route/greedy_corridor.h"
#include "route/rip_up_end.h"
#include "search/search_containers.h"

// ---------------------------------------------------------------------------
// Scalar types and constants
// ---------------------------------------------------------------------------

typedef uint16_t CoordType;    // gcell column, row or layer
typedef uint32_t IdType;       // tile, edge, net and node ids
typedef uint32_t LenType;      // lengths and coordinates in die units
typedef uint16_t CapType;      // capacities and usages in tracks
typedef double CostType;       // routing costs
typedef float HistCostType;    // history costs and cost factors
typedef char OrientType;       // orientation or symmetry letter

const unsigned netIdBits = 32;
const unsigned subIdBits = 16;
const CostType costMax = 100000.0;
const CostType edgeBase = 2.0;

// "No edge", "no tile", "no parent".
const IdType noId = 0xFFFFFFFFu;
// Capacity of every via edge.
const CapType viaCapacity = 65535;

extern const std::string Tarvoversion;
extern uint32_t iterations;
extern uint32_t shapeStats[4][4];

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

struct Point {
    CoordType x = 0, y = 0, z = 0;

    Point() = default;
    Point(CoordType x, CoordType y, CoordType z) : x(x), y(y), z(z) {}

    bool operator==(const Point& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Point& o) const { return !(*this == o); }
    bool operator<(const Point& o) const {
        if (x != o.x) return x < o.x;
        if (y != o.y) return y < o.y;
        return z < o.z;
    }
    // Planar order only: points that differ just in z are not ordered.
    bool operator>(const Point& o) const { return x > o.x || (x == o.x && y > o.y); }
};

struct SubNetIdType {
    uint64_t netId : netIdBits;
    uint64_t subId : subIdBits;

    SubNetIdType() : netId(0), subId(0) {}
    SubNetIdType(IdType netId, IdType subId) : netId(netId), subId(subId) {}

    bool operator==(const SubNetIdType& o) const { return netId == o.netId && subId == o.subId; }
    bool operator!=(const SubNetIdType& o) const { return !(*this == o); }
    bool operator<(const SubNetIdType& o) const {
        return netId != o.netId ? netId < o.netId : subId < o.subId;
    }
};

enum RouteShape : uint8_t { None = 0, Ell = 1, Mono = 2, Astar = 3 };

struct SubNet {
    unsigned routed : 1;
    RouteShape shape;
    unsigned modulus : 7;
    CoordType one, two;
    std::vector<IdType> segments;  // sorted ascending, no duplicates

    SubNet() : routed(0), shape(None), modulus(1), one(0), two(0) {}
};

struct Pin {
    std::string nodeName;
    char type = '-';
    double offsetX = 0.0, offsetY = 0.0;
};

typedef EfficientMultiSet<unsigned> SegmentHash;
typedef EfficientMultiSet<unsigned> GCellMap;

struct Net {
    std::string name;
    std::vector<Pin> pins;
    std::vector<Point> points;       // distinct pin gcells, sorted
    std::vector<SubNet> subnets;
    SegmentHash hashedSegments;      // edge id -> number of own subnets using it
    std::vector<std::pair<Point, Point>> steinerTree;
    GCellMap gCells;                 // tile ids touched by routed segments
};

enum EdgeType : uint8_t { HORIZ = 0, VERT = 1, VIA = 2, BUFFERVIA = 3, BUFFERH = 4, BUFFERV = 5 };

// A gcell boundary piece of one layer. Its occupancy is one bit per database
// unit, set where blocked; only partly blocked edges store the bits (a block
// in RealGrid::bits), since the free length in realedgeCaps already tells
// an untouched edge (all clear) from a fully blocked one (all set).
struct RealEdge {
    IdType bitBlock = noId;  // block index in RealGrid::bits, noId when none
    IdType tile1 = noId, tile2 = noId;
};

struct Edge {
    std::vector<SubNetIdType> subnets;  // sorted, no duplicates
    IdType tile1 = noId, tile2 = noId;
    LenType BFSCost = 1;
};

// The negotiation's pressure on a routing-grid edge. Kept beside the usages
// in a flat per-edge array (Tarvo::edgeCosts) rather than in Edge, because
// the maze search prices an edge from these two values alone.
struct EdgeCost {
    HistCostType historyCost = 1.0f;
    HistCostType factor = 2.0f;
};

struct Tile {
    IdType incX = noId, incY = noId, incZ = noId;
    uint32_t numPoints = 0;
};

struct Shape {
    double lowerLeftX = 0.0, lowerLeftY = 0.0;
    LenType width = 0, height = 0;
};

enum NodeType : uint8_t { MOVEABLE = 0, TERMINAL = 1, TERMINAL_NI = 2 };

struct Node {
    std::string name;
    NodeType type = MOVEABLE;
    std::vector<Shape> shapes;  // [0] is the bounding box
    OrientType orientation = 'N';
    LenType pinLayer = 0;
    std::vector<uint32_t> blockedLayers;
};

struct Row {
    LenType coordinate = 0;
    CapType height = 0, siteWidth = 0, siteSpacing = 0;
    OrientType siteOrient = 'N', siteSym = 'Y';
    LenType subRowOrigin = 0;
    uint32_t numSites = 0;
};

typedef std::vector<std::vector<std::vector<Tile>>> TileGrid;  // [z][y][x]

#include "grid/gcell_grid.h"
#include "grid/real_grid.h"

// ---------------------------------------------------------------------------
// Cost functions and the A* lower bound
// ---------------------------------------------------------------------------

class Tarvo;
struct RipUpState;
struct EdgeCluster;
struct RoutingStatistics;
struct LayerOverflow;
struct CongestionMetrics;
struct HotNet;
struct RunEnd;

class CostFunction {
public:
    virtual ~CostFunction() = default;
    virtual CostType operator()(EdgeType edgeType, HistCostType factor, CapType edgeCap,
                                CapType edgeNewUsage, HistCostType histCost,
                                LenType BFSCost) const = 0;
    virtual CostType viaCost() const = 0;
};

// Negotiated-congestion cost of initial routing and rip-up and re-route.
class DLMCost final : public CostFunction {
public:
    explicit DLMCost(const Tarvo& router) : router(router) {}
    // Inline (defined after Tarvo): the searches price every edge here.
    inline CostType operator()(EdgeType edgeType, HistCostType factor, CapType edgeCap,
                               CapType edgeNewUsage, HistCostType histCost,
                               LenType BFSCost) const override;
    inline CostType viaCost() const override;

private:
    // 1 + tan(seconds of the run on its clock / 84600). One reading (and its
    // tangent) is reused until the clock can have moved: the work clock
    // moves when a subnet is routed, and the CPU clock (whose system call is
    // costly) is read again when the coarse monotonic clock ticks (one tick
    // is a few milliseconds of CPU time at most).
    double timeTerm() const;
    CostType overfullPrice(HistCostType factor, double ratio, double hist) const;

    const Tarvo& router;
    mutable int64_t clockReadTick = -1;
    mutable double cachedTimeTerm = 1.0;
};

// Congestion-blind length-and-via cost of greedy improvement.
class UnitCost final : public CostFunction {
public:
    explicit UnitCost(const Tarvo& router) : router(router) {}
    CostType operator()(EdgeType edgeType, HistCostType factor, CapType edgeCap,
                        CapType edgeNewUsage, HistCostType histCost,
                        LenType BFSCost) const override;
    CostType viaCost() const override;

private:
    const Tarvo& router;
};

class LBFunction {
public:
    virtual ~LBFunction() = default;
    virtual CostType operator()(const Point& a, CoordType x, CoordType y, CoordType z,
                                const CostType& minEdgeCostX, const CostType& minEdgeCostY,
                                const CostType& minEdgeCostZ) const = 0;
};

class Manhattan final : public LBFunction {
public:
    explicit Manhattan(const Tarvo& router) : router(router) {}
    CostType operator()(const Point& a, CoordType x, CoordType y, CoordType z,
                        const CostType& minEdgeCostX, const CostType& minEdgeCostY,
                        const CostType& minEdgeCostZ) const override;

private:
    const Tarvo& router;
};

// What a path search may do, named where it is asked for. For the maze
// search the rectangle is the area searched; for the routing of a subnet it
// is what the bounded attempt adds to the subnet's own box
// (Tarvo::noExtraBox adds nothing).
struct SearchRequest {
    Point botleft, topright;
    bool allowOverflow = true;  // edges may be filled beyond capacity
    bool bboxConstrain = true;  // a subnet is first searched within its box
    bool forceEpsilon = true;   // the net's own edges cost epsilon from one source
    bool useUnsafeLB = false;   // the lower bound from the cheapest edges of prevPath
    CostType maxCost = std::numeric_limits<CostType>::max();  // limit of a bounded search
    const std::vector<IdType>* prevPath = nullptr;            // the route being replaced
    // The planar gcells (x + xTiles * y) a move may enter; null: all of them.
    const BitBoard* corridor = nullptr;
    // Where the net's own edges cost epsilon, the negotiated-cost bound also
    // counts the new edges a route to a target off the net's routing needs.
    // Exact, with fewer tiles popped; the default flow leaves it off: on some
    // designs the other routes of equal cost it finds lead rip-up into far
    // more tree restructuring.
    bool countNewSteps = false;
};

// ---------------------------------------------------------------------------
// Process helpers (core/process.cpp)
// ---------------------------------------------------------------------------

double cpuTime();
double vmUsage();
double peakMemoryMB();  // peak resident memory (VmHWM) in MiB

// ---------------------------------------------------------------------------
// The router
// ---------------------------------------------------------------------------

class Tarvo {
public:
    // 1. Grid size and geometry
    IdType xTiles, yTiles, numLayers;
    IdType xyTiles;
    IdType routableNets;
    LenType minX, minY;
    LenType tileWidth, tileHeight;
    CostType blockPorosity;

    // 2. Solution totals
    uint32_t totalOverflow;
    uint32_t savedOverflow;
    uint32_t inevitableOverflow;
    uint32_t overfullEdges;
    uint32_t totalSegments, totalVias;
    CostType savedWL;

    // 3. Timing
    double startTime;
    double timeOffset;
    WorkClock workClock;
    RipUpEnd ripUpEnd;  // how doRRR ended

    // 4. Per-layer routing resources, layer 0 first
    std::vector<CapType> vertCaps, horizCaps, minWidths, minSpacings, viaSpacings;
    // Capacities set edge by edge (.gr designs), applied by normalizeCaps.
    std::vector<EdgeCapacityAdjustment> capacityAdjustments;

    // 5. Nets
    std::vector<Net> nets;
    std::vector<uint32_t> numSegments, numVias;
    std::vector<std::vector<SubNet>> savedSoln;
    std::vector<std::string> netNames;
    std::vector<uint32_t> netIds;

    // 6. Grids
    GcellGrid routingGrid;  // what the searches walk
    GcellGrid fullGrid;     // every metal layer, for layer assignment
    // The two grids' arrays under the router's own names.
    TileGrid& tiles = routingGrid.tiles;
    TileGrid& fulltiles = fullGrid.tiles;
    std::vector<Edge>& edges = routingGrid.edges;
    std::vector<Edge>& fulledges = fullGrid.edges;
    std::vector<EdgeType>& edgeTypes = routingGrid.edgeTypes;
    std::vector<EdgeType>& fulledgeTypes = fullGrid.edgeTypes;
    std::vector<CapType>& edgeCaps = routingGrid.edgeCaps;
    std::vector<CapType>& edgeUsages = routingGrid.edgeUsages;
    std::vector<EdgeCost>& edgeCosts = routingGrid.edgeCosts;  // per routing-grid edge
    std::vector<CapType>& fulledgeCaps = fullGrid.edgeCaps;
    IdType& nonViaEdges = routingGrid.nonViaEdges;
    IdType& nonViaFullEdges = fullGrid.nonViaEdges;

    // 7. Search state
    crazyPQueue pQ;

    // 8. Name maps and orders
    std::map<std::string, IdType> netNameToIdx;
    std::map<std::string, IdType> nodeNameToIdx;
    std::vector<std::vector<IdType>> nodeIdToNetIdx;
    std::vector<std::pair<IdType, CapType>> inevitableSavedCaps;
    std::vector<SubNetIdType> fullorder;
    std::vector<IdType> fullnetorder;

    // 9. Real grid, and its arrays under the router's own names
    RealGrid realGrid;
    std::vector<RealEdge>& realedges = realGrid.edges;
    TileGrid& realtiles = realGrid.tiles;
    std::vector<CapType>& realedgeCaps = realGrid.edgeCaps;
    std::vector<EdgeType>& realedgeTypes = realGrid.edgeTypes;

    // 10. Placement data
    std::vector<Node> nodes;
    std::vector<Row> rows;

    // 11. Lower bound and parameters
    Manhattan lb;
    TarvoParams params;

    Tarvo(int argc, char** argv, double startTime);
    // For tests and tools that build a router without a command line.
    Tarvo(const TarvoParams& params, double startTime);
    // One router per run: its members refer to each other.
    Tarvo(const Tarvo&) = delete;
    Tarvo& operator=(const Tarvo&) = delete;

    const TarvoParams& getParams() const { return params; }
    // Seconds of this run on the clock of the negotiated cost: the work
    // clock, or with -cpuClock the CPU time since the router started.
    double clockSeconds() const;

    // --- Input (io/) -------------------------------------------------------
    // Returns the files the .aux file lists, as opened (with its folder).
    std::vector<std::string> parseInput(const std::string& auxFilename);
    void parseInputNodes(const std::string& filename);
    void parseInputShapes(const std::string& filename);
    void parseInputPL(const std::string& filename);
    void parseInputPLSol(const std::string& filename);
    void parseInputNets(const std::string& filename);
    void parseInputSCL(const std::string& filename);
    void parseInputRoute(const std::string& filename);

    // --- Geometry (grid/coordinates.cpp) -------------------------------------
    LenType xToAbsVal(CoordType x) const;
    LenType yToAbsVal(CoordType y) const;
    CoordType absValToX(LenType absValX) const;
    CoordType absValToY(LenType absValY) const;
    IdType xyzToTileId(CoordType x, CoordType y, CoordType z) const;
    IdType xyzToTileIdReal(CoordType x, CoordType y, CoordType z) const;
    IdType pointToTileId(const Point& p) const;
    Point tileIdToXYZ(IdType id) const;

    // --- Initialization (grid/) ----------------------------------------------
    void doInit();
    void buildGridReal();
    void addBlockagesReal();
    void buildGrid(bool skipEmpty);
    unsigned normalizeCaps();
    void calcInevitable();
    void restoreInevitable();

    // --- Nets (nets/) ----------------------------------------------------------
    unsigned buildNet(IdType netId);
    void clearNet(IdType netId);
    Point pinLocToPoint(IdType netId, IdType pinId) const;
    uint64_t calcHPWLNet(unsigned netId) const;
    uint64_t calcHPWL() const;
    unsigned buildSubNetsMST(IdType netId);
    unsigned buildSubNetsSteiner(IdType netId);
    void doRestructure(const std::vector<unsigned>& netIds);
    void addSegment(SubNetIdType subNetId, IdType edgeId);
    void ripUpSegment(SubNetIdType subNetId, IdType edgeId);
    // Whether the bookkeeping keeps each edge's list of the subnets on it.
    // Rip-up and re-route reads the lists; after it only the hot-nets report
    // does, so a run without that report stops keeping them there.
    bool listEdgeUsers = true;
    void ripUpSubNet(SubNetIdType subNetId);
    void ripUpNet(SubNetIdType subNetId, const std::set<SubNetIdType>& subNetsLeft);

    // --- Routing (search/, route/) --------------------------------------------
    CostType routeMazeConstrain(SubNetIdType SubNetId, Point one, Point two,
                                const SearchRequest& request, const CostFunction& f,
                                std::vector<IdType>& path, RouteShape& pathShape);
    IdType buildReversePath(IdType endTile, std::vector<IdType>& path, unsigned& hSegs,
                            unsigned& vSegs, unsigned& vias, unsigned& bends) const;
    bool tracePath(IdType netId, IdType startTile, IdType endTile, CostType& pathCost,
                   std::vector<IdType>& path, unsigned& hSegs, unsigned& vSegs, unsigned& vias,
                   unsigned& bends);
    void doConstrainedDFS(IdType startTile, const BitBoard& ownEdges, Point botleft, Point topright,
                          std::vector<IdType>& contained) const;
    CostType routeSubNet(SubNetIdType subNetId, const SearchRequest& request,
                         const CostFunction& f);
    // A request whose rectangle adds nothing to a subnet's own box.
    SearchRequest noExtraBox() const {
        SearchRequest request;
        request.botleft = Point(CoordType(xTiles - 1), CoordType(yTiles - 1), 0);
        return request;
    }
    void routeSubNets(bool allowOverflow, const CostFunction& f);
    CostType routeSubNetSteiner(SubNetIdType subNetId, const SearchRequest& request,
                                const CostFunction& f);
    void routeSubNetsSteiner(bool allowOverflow, const CostFunction& f);
    void doInitialRouting();
    void doRouteNets(const std::vector<IdType>& theNets);
    void calcModulusNorm();
    void calcModulusAggressive();

    // --- Improvement (route/) ---------------------------------------------------
    void doRRR();
    void redoTree(IdType netId, bool allowOverflow, bool bboxConstrain, bool forceEpsilon,
                  const CostFunction& f);
    double congEstScoreSegment(IdType netId, const Point& a, const Point& b);
    void doGreedyImprovement();
    // The pass's steps, for callers that improve only some subnets: hold
    // every overfull edge at its current load, so that it takes no more
    // (returns the capacities raised; the overflow totals read 0), re-route
    // one subnet within those loads (true when its net's routing changed; the
    // vector is scratch space), and put the capacities back, counting their
    // overflow again. The incremental call's negotiation holds loads too.
    std::vector<std::pair<IdType, CapType>> holdCurrentLoads();
    // corridor: the radius a re-route keeps to around the old route, 0 for none.
    bool greedyReroute(SubNetIdType id, std::vector<IdType>& prevPath, unsigned corridor);
    GreedyCorridor greedyCorridorCells;  // reused by every re-route of -greedyCorridor
    void releaseHeldLoads(const std::vector<std::pair<IdType, CapType>>& savedCaps);
    void breakCycle(IdType netId);
    void saveSolution();
    void reinstateSavedSolution();
    void doLayerAssignment2(bool force);

    // --- Output and state (core/statistics.cpp, io/) -----------------------------
    void printStatistics(bool checkRouted, bool final);
    void printStatisticsLight();
    void printLegal() const;
    void writeRoutesAll(const std::string& filename);
    void writeCongestion(const std::string& filename);
    void writeCongestionEst(const std::string& filename);
    void writePinCapacities(const std::string& filename);
    void plotXPM(const std::string& filename);
    void readSubNetState(const std::string& filename);
    void writeSubNetState(const std::string& filename);
    // False when the file could not be opened: the run goes on with default costs.
    bool readHistoryCostsChange(const std::string& filename);
    void writeHistoryCostsChange(const std::string& filename);
    void writePLSOLFile(const std::string& filename);
    void readPLUpdate(const std::string& filename);

    // --- Reports for placers (core/statistics.cpp, core/congestion_metrics.cpp,
    // io/hot_nets_report.cpp, io/run_summary.cpp) ----------------------------------
    RoutingStatistics routingStatistics(bool checkRouted, bool final) const;
    void printStatistics(const RoutingStatistics& s, bool final) const;
    std::vector<LayerOverflow> layerOverflows() const;  // one per routing-grid layer
    CongestionMetrics congestionMetrics() const;
    std::vector<HotNet> hotNets(size_t limit) const;
    void writeHotNets(const std::string& filename) const;
    void writeRunSummary(const std::string& filename, const RunEnd& end) const;

    // --- Subsystem helpers ------------------------------------------------------
    // Each subsystem adds the private helpers it needs in its own block below.

    // [input helpers]
    // Open-addressing index of node names, so that the readers and the pin
    // table look up millions of names without walking the ordered map. A
    // name's first bytes are copied into its slot, so that a look-up of a
    // short name reads one slot and no node. It agrees with nodeNameToIdx
    // (the last node of a name wins) and is kept for the whole run.
    struct alignas(16) NodeNameSlot {  // four to a cache line
        IdType node;     // noId when the slot is empty
        uint8_t length;  // name length, at most longNodeName
        char name[11];   // its first bytes
    };
    static const uint8_t longNodeName = 0xFF;
    std::vector<NodeNameSlot> nodeNameSlots;
    IdType indexedNodes = 0;
    bool repeatedNodeNames = false;  // some name is shared by several nodes
    void indexNodeNames();
    IdType findNode(std::string_view name) const;  // noId when no node has the name
    void prefetchNodeSlot(std::string_view name) const;  // a look-up to come soon
    IdType findListedNode(size_t position, std::string_view name) const;
    bool slotHolds(const NodeNameSlot& slot, std::string_view name) const;
    void buildNodeNameMap();
    void checkPinNodes(const std::string& netsFile) const;
    void checkBlockageShapes(const std::string& routeFile) const;
    // The nets a placement update rebuilds, as they were (io/placement_update.cpp).
    void printMovedNets(const std::vector<IdType>& theNets) const;

    // [grid helpers]
    // Net points (nets/net_points.cpp). A pin's position in die units, and its layer.
    struct PinLoc {
        LenType x, y, z;
    };
    PinLoc getPinLoc(IdType netId, IdType pinId) const;
    // The tiles that count net points: the routing grid's, or in three
    // dimensions the full grid's until initialization makes it the routing grid.
    TileGrid& pointCountTiles();
    // Per-pin tables, flat in net and pin order: net i's pins are entries
    // pinStart[i] to pinStart[i+1]-1. Pins never change after reading, so a
    // pin's node is looked up by name once (indexPins) and not per use.
    std::vector<IdType> pinStart;
    std::vector<IdType> pinNodes;
    // Real-grid gcell of every pin as buildNet counted it (z = noLayer when
    // not counted), so that clearNet takes each count off where it was added
    // even after the node moved.
    std::vector<Point> pinGCells;
    static constexpr CoordType noLayer = 0xFFFF;
    void indexPins();
    IdType pinNode(IdType netId, IdType pinId) const;
    void prefetchPinNodes(IdType netId) const;
    // Scratch of buildSubNetsMST, kept to spare three allocations per net.
    std::vector<uint32_t> treeDistances;
    std::vector<uint8_t> treeMembers;
    std::vector<CoordType> treeParents;

    // Real-grid occupancy (grid/real_grid.cpp).
    LenType realEdgeLength(IdType realEdgeId) const;
    bool isRealUnitBlocked(IdType realEdgeId, LenType unit) const;
    void blockRealUnits(IdType realEdgeId, LenType indexStart, LenType indexStop);
    // Blockage marking (grid/blockages.cpp).
    struct BlockageTally;
    void addBlockageShapeReal(const Shape& shape, IdType z, BlockageTally& tally);
    void blockHorizontalLineReal(IdType z, IdType line, const Point& ll, const Point& ur,
                                 LenType X0, LenType X1, BlockageTally& tally);
    void blockVerticalLineReal(IdType z, IdType line, const Point& ll, const Point& ur,
                               LenType Y0, LenType Y1, BlockageTally& tally);
    // Routing and full grids (grid/routing_grid.cpp).
    void buildRoutingEdges();
    void buildFullEdges(bool skipEmpty);
    // Capacities (grid/capacities.cpp).
    CapType pinBlockage(IdType z, IdType x1, IdType y1, IdType x2, IdType y2) const;
    void sumCapsIntoRoutingGrid();
    // Initialization steps in the order doInit runs them (grid/initialization.cpp).
    void rejectUnsupportedInit() const;
    void indexNodeNets();
    void buildAllNets(IdType& totalSubNets, IdType& singlePointNets);
    void finalizeRoutingGrid();
    void buildWorkingOrders();
    void printInitReport(IdType totalSubNets, IdType singlePointNets) const;
    // Inevitable overflow (grid/inevitable_overflow.cpp). Sets a routing
    // edge's capacity and moves the overflow totals with it.
    void setEdgeCapKeepingTotals(IdType edgeId, CapType capacity);

    // [routing helpers]
    // Usage above capacity of a routing edge, 0 when it is not overfull.
    CapType edgeOverflow(IdType edgeId) const;
    // The layer whose wire width and spacing apply to a routing edge.
    IdType edgeResourceLayer(IdType edgeId) const;
    // edgeOverflow in die units: times the width plus spacing of its layer.
    uint64_t realOverflow(IdType edgeId) const;
    // Largest usage / capacity over the overfull edges, 0 when none.
    double maxOverflowRatio() const;
    // Turns on the logarithmic cost for overfull edges when a first routing
    // left an edge at 5 times its capacity or more.
    void checkWeakCostFunction();
    void setModulus(bool aspectRatio);
    void checkNetUnrouted(IdType netId) const;
    uint32_t countTwoDVias(const Net& theNet) const;

    // Maze search (search/maze_search.cpp).
    struct MazeSetup;
    struct MazeMove {
        IdType edge;   // the edge crossed
        IdType tile;   // the tile reached
        Point p;       // its coordinates
        uint8_t axis;  // 0 x, 1 y, 2 z
    };
    // A routing tile as the searches read it: its edges in the order +x, -x,
    // +y, -y, +z, -z (noId where there is none) and its coordinates.
    struct MazeTile {
        IdType edge[6];
        Point p;
    };
    uint64_t mazePops = 0;  // heap pops of every maze search, for the benchmarks
    // Seconds (CLOCK_MONOTONIC) spent inside routeMazeConstrain, summed only
    // while timeMazeSearch is set; the benchmarks set it.
    bool timeMazeSearch = false;
    double mazeSeconds = 0.0;
    // Flat copy of the routing grid's tiles, indexed by tile id; rebuilt when
    // the routing grid's version (or size) differs from the one it was built from.
    mutable std::vector<MazeTile> mazeTiles;
    // The fewest layer changes from layer z to the target's layer tz on a
    // route that still has to move along x (needX) and along y (needY), at
    // [((tz * layers + z) * 2 + needX) * 2 + needY]: a route must visit a
    // layer of each direction it moves in, which the plain distance ignores.
    mutable std::vector<uint16_t> mazeLayerSteps;
    mutable uint64_t mazeTableVersion = ~uint64_t(0);
    mutable IdType mazeTableEdges = 0;
    // Scratch of the searches, kept to spare an allocation per search.
    mutable BitBoard mazeSeen;
    mutable BitBoard mazeOwnEdges;  // the routed net's edges during a search
    mutable std::vector<IdType> mazeStack, mazeSources;
    void ensureMazeTable() const;
    void buildLayerSteps() const;
    // The moves out of a tile in the order +x, -x, +y, -y, +z, -z, the planar
    // ones limited to the rectangle and none to the tile skip; returns how
    // many were written.
    unsigned gridMoves(IdType tileId, const Point& botleft, const Point& topright,
                       MazeMove* moves, IdType skip = noId) const;
    // The moves out of a tile anywhere on the grid, for the walks outside
    // the maze search (out of line: gridMoves stays inline in the search).
    unsigned tileMoves(IdType tileId, MazeMove* moves) const;
    void mazeBendCosts(IdType currTile, IdType parent, const Point& t, CostType (&bend)[3]) const;
    // The bound lb gives, inline for the search's inner loop. Coordinates are
    // small integers, so their differences are exact in double.
    static CostType manhattanBound(const Point& a, CoordType x, CoordType y, CoordType z,
                                   CostType minEdgeCostX, CostType minEdgeCostY,
                                   CostType minEdgeCostZ) {
        const double dx = a.x < x ? x - a.x : a.x - x;
        const double dy = a.y < y ? y - a.y : a.y - y;
        const double dz = a.z < z ? z - a.z : a.z - z;
        return (dx * minEdgeCostX + dy * minEdgeCostY) + dz * minEdgeCostZ;
    }
    void unsafeLBWeights(const CostFunction& f, const std::vector<IdType>& prevPath,
                         MazeSetup& s) const;
    void boundNewSteps(const Net& theNet, CostType newStepPrice, MazeSetup& s) const;
    void weighBound(MazeSetup& s) const;
    // The routing grid's whole area, for a search that may go anywhere.
    SearchRequest wholeGrid(SearchRequest request) const {
        request.botleft = Point(0, 0, 0);
        request.topright = Point(CoordType(xTiles - 1), CoordType(yTiles - 1), 0);
        return request;
    }
    template <typename Cost>
    void expandMaze(const Cost& f, const MazeSetup& s);
    // Subnet routing (route/subnet_routing.cpp).
    std::vector<IdType> subnetPath;  // the route being recorded
    void printUnroutable(SubNetIdType subNetId) const;
    // Cycle breaking (route/greedy_improvement.cpp): union-find over the
    // places 0..n-1 of a net's tiles, the smaller root joining the larger.
    static IdType Find(std::vector<IdType>& parent, IdType a);
    static void Union(std::vector<IdType>& parent, IdType a, IdType b);
    std::vector<IdType> cycleCells, cycleParents, cycleEnds;  // breakCycle's scratch
    // Subnet ordering (route/subnet_ordering.cpp): reorders one cluster's
    // distinct subnets for re-routing, from the cluster's measures, its
    // candidate list in net-id order and the loop's stagnation flag.
    void orderSubnetsToRip(std::vector<SubNetIdType>& subNetsToRip,
                           const std::vector<std::pair<SubNetIdType, bool>>& subnetsToRip,
                           double groupRatio, double groupOFRatio, bool stuck) const;

    // Rip-up and re-route (route/rip_up_reroute.cpp, history_costs.cpp,
    // overflow_clusters.cpp). The loop's working state lives in one record
    // (route/rip_up_state.h) that each step reads and updates.
    void startRipUp(RipUpState& s);
    void ripUpIteration(RipUpState& s, const DLMCost& dlm);
    void rerouteCluster(const EdgeCluster& cluster, RipUpState& s, const DLMCost& dlm);
    void rerouteSubNets(RipUpState& s, const DLMCost& dlm);
    float routePrice(const SubNet& snet, const DLMCost& dlm, unsigned& congestedEdges) const;
    bool endRipUpIteration(RipUpState& s);
    const char* ripUpStopTest(const RipUpState& s) const;
    void finishRipUp();
    double wireCost() const;
    void updateHistoryCosts(RipUpState& s);
    void updateEdgeFactors(const EdgeCluster& cluster, const RipUpState& s);
    void adaptHistoryIncrement(RipUpState& s);
    void clusterOverfullEdges(RipUpState& s);
    void expandCluster(IdType edgeId, std::vector<IdType>& bfsQ) const;
    bool selectRipUps(const EdgeCluster& cluster, RipUpState& s);
    void filterRipUps(RipUpState& s, const DLMCost& dlm);

    // The grid rip-up and re-route negotiated on, whose history costs carry
    // into the next run: the routing grid until layer assignment moves it
    // under the full names (route/layer_assignment.cpp).
    const GcellGrid& negotiatedGrid() const { return layersAssigned ? fullGrid : routingGrid; }

private:
    // The incremental call assigns layers to some subnets and exchanges the grids itself.
    friend class IncrementalRoute;
    void initTotals();
    // Layer assignment (route/layer_assignment.cpp): the full layered grid
    // takes the routing grid's names, the routing grid the full names.
    void exchangeGrids();
    bool layersAssigned = false;
};

inline CostType DLMCost::viaCost() const { return 2.0 * router.params.viaFactor; }

inline CostType DLMCost::operator()(EdgeType edgeType, HistCostType factor, CapType edgeCap,
                                    CapType edgeNewUsage, HistCostType histCost, LenType) const {
    if (edgeType == VIA) return viaCost();
    // An unused edge is never overfull, even without capacity.
    const double r = edgeNewUsage == 0 ? 0.0 : double(edgeNewUsage) / double(edgeCap);
    const double hist = histCost;
    if (r <= 1.0) {
        const CostType cost = edgeBase + hist * r;
        return cost < costMax ? cost : costMax;
    }
    return overfullPrice(factor, r, hist);
}

void printShapeStats();
