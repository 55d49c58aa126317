// Initial routing along the nets' Steiner trees: each subnet routes the tree
// edges on its tree path and keeps the fewest-edge path through their union.

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Tarvo.h"

namespace {

const CostType noCostLimit = std::numeric_limits<CostType>::max();

Point planar(const Point& p) { return Point(p.x, p.y, 0); }

}  // namespace

CostType Tarvo::routeSubNetSteiner(SubNetIdType subNetId, const SearchRequest& request,
                                   const CostFunction& f) {
    TARVO_ASSERT(nets[subNetId.netId].steinerTree.size() > 0);
    const Net& theNet = nets[subNetId.netId];
    SubNet& snet = nets[subNetId.netId].subnets[subNetId.subId];

    // The tree lies on layer 0 while the subnet's ends keep their pin
    // layers: the tree is searched by planar position, and the routes start
    // and end at the ends as the routing grid holds them (a layer the
    // flattened grid lacks becomes layer 0, as for two-point subnets).
    struct {
        std::map<CoordType, Point> points;
    } net;
    const IdType numTiles = xTiles * yTiles * IdType(tiles.size());
    for (CoordType end : {snet.one, snet.two}) {
        Point p = theNet.points[end];
        if ((params.twoD || params.twoPointFiveD) && pointToTileId(p) >= numTiles) p.z = 0;
        net.points[end] = p;
    }

    std::map<Point, std::vector<Point>> neighbors;
    for (const auto& edge : theNet.steinerTree) {
        neighbors[edge.first].push_back(edge.second);
        neighbors[edge.second].push_back(edge.first);
    }

    const Point start = planar(net.points[snet.one]);
    const Point target = planar(net.points[snet.two]);
    std::deque<Point> Q{start};
    std::map<Point, Point> parent{{start, start}};
    while (!Q.empty()) {
        const Point current = Q.front();
        Q.pop_front();
        if (current == target) break;
        for (const Point& next : neighbors[current]) {
            if (parent.count(next)) continue;
            const auto didInsert = parent.insert(std::make_pair(next, current));
            TARVO_ASSERT(didInsert.second == true);
            Q.push_back(next);
        }
    }
    TARVO_ASSERT(parent.find(target) != parent.end());

    std::vector<std::pair<Point, Point>> edgesToRoute;
    for (Point p = target; parent[p] != p; p = parent[p]) edgesToRoute.emplace_back(p, parent[p]);
    if (edgesToRoute.empty()) {
        // Both ends in one gcell, on different layers: a two-point route
        // joins them (or marks a flattened grid's subnet routed).
        SearchRequest alone = request;
        alone.botleft = noExtraBox().botleft;
        alone.topright = noExtraBox().topright;
        return routeSubNet(subNetId, alone, f);
    }
    // One subnet, however many pieces its tree has.
    workClock.countRouting(net.points[snet.one].x, net.points[snet.one].y, net.points[snet.two].x,
                           net.points[snet.two].y);
    edgesToRoute.front().first = net.points[snet.two];
    edgesToRoute.back().second = net.points[snet.one];

    std::set<IdType> path;
    CostType totalCost = 0;
    std::vector<IdType>& currPath = subnetPath;
    for (const auto& edge : edgesToRoute) {
        const Point& a = edge.first;
        const Point& b = edge.second;
        RouteShape pathShape = None;
        CostType cost = noCostLimit;
        currPath.clear();
        if (request.bboxConstrain) {
            SearchRequest bounded = request;
            bounded.botleft = Point(std::min(a.x, b.x), std::min(a.y, b.y), 0);
            bounded.topright = Point(std::max(a.x, b.x), std::max(a.y, b.y), 0);
            bounded.allowOverflow = false;
            cost = routeMazeConstrain(subNetId, a, b, bounded, f, currPath, pathShape);
        }
        if (currPath.empty())
            cost = routeMazeConstrain(subNetId, a, b, wholeGrid(request), f, currPath, pathShape);
        if (currPath.empty()) return cost;
        path.insert(currPath.begin(), currPath.end());
        totalCost += cost;
    }

    // Fewest grid edges through the union, from the subnet's first end.
    Q.assign(1, net.points[snet.one]);
    parent.clear();
    parent[net.points[snet.one]] = net.points[snet.one];
    while (!Q.empty()) {
        const Point p = Q.front();
        Q.pop_front();
        if (p == net.points[snet.two]) break;
        const EdgesAround a = routingGrid.edgesAround(p);
        const std::pair<IdType, Point> moves[6] = {
            {a.plusX, Point(p.x + 1, p.y, p.z)}, {a.minusX, Point(p.x - 1, p.y, p.z)},
            {a.plusY, Point(p.x, p.y + 1, p.z)}, {a.minusY, Point(p.x, p.y - 1, p.z)},
            {a.plusZ, Point(p.x, p.y, p.z + 1)}, {a.minusZ, Point(p.x, p.y, p.z - 1)},
        };
        for (const auto& move : moves) {
            if (move.first == noId || !path.count(move.first) || parent.count(move.second))
                continue;
            parent[move.second] = p;
            Q.push_back(move.second);
        }
    }
    TARVO_ASSERT(parent.find(net.points[snet.two]) != parent.end());

    Point temp = net.points[snet.two];
    while (parent[temp] != temp) {
        const Point from = parent[temp];
        // Parents are neighbours reached through an edge of the union.
        const IdType e = routingGrid.edgeBetween(from, temp);
        TARVO_ASSERT(e != noId);
        addSegment(subNetId, e);
        temp = from;
    }
    TARVO_ASSERT(temp == net.points[snet.one]);

    snet.routed = !path.empty();
    return totalCost;
}

void Tarvo::routeSubNetsSteiner(bool allowOverflow, const CostFunction& f) {
    SearchRequest request = noExtraBox();
    request.allowOverflow = allowOverflow;
    for (const SubNetIdType& id : fullorder) {
        if (nets[id.netId].subnets[id.subId].routed) continue;
        if (!nets[id.netId].steinerTree.empty()) routeSubNetSteiner(id, request, f);
        // A subnet its tree could not route is routed on its own, so that an
        // unroutable one stops the run as it does without trees.
        if (!nets[id.netId].subnets[id.subId].routed)
            routeSubNet(id, request, f);
    }
}
