// The maze search on small hand-made grids. With UsageCost an empty wire edge
// costs 3, a via 3, and the default bend penalty is 1 per turn.

#include <gtest/gtest.h>

#include <limits>

#include "maze/maze_grid.h"

using maze_test::Grid;
using maze_test::UsageCost;

namespace {

const CostType noPath = std::numeric_limits<CostType>::max();

struct SearchResult {
    CostType cost;
    std::vector<IdType> path;
    RouteShape shape;
};

SearchResult search(Tarvo& r, SubNetIdType id, bool allowOverflow, bool forceEpsilon) {
    const Net& net = r.nets[id.netId];
    const SubNet& snet = net.subnets[id.subId];
    SearchResult res;
    UsageCost cost;
    SearchRequest request;
    request.topright = Point(r.xTiles, r.yTiles, 0);
    request.allowOverflow = allowOverflow;
    request.forceEpsilon = forceEpsilon;
    request.maxCost = noPath;
    res.cost = r.routeMazeConstrain(id, net.points[snet.one], net.points[snet.two], request, cost,
                                    res.path, res.shape);
    return res;
}

struct ShapeCase {
    const char* name;
    IdType xTiles, yTiles;
    bool twoPointFiveD;
    std::vector<std::pair<Point, Point>> blocked;
    Point one, two;
    std::vector<Point> expectedCells;  // from the target back to the start
    CostType expectedCost;
    RouteShape expectedShape;
};

TEST(MazeSearch, ShapesOfFoundRoutes) {
    const std::vector<ShapeCase> cases = {
        {"straight along x", 4, 3, false, {}, Point(0, 1, 0), Point(3, 1, 0),
         {Point(3, 1, 0), Point(2, 1, 0), Point(1, 1, 0), Point(0, 1, 0)}, 9.0, Ell},
        // Both L routes and the staircase through (1,2) are blocked. (1,1) is
        // reached at the same cost from (1,0) and from (0,1); the search keeps the
        // parent it saw first, (1,0), whatever the turns that follow cost.
        {"monotonic staircase", 3, 3, false,
         {{Point(1, 0, 0), Point(2, 0, 0)}, {Point(0, 1, 0), Point(0, 2, 0)},
          {Point(1, 1, 0), Point(1, 2, 0)}},
         Point(0, 0, 0), Point(2, 2, 0),
         {Point(2, 2, 0), Point(2, 1, 0), Point(1, 1, 0), Point(1, 0, 0), Point(0, 0, 0)},
         3 + 4 + 4 + 4, Mono},
        {"forced detour", 3, 2, false, {{Point(1, 0, 0), Point(2, 0, 0)}}, Point(0, 0, 0),
         Point(2, 0, 0),
         {Point(2, 0, 0), Point(2, 1, 0), Point(1, 1, 0), Point(1, 0, 0), Point(0, 0, 0)},
         3 + 4 + 4 + 4, Astar},
        // Horizontal wires on layer 0, vertical on layer 1; a via does not
        // break the direction count, so this is one bend.
        {"two and a half dimensions", 3, 3, true, {}, Point(0, 0, 0), Point(2, 2, 0),
         {Point(2, 2, 0), Point(2, 2, 1), Point(2, 1, 1), Point(2, 0, 1), Point(2, 0, 0),
          Point(1, 0, 0), Point(0, 0, 0)},
         18.0, Ell},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(c.xTiles, c.yTiles, c.twoPointFiveD);
        for (const auto& b : c.blocked) g.block(g.edge(b.first, b.second));
        const IdType n = g.addNet({c.one, c.two}, {{0, 1}});
        const SearchResult res = search(g.r(), SubNetIdType(n, 0), false, true);
        EXPECT_EQ(res.path, g.walk(c.expectedCells));
        EXPECT_DOUBLE_EQ(res.cost, c.expectedCost);
        EXPECT_EQ(res.shape, c.expectedShape);
        EXPECT_TRUE(g.r().pQ.empty());
    }
}

TEST(MazeSearch, SameTileCostsNothing) {
    Grid g(3, 3);
    const IdType n = g.addNet({Point(1, 1, 0), Point(1, 1, 0)}, {{0, 1}});
    const SearchResult res = search(g.r(), SubNetIdType(n, 0), false, true);
    EXPECT_DOUBLE_EQ(res.cost, 0.0);
    EXPECT_TRUE(res.path.empty());
    EXPECT_EQ(res.shape, Ell);
}

TEST(MazeSearch, NoPathLeavesPathAndShapeEmpty) {
    Grid g(3, 1);
    g.block(g.edge(Point(1, 0, 0), Point(2, 0, 0)));
    const IdType n = g.addNet({Point(0, 0, 0), Point(2, 0, 0)}, {{0, 1}});
    const SearchResult res = search(g.r(), SubNetIdType(n, 0), false, true);
    EXPECT_EQ(res.cost, noPath);
    EXPECT_TRUE(res.path.empty());
    EXPECT_EQ(res.shape, None);
    EXPECT_TRUE(g.r().pQ.empty());
}

// Subnet 1 of net 0 runs from (0,0) to (2,0) on a 3 x 2 grid of capacity 1,
// whose edge (1,0)-(2,0) is full. Subnet 0 may already lie on that edge.
struct FullEdgeCase {
    const char* name;
    bool netUsesEdge;
    bool allowOverflow;
    bool epsilonSharing;
    std::vector<Point> expectedCells;
    CostType expectedCost;
};

TEST(MazeSearch, FullEdgesAndTheNetsOwnEdges) {
    const std::vector<Point> straight = {Point(2, 0, 0), Point(1, 0, 0), Point(0, 0, 0)};
    const std::vector<Point> detour = {Point(2, 0, 0), Point(2, 1, 0), Point(1, 1, 0),
                                       Point(1, 0, 0), Point(0, 0, 0)};
    const std::vector<FullEdgeCase> cases = {
        {"refused when the net does not use it", false, false, true, detour, 15.0},
        {"overflowed when allowed", false, true, true, straight, 3.0 + 4.0},
        {"own edge at epsilon", true, false, true, straight, 3.0 + 1.0},
        // Without sharing the own edge is priced with usage + 1 (2 nets + 1).
        {"own edge priced by the functor", true, false, false, straight, 3.0 + 5.0},
    };
    for (const FullEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(3, 2);
        g.r().params.epsilonSharing = c.epsilonSharing;
        const IdType full = g.edge(Point(1, 0, 0), Point(2, 0, 0));
        const IdType other = g.addNet({Point(1, 0, 0), Point(2, 0, 0)}, {{0, 1}});
        g.lay(SubNetIdType(other, 0), {Point(1, 0, 0), Point(2, 0, 0)});
        const IdType n =
            g.addNet({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)}, {{1, 2}, {0, 2}});
        if (c.netUsesEdge) g.lay(SubNetIdType(n, 0), {Point(1, 0, 0), Point(2, 0, 0)});
        ASSERT_EQ(g.r().edgeUsages[full], c.netUsesEdge ? 2 : 1);
        const SearchResult res = search(g.r(), SubNetIdType(n, 1), c.allowOverflow, true);
        EXPECT_EQ(res.path, g.walk(c.expectedCells));
        EXPECT_DOUBLE_EQ(res.cost, c.expectedCost);
    }
}

