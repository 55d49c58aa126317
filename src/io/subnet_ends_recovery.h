#pragma once
// Which two points of its net each subnet of a subnet state file joins. The
// file keeps only the edges of every subnet, while rip-up and re-route may
// have joined a net's points by another tree than the one a fresh build
// makes; the ends are then read off the routes themselves.

#include <cstddef>
#include <utility>
#include <vector>

#include "Tarvo.h"

// A subnet's route as far as its ends go: no segments, or the two loose
// ends of a path, in the file's own coordinates (z the layer as written).
struct RouteEnds {
    enum Kind { noSegments, path, notPath };
    Kind kind = noSegments;
    Point a, b;
};

// The two loose ends of the segments (letter and first tile, as a state file
// writes them); notPath unless exactly two tiles end one segment each.
// `scratch' is reused between calls.
RouteEnds findRouteEnds(const std::vector<std::pair<char, Point>>& segments,
                        std::vector<uint64_t>& scratch);

// Gives every subnet of a net the two points its route joins. `ends' holds
// the net's fresh decomposition on entry; it is kept when every route fits
// it. Otherwise the subnets are taken, in order, as the tree grows from
// point 0: each joins one new point to the points before it, child first
// (the order every tree of the router is built in). A flattened grid
// matches routes and points by gcell, so points of one gcell are joined by
// routes without segments; three dimensions match by tile.
// Returns the first subnet that cannot join a new point, or ends.size()
// when all can.
size_t recoverSubnetEnds(const std::vector<Point>& points, const std::vector<RouteEnds>& routes,
                         bool flat, std::vector<std::pair<CoordType, CoordType>>& ends);
