// Subnet decomposition: a net's points joined by a rectilinear minimum
// spanning tree, one two-point subnet per tree edge, and the bulk rebuild of
// nets whose nodes moved.

#include <iostream>
#include <limits>

#include "Tarvo.h"

namespace {

uint32_t treeDistance(const Point& a, const Point& b) {
    auto gap = [](CoordType u, CoordType v) -> uint32_t { return u > v ? u - v : v - u; };
    return gap(a.x, b.x) + gap(a.y, b.y) + gap(a.z, b.z);
}

}  // namespace

unsigned Tarvo::buildSubNetsMST(IdType netId) {
    Net& theNet = nets[netId];
    const std::vector<Point>& points = theNet.points;
    const size_t n = points.size();
    if (n == 0) return 0;
    if (n == 2 && points[0].x == points[1].x && points[0].y == points[1].y) return 0;
    // Subnet ends are 16-bit point indices and a net has at most 2^16 subnets.
    const size_t maxPoints = size_t(1) << subIdBits;
    TARVO_ASSERT(n <= maxPoints);

    const uint32_t far = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t>& distanceToTree = treeDistances;
    std::vector<uint8_t>& inTree = treeMembers;
    std::vector<CoordType>& parent = treeParents;
    distanceToTree.assign(n, far);
    inTree.assign(n, 0);
    parent.assign(n, 0);
    theNet.subnets.reserve(n - 1);

    // Prim's algorithm with linear scans; the strict comparisons make the
    // lowest index win among equal distances and keep the earliest parent.
    size_t currentPoint = 0;
    for (size_t added = 1; added < n; ++added) {
        inTree[currentPoint] = 1;
        uint32_t bestDistance = far;
        size_t nextPoint = n;
        for (size_t j = 0; j < n; ++j) {
            if (inTree[j]) continue;
            const uint32_t d = treeDistance(points[j], points[currentPoint]);
            if (d < distanceToTree[j]) {
                distanceToTree[j] = d;
                parent[j] = static_cast<CoordType>(currentPoint);
            }
            if (distanceToTree[j] < bestDistance) {
                bestDistance = distanceToTree[j];
                nextPoint = j;
            }
        }
        TARVO_ASSERT(nextPoint < n);

        // `one` is the end that is not greater by (x, y); in one gcell, the
        // end that joined last.
        SubNet snet;
        const CoordType joined = static_cast<CoordType>(nextPoint);
        const CoordType from = parent[nextPoint];
        const bool joinedIsGreater = points[joined] > points[from];
        snet.one = joinedIsGreater ? from : joined;
        snet.two = joinedIsGreater ? joined : from;
        theNet.subnets.push_back(snet);
        currentPoint = nextPoint;
    }
    return static_cast<unsigned>(theNet.subnets.size());
}

void Tarvo::doRestructure(const std::vector<unsigned>& theNets) {
    std::cout << "Restructuring " << theNets.size() << " nets." << std::endl;
    for (unsigned netId : theNets) {
        TARVO_ASSERT(netId < nets.size());
        Net& theNet = nets[netId];
        std::cout << "clearing net " << theNet.name << std::endl;
        clearNet(netId);
        TARVO_ASSERT(theNet.subnets.size() == 0);
        TARVO_ASSERT(theNet.points.size() == 0);
        std::cout << "building net " << theNet.name << std::endl;
        if (buildNet(netId) > 0) ++routableNets;
    }

    fullnetorder.clear();
    fullorder.clear();
    buildWorkingOrders();
}