TEST(MazeSearch, FullViasAreNeverRefused) {
    Grid g(2, 1, true);
    const IdType via = g.edge(Point(1, 0, 0), Point(1, 0, 1));
    g.fill(via);
    // Layer 1 carries no horizontal wire, so (1,0,1) is reached only by the via.
    const IdType n = g.addNet({Point(0, 0, 0), Point(1, 0, 1)}, {{0, 1}});
    const SearchResult res = search(g.r(), SubNetIdType(n, 0), false, true);
    EXPECT_EQ(res.path,
              g.walk({Point(1, 0, 1), Point(1, 0, 0), Point(0, 0, 0)}));
    EXPECT_DOUBLE_EQ(res.cost, 3.0 + 3.0);
}

// The net already runs down column 2 from (2,0) to (2,2); the new subnet
// joins (0,1) to (2,2). Without forcing epsilon the search swaps its ends and
// grows from the net's routing towards (0,1); the traced part of the net's
// own routing back to (2,2) comes last and costs epsilon.
TEST(MazeSearch, SearchGrowsFromTheNetsRoutingAroundTheTarget) {
    const std::vector<Point> column = {Point(2, 0, 0), Point(2, 1, 0), Point(2, 2, 0)};
    struct Case {
        bool forceEpsilon;
        std::vector<Point> expectedCells;
        CostType expectedCost;
    };
    const std::vector<Case> cases = {
        {false, {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0), Point(2, 2, 0)}, 3 + 3 + 1},
        // Forced: one source at (0,1), the own edge at epsilon plus a bend.
        {true, {Point(2, 2, 0), Point(2, 1, 0), Point(1, 1, 0), Point(0, 1, 0)}, 3 + 3 + 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forceEpsilon ? "forced epsilon" : "swapped ends");
        Grid g(3, 3);
        const IdType n =
            g.addNet({Point(0, 1, 0), Point(2, 0, 0), Point(2, 2, 0)}, {{1, 2}, {0, 2}});
        g.lay(SubNetIdType(n, 0), column);
        const SearchResult res = search(g.r(), SubNetIdType(n, 1), false, c.forceEpsilon);
        EXPECT_EQ(res.path, g.walk(c.expectedCells));
        EXPECT_DOUBLE_EQ(res.cost, c.expectedCost);
        EXPECT_EQ(res.shape, Ell);
    }
}

