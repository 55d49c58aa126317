// Routing of two-point subnets: a search inside the bounding box first, the
// whole grid after, and the route-shape transition counts.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>

#include "Tarvo.h"
#include "core/fatal_error.h"

namespace {

const CostType noCostLimit = std::numeric_limits<CostType>::max();

// Indexed as shapeStats is, old shape first and new shape second, so rows and columns must follow
// the numeric values of RouteShape: a count in [1][3] prints as "L shape to Maze".
const char* const shapeLabels[4][4] = {
    {"Unrouted to Unrouted: ", "Unrouted to L shape: ", "Unrouted to Monotonic: ",
     "Unrouted to Maze: "},
    {"L shape to Unrouted: ", "L shape to L shape: ", "L shape to Monotonic: ",
     "L shape to Maze: "},
    {"Monontonic to Unrouted: ", "Monotonic to L shape: ", "Monotonic to Monotonic: ",
     "Monotonic to Maze: "},
    {"Maze to Unrouted: ", "Maze to L shape: ", "Maze to Monotonic: ", "Maze to Maze: "},
};

std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << p.x << "," << p.y << "," << p.z;
}

}  // namespace

// Adds the new path's edges without taking an old route off first: routeSubNets skips routed
// subnets, and redoTree calls this on freshly created ones. The returned cost is that of the last
// search run, which redoTree sums to price its new tree.
CostType Tarvo::routeSubNet(SubNetIdType subNetId, const SearchRequest& request,
                            const CostFunction& f) {
    Net& net = nets[subNetId.netId];
    SubNet& snet = net.subnets[subNetId.subId];
    Point p1 = net.points[snet.one], p2 = net.points[snet.two];
    workClock.countRouting(p1.x, p1.y, p2.x, p2.y);
    const bool flat = params.twoD || params.twoPointFiveD;

    // A pin layer the flattened grid does not have is searched on layer 0.
    const IdType numTiles = xTiles * yTiles * IdType(tiles.size());
    // One end out of range moves both ends to layer 0. Only these copies change; net.points keeps
    // the pin layers.
    if (flat && (pointToTileId(p1) >= numTiles || pointToTileId(p2) >= numTiles))
        p1.z = p2.z = 0;

    std::vector<IdType>& path = subnetPath;  // reused: no allocation per subnet
    path.clear();
    RouteShape pathShape = None;
    CostType cost = noCostLimit;
    if (request.bboxConstrain) {
        // Within the box, at most at the old route's price, without overflow.
        SearchRequest bounded = request;
        // The box covers both ends and the request's own box: ends at x 3 and 9 with botleft.x 1
        // and topright.x 7 give 1 to 9.
        bounded.botleft = Point(std::min({p1.x, p2.x, request.botleft.x}),
                                std::min({p1.y, p2.y, request.botleft.y}), 0);
        bounded.topright = Point(std::max({p1.x, p2.x, request.topright.x}),
                                 std::max({p1.y, p2.y, request.topright.y}), 0);
        // Overrides the request, so overflow is ruled out inside the box even where the caller
        // allows it.
        bounded.allowOverflow = false;
        cost = routeMazeConstrain(subNetId, p1, p2, bounded, f, path, pathShape);
    }
    // An empty path is the sign that the bounded search failed.
    if (!request.bboxConstrain || path.empty()) {
        SearchRequest anywhere = wholeGrid(request);
        // A path outside the box may cost more than the limit the request carries, so that limit
        // is lifted.
        anywhere.maxCost = noCostLimit;
        cost = routeMazeConstrain(subNetId, p1, p2, anywhere, f, path, pathShape);
    }

    if (!path.empty()) {
        for (IdType e : path) addSegment(subNetId, e);
        snet.routed = 1;
        TARVO_ASSERT(pathShape != None);
        // Must come before the assignment below, while snet.shape still holds the old shape.
        ++shapeStats[snet.shape][pathShape];
        snet.shape = pathShape;
    } else if (flat && net.points[snet.one].x == net.points[snet.two].x &&
               net.points[snet.one].y == net.points[snet.two].y) {
        // No edge is added, and the shape and its transition counts stay as they were.
        snet.routed = 1;  // both ends in one gcell of the flattened grid
    } else {
        // Later phases take every subnet as routed, so the run stops here.
        printUnroutable(subNetId);
        std::ostringstream error;
        error << "Error: net " << net.name << " cannot be routed: no path on the routing grid"
              << " joins gcells " << net.points[snet.one] << " and " << net.points[snet.two];
        tarvo::fatalError(error.str());
    }
    return cost;
}

void Tarvo::printUnroutable(SubNetIdType subNetId) const {
    const Net& net = nets[subNetId.netId];
    const SubNet& snet = net.subnets[subNetId.subId];
    // std::endl flushes each line, so the report is out before routeSubNet ends the run.
    std::cout << "snet " << subNetId.netId << "," << subNetId.subId << " is not routed."
              << std::endl;
    std::cout << "p1: " << net.points[snet.one] << " --> "
              << "p2: " << net.points[snet.two] << std::endl;
    std::cout << "nodes involved: " << std::endl;
    for (const Pin& pin : net.pins) std::cout << pin.nodeName << std::endl;
}

void Tarvo::routeSubNets(bool allowOverflow, const CostFunction& f) {
    SearchRequest request = noExtraBox();
    request.allowOverflow = allowOverflow;
    for (const SubNetIdType& id : fullorder) {
        // Routing such a subnet again would add a second path's edges to it.
        if (nets[id.netId].subnets[id.subId].routed) continue;
        routeSubNet(id, request, f);
    }
    if (params.writeCongestion) writeCongestion("cong_after_initial.dat");
}

// Reports the transitions since the previous call, as the counts are cleared at the end; a second
// call straight after prints the heading alone.
void printShapeStats() {
    std::cout << "Route shape statistics:";
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            if (shapeStats[from][to] != 0)
                std::cout << "\n  " << shapeLabels[from][to] << shapeStats[from][to];
    std::cout << "\n" << std::endl;
    for (auto& row : shapeStats)
        for (uint32_t& count : row) count = 0;
}
