// Subnet ends read off the routes of a subnet state file: the loose ends of
// a route, and the points a net's routes join when rip-up and re-route left
// the net another tree than a fresh build gives it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/subnet_ends_recovery.h"

namespace {

// Two tables of cases check the two steps that turn stored routes into subnet ends. The first
// passes segment lists to findRouteEnds, which reduces a route to its kind and, for a path, its
// two loose ends. The second passes such ends to recoverSubnetEnds, which matches them with the
// net's points and rewrites the pairs of point indices it was given. The second table builds its
// RouteEnds by hand, so a fault in finding ends does not show up there as a fault in placing them.
typedef std::vector<std::pair<char, Point>> Segments;
// One pair per subnet, in the order of the routes; the numbers index the net's points, so {2, 0}
// joins points[2] to points[0].
typedef std::vector<std::pair<CoordType, CoordType>> Ends;

RouteEnds path(Point a, Point b) { return RouteEnds{RouteEnds::path, a, b}; }
// Relies on a value-initialized RouteEnds standing for a route without segments.
RouteEnds noSegments() { return RouteEnds{}; }

std::string text(const Point& p) {
    return "(" + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + ")";
}

}  // namespace

TEST(SubnetRouteEnds, LooseEndsOfTheSegments) {
    // The largest 16-bit value: the far end of a via starting here is expected to stay at this
    // layer, not wrap round to 0.
    const CoordType top = 0xFFFF;
    const struct {
        const char* what;
        // Each segment starts at its point and runs one step up an axis: H in x, V in y, v in z.
        // In the via stack row, the vias climb from (3,1,0) to (3,1,2), V goes on to (3,2,2), and
        // H links (2,2,2) to that point, leaving (2,2,2) and (3,1,0) loose.
        Segments segments;
        RouteEnds::Kind kind;
        Point a, b;  // in ascending order
    } cases[] = {
        {"no segments", {}, RouteEnds::noSegments, Point(), Point()},
        {"straight wire", {{'H', Point(0, 0, 0)}, {'H', Point(1, 0, 0)}}, RouteEnds::path,
         Point(0, 0, 0), Point(2, 0, 0)},
        {"bend up a via stack",
         {{'v', Point(3, 1, 0)}, {'v', Point(3, 1, 1)}, {'V', Point(3, 1, 2)},
          {'H', Point(2, 2, 2)}},
         RouteEnds::path, Point(2, 2, 2), Point(3, 1, 0)},
        {"up a layer and back down",
         {{'H', Point(0, 0, 0)}, {'v', Point(1, 0, 0)}, {'H', Point(1, 0, 1)},
          {'v', Point(2, 0, 0)}, {'H', Point(2, 0, 0)}},
         RouteEnds::path, Point(0, 0, 0), Point(3, 0, 0)},
        {"a segment listed twice", {{'V', Point(4, 4, 1)}, {'V', Point(4, 4, 1)}}, RouteEnds::path,
         Point(4, 4, 1), Point(4, 5, 1)},
        {"a branch", {{'H', Point(0, 0, 0)}, {'H', Point(1, 0, 0)}, {'V', Point(1, 0, 0)}},
         RouteEnds::notPath, Point(), Point()},
        {"a ring",
         {{'H', Point(0, 0, 0)}, {'V', Point(0, 0, 0)}, {'H', Point(0, 1, 0)},
          {'V', Point(1, 0, 0)}},
         RouteEnds::notPath, Point(), Point()},
        {"two pieces", {{'H', Point(0, 0, 0)}, {'H', Point(5, 0, 0)}}, RouteEnds::notPath, Point(),
         Point()},
        {"a via from the top layer a file can name", {{'v', Point(top, top, top)}}, RouteEnds::path,
         Point(top, top, top), Point(top, top, top)},
    };
    // Shared by all rows, so the result for one route must not depend on what an earlier one left
    // here.
    std::vector<uint64_t> scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RouteEnds found = findRouteEnds(c.segments, scratch);
        EXPECT_EQ(found.kind, c.kind);
        // Ends mean something for a path only; the Point() entries of the other rows just fill the
        // table.
        if (c.kind != RouteEnds::path) continue;
        // The ends may come back in either order. If the first is not c.a, both are compared
        // crosswise, so a wrong end still fails.
        const bool swapped = c.a != found.a;
        EXPECT_EQ(text(swapped ? found.b : found.a), text(c.a));
        EXPECT_EQ(text(swapped ? found.a : found.b), text(c.b));
    }
}