// The start (1,0) cannot go straight up, and the target (1,2) is reached only
// through (1,1). Both detours reach (1,1) with the same estimate; the right
// one is expanded first, so its offer stands.
TEST(MazeSearch, EqualEstimateKeepsTheFirstParent) {
    Grid g(3, 3);
    g.block(g.edge(Point(1, 0, 0), Point(1, 1, 0)));
    g.block(g.edge(Point(0, 2, 0), Point(1, 2, 0)));
    g.block(g.edge(Point(1, 2, 0), Point(2, 2, 0)));
    const IdType n = g.addNet({Point(1, 0, 0), Point(1, 2, 0)}, {{0, 1}});
    const SearchResult res = search(g.r(), SubNetIdType(n, 0), false, true);
    EXPECT_EQ(res.path, g.walk({Point(1, 2, 0), Point(1, 1, 0), Point(2, 1, 0), Point(2, 0, 0),
                                Point(1, 0, 0)}));
    EXPECT_DOUBLE_EQ(res.cost, 3 + 4 + 4 + 4);
}

// The search reads the grid's links through its own flat table; a routing
// grid that is exchanged for another, or has an edge unlinked, is read afresh.
TEST(MazeSearch, ChangedGridLinksAreSeen) {
    for (bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "grids exchanged" : "edge unlinked");
        Grid g(3, 1);
        Tarvo& r = g.r();
        const IdType n = g.addNet({Point(0, 0, 0), Point(2, 0, 0)}, {{0, 1}});
        EXPECT_EQ(search(r, SubNetIdType(n, 0), false, true).path.size(), 2u);
        if (exchange) {
            GcellGrid cut = r.routingGrid;
            cut.tiles[0][0][1].incX = noId;
            r.routingGrid.exchange(cut);
        } else {
            r.routingGrid.unlinkEdge(Point(1, 0, 0), 0);
        }
        EXPECT_EQ(search(r, SubNetIdType(n, 0), false, true).cost, noPath);
    }
}

TEST(MazeSearch, CostLimitPrunesTheSearch) {
    Grid g(4, 1);
    const IdType n = g.addNet({Point(0, 0, 0), Point(3, 0, 0)}, {{0, 1}});
    UsageCost cost;
    for (CostType maxCost : {8.0, 9.0}) {
        std::vector<IdType> path;
        RouteShape shape;
        SearchRequest request;
        request.topright = Point(3, 0, 0);
        request.allowOverflow = false;
        request.maxCost = maxCost;
        const CostType found = g.r().routeMazeConstrain(SubNetIdType(n, 0), Point(0, 0, 0),
                                                        Point(3, 0, 0), request, cost, path, shape);
        EXPECT_EQ(found, maxCost < 9.0 ? noPath : 9.0);
        EXPECT_EQ(path.size(), maxCost < 9.0 ? 0u : 3u);
    }
}

// The layer changes the bound counts: in two and a half dimensions x runs on
// layer 0 and y on layer 1, so a route that must still move along y from
// layer 0 back to layer 0 changes layers twice; in two dimensions never.
TEST(MazeSearch, BoundCountsTheLayerChangesARouteNeeds) {
    struct Case {
        const char* name;
        bool twoPointFiveD;
        IdType from, to;
        bool needX, needY;
        unsigned steps;
    };
    const std::vector<Case> cases = {
        {"2-d, both directions", false, 0, 0, true, true, 0},
        {"x only on the x layer", true, 0, 0, true, false, 0},
        {"y only, out and back", true, 0, 0, false, true, 2},
        {"both, out and back", true, 0, 0, true, true, 2},
        {"both, from the y layer down", true, 1, 0, true, true, 1},
        {"nothing left: the plain layer distance", true, 1, 0, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(3, 3, c.twoPointFiveD);
        g.r().ensureMazeTable();
        const IdType layers = IdType(g.r().tiles.size());
        const size_t at = (size_t(c.to) * layers + c.from) * 4 + c.needX * 2 + c.needY;
        ASSERT_LT(at, g.r().mazeLayerSteps.size());
        EXPECT_EQ(g.r().mazeLayerSteps[at], c.steps);
    }
}

// With the layer changes in the bound the search still returns the cheapest
// route: a route along y between two tiles of the x layer climbs and comes
// back down, 2 vias and 4 wire edges.
TEST(MazeSearch, LayerBoundKeepsTheCheapestRoute) {
    Grid g(3, 5, true);
    const IdType n = g.addNet({Point(1, 0, 0), Point(1, 4, 0)}, {{0, 1}});
    const SearchResult res = search(g.r(), SubNetIdType(n, 0), false, false);
    EXPECT_EQ(res.cost, 3.0 + 4 * 3.0 + 3.0);
    EXPECT_EQ(res.path.size(), 6u);
}

// A search of subnet `sub' of net `n' on the whole grid with the negotiated
// cost, and the tiles it popped.
struct WeightedSearch {
    CostType cost;
    size_t edges;
    uint64_t pops;
};

WeightedSearch searchWeighted(Grid& g, IdType n, IdType sub, bool countNewSteps = false) {
    Tarvo& r = g.r();
    const Net& net = r.nets[n];
    const SubNet& snet = net.subnets[sub];
    SearchRequest request;
    request.countNewSteps = countNewSteps;
    request.topright = Point(CoordType(r.xTiles - 1), CoordType(r.yTiles - 1), 0);
    std::vector<IdType> path;
    RouteShape shape;
    const uint64_t popsBefore = r.mazePops;
    const CostType cost = r.routeMazeConstrain(SubNetIdType(n, sub), net.points[snet.one],
                                               net.points[snet.two], request, DLMCost(r), path,
                                               shape);
    return {cost, path.size(), r.mazePops - popsBefore};
}

// A weighted bound trades cost for work, in two cases:
// - on an open grid whose straight row is dear, the cheapest route detours
//   through the row above;
// - where the net's own edges cost epsilon, the bound also counts the new
//   edges still needed between a target off the net's routing and that
//   routing (a subnet from the end of a laid row to a far corner).
// With the bound weighed by w the search may settle for a dearer route, never
// dearer than w times the cheapest, and pops far fewer tiles.
TEST(MazeSearch, WeightedBoundStaysWithinItsFactor) {
    const struct {
        const char* name;
        IdType xTiles, yTiles;
        bool ownRow;         // the net already routes row 0 from x = 0 to 10
        size_t fewestEdges;  // of the cheapest route
    } cases[] = {{"dear straight row", 30, 6, false, 30},
                 {"target off the net's routing", 30, 12, true, 30}};
    for (const auto& c : cases) {
        CostType cheapest = 0.0;
        uint64_t popsUnweighted = 0;
        for (double w : {1.0, 1.25, 3.0}) {
            SCOPED_TRACE(std::string(c.name) + ", weight " + std::to_string(w));
            Grid g(c.xTiles, c.yTiles, false, 10);
            Tarvo& r = g.r();
            r.params.searchWeight = w;
            IdType n, sub;
            if (c.ownRow) {
                n = g.addNet({Point(0, 0, 0), Point(10, 0, 0), Point(29, 11, 0)}, {{0, 1}, {1, 2}});
                std::vector<Point> row;
                for (CoordType x = 0; x <= 10; ++x) row.push_back(Point(x, 0, 0));
                g.lay(SubNetIdType(n, 0), row);
                sub = 1;
            } else {
                for (IdType x = 1; x + 2 < 30; ++x)
                    r.edgeCosts[g.edge(Point(x, 2, 0), Point(x + 1, 2, 0))].historyCost = 40.0f;
                n = g.addNet({Point(0, 2, 0), Point(29, 2, 0)}, {{0, 1}});
                sub = 0;
            }
            const WeightedSearch found = searchWeighted(g, n, sub);
            ASSERT_NE(found.cost, noPath);
            if (w == 1.0) {
                cheapest = found.cost;
                popsUnweighted = found.pops;
                EXPECT_GE(found.edges, c.fewestEdges);
            } else {
                EXPECT_GE(found.cost, cheapest);
                EXPECT_LE(found.cost, w * cheapest);
                EXPECT_LT(2 * found.pops, popsUnweighted);
            }
        }
    }
}

// Where the net's own edges cost epsilon, a route to a target away from the
// net's routing pays a new edge's price for every step between the target and
// that routing. Counting those steps in the bound keeps the search exact: the
// subnet from the end of a laid row to a far corner costs its 30 new edges
// and one bend, as with the plain bound (an epsilon a step), but the search
// pops only part of the grid.
TEST(MazeSearch, NewStepsInTheBoundKeepTheCheapestRoute) {
    Grid g(30, 12, false, 10);
    Tarvo& r = g.r();
    const IdType n =
        g.addNet({Point(0, 0, 0), Point(10, 0, 0), Point(29, 11, 0)}, {{0, 1}, {1, 2}});
    std::vector<Point> row;
    for (CoordType x = 0; x <= 10; ++x) row.push_back(Point(x, 0, 0));
    g.lay(SubNetIdType(n, 0), row);
    const WeightedSearch plain = searchWeighted(g, n, 1);
    const WeightedSearch found = searchWeighted(g, n, 1, true);
    const IdType e = g.edge(Point(20, 5, 0), Point(21, 5, 0));
    const CostType newEdge = DLMCost(r)(HORIZ, r.edgeCosts[e].factor, r.edgeCaps[e], 1,
                                        r.edgeCosts[e].historyCost, 1);
    EXPECT_EQ(found.edges, 30u);
    EXPECT_NEAR(found.cost, 30 * newEdge + r.params.bendCost, 1e-9);
    EXPECT_NEAR(plain.cost, found.cost, 1e-9);
    // The plain bound pops nearly all 360 tiles.
    EXPECT_GT(plain.pops, uint64_t(30 * 12 * 3 / 4));
    EXPECT_LT(found.pops, uint64_t(30 * 12 * 3 / 4));
}

// The weight leaves other cost functions alone.
TEST(MazeSearch, WeightLeavesOtherCostsAlone) {
    Grid g(30, 6, false, 10);
    g.r().params.searchWeight = 3.0;
    const IdType n = g.addNet({Point(0, 2, 0), Point(29, 2, 0)}, {{0, 1}});
    EXPECT_DOUBLE_EQ(search(g.r(), SubNetIdType(n, 0), false, false).cost, 29 * 3.0);
}

}  // namespace