// Points are given sorted, as a net keeps them; `fresh' is the decomposition
// the reading run built, `expected' the ends after reading (first the new
// point, then the one it joins), or `failing' the first subnet that cannot
// be placed.
TEST(SubnetEndsRecovery, TheRoutesDecideWhichPointsEachSubnetJoins) {
    // In rows listing {a, b, c} these have indices 0, 1 and 2. With routes a-c and b-a, the first
    // subnet brings in c at a, giving {2, 0}, and the second brings in b at a, giving {1, 0}.
    const Point a(0, 0, 0), b(3, 0, 0), c(3, 2, 0);
    // Marks rows that must succeed; it cannot be mistaken for the index of a subnet.
    const size_t ok = ~size_t(0);
    const struct {
        const char* what;
        // When true, an end matches a point by x and y, and the layer only chooses between points
        // of one gcell: (1,1,2) picks index 1 over (1,1,0), yet (1,1,3) still matches a lone
        // (1,1,0). When false, the layer must match too.
        bool flat;
        std::vector<Point> points;
        Ends fresh;
        std::vector<RouteEnds> routes;
        Ends expected;
        size_t failing;
    } cases[] = {
        {"routes that fit the fresh tree keep it, ends as they were", true, {a, b, c},
         {{0, 1}, {1, 2}}, {path(b, a), path(c, b)}, {{0, 1}, {1, 2}}, ok},
        {"another tree: each subnet joins a new point", true, {a, b, c}, {{0, 1}, {1, 2}},
         {path(a, c), path(b, a)}, {{2, 0}, {1, 0}}, ok},
        {"the new point may be at either end", true, {a, b, c}, {{0, 1}, {1, 2}},
         {path(c, a), path(c, b)}, {{2, 0}, {1, 2}}, ok},
        {"points of one gcell joined without segments", true,
         {Point(1, 1, 0), Point(1, 1, 2), Point(4, 1, 0)}, {{0, 1}, {0, 2}},
         {path(Point(4, 1, 0), Point(1, 1, 0)), noSegments()}, {{2, 0}, {1, 0}}, ok},
        {"a flattened grid takes the point on the route's layer", true,
         {Point(1, 1, 0), Point(1, 1, 2), Point(4, 1, 2)}, {{0, 2}, {0, 1}},
         {noSegments(), path(Point(1, 1, 2), Point(4, 1, 2))}, {{1, 0}, {2, 1}}, ok},
        {"a flattened grid matches the other layers too", true,
         {Point(1, 1, 0), Point(4, 1, 2)}, {{1, 0}}, {path(Point(1, 1, 3), Point(4, 1, 0))},
         {{1, 0}}, ok},
        {"three dimensions match the layer", false, {Point(1, 1, 0), Point(1, 1, 2)}, {{0, 1}},
         {path(Point(1, 1, 2), Point(1, 1, 0))}, {{0, 1}}, ok},
        {"three dimensions: an end on another layer", false, {Point(1, 1, 0), Point(4, 1, 0)},
         {{0, 1}}, {path(Point(1, 1, 1), Point(4, 1, 0))}, {}, 0},
        {"three dimensions: no segments join nothing", false, {Point(1, 1, 0), Point(1, 1, 2)},
         {{0, 1}}, {noSegments()}, {}, 0},
        {"no segments between two gcells", true, {a, b}, {{0, 1}}, {noSegments()}, {}, 0},
        {"a route that closes a ring", true, {a, b, c}, {{0, 1}, {1, 2}},
         {path(a, b), path(b, a)}, {}, 1},
        {"an end at no point", true, {a, b, c}, {{0, 1}, {1, 2}},
         {path(a, b), path(b, Point(5, 5, 0))}, {}, 1},
        {"not a path", true, {a, b}, {{0, 1}}, {RouteEnds{RouteEnds::notPath, a, b}}, {}, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // A copy, since the call takes the fresh pairs as input and writes its result over them.
        Ends ends = t.fresh;
        const size_t failed = recoverSubnetEnds(t.points, t.routes, t.flat, ends);
        // After a failure only the reported subnet is checked, not what the call left in ends. In
        // the ring row, subnet 0 already joins a and b, so subnet 1 is the one reported.
        if (t.failing != ok) {
            EXPECT_EQ(failed, t.failing);
            continue;
        }
        // Success is reported as the number of routes, one past the last subnet index.
        EXPECT_EQ(failed, t.routes.size());
        EXPECT_EQ(ends, t.expected);
    }
}
