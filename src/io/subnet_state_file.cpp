// The subnet state file: the routed edges of every subnet, written after the
// last routing phase and read back by a later run instead of its initial
// routing. Nets and subnets are known by position only.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "Tarvo.h"
#include "core/fatal_error.h"
#include "io/bookshelf_reader.h"
#include "io/output_file.h"
#include "io/state_file_reader.h"
#include "io/subnet_ends_recovery.h"

namespace {

char edgeLetter(EdgeType type) {
    TARVO_ASSERT(type == HORIZ || type == VERT || type == VIA);
    return type == HORIZ ? 'H' : type == VERT ? 'V' : 'v';
}

// Index of a tile in the sorted, distinct `tileIds', for the union-find below.
size_t tileSlot(const std::vector<IdType>& tileIds, IdType tile) {
    return size_t(std::lower_bound(tileIds.begin(), tileIds.end(), tile) - tileIds.begin());
}

size_t findRoot(std::vector<size_t>& parent, size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// Union-find scratch of routeJoinsEnds, kept across subnets.
struct PieceScratch {
    std::vector<IdType> tileIds;  // sorted, distinct
    std::vector<size_t> parent;
};

// True when the edges join their tiles into one connected piece; leaves the
// tiles in scratch.tileIds.
bool formOnePiece(const Tarvo& r, const IdType* route, size_t count, PieceScratch& scratch) {
    std::vector<IdType>& tileIds = scratch.tileIds;
    tileIds.clear();
    for (size_t k = 0; k < count; ++k) {
        tileIds.push_back(r.edges[route[k]].tile1);
        tileIds.push_back(r.edges[route[k]].tile2);
    }
    std::sort(tileIds.begin(), tileIds.end());
    tileIds.erase(std::unique(tileIds.begin(), tileIds.end()), tileIds.end());
    std::vector<size_t>& parent = scratch.parent;
    parent.resize(tileIds.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    size_t pieces = tileIds.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t u = findRoot(parent, tileSlot(tileIds, r.edges[route[k]].tile1));
        const size_t v = findRoot(parent, tileSlot(tileIds, r.edges[route[k]].tile2));
        if (u != v) {
            parent[u] = v;
            --pieces;
        }
    }
    return pieces == 1;
}

bool touches(const Tarvo& r, const std::vector<IdType>& tileIds, const Point& end, bool anyLayer) {
    for (IdType tile : tileIds) {
        const Point p = r.tileIdToXYZ(tile);
        if (p.x == end.x && p.y == end.y && (anyLayer || p.z == end.z)) return true;
    }
    return false;
}

// True when the edges form one connected piece that reaches both ends of
// the subnet: in three dimensions their tiles, in the flattened grids their
// gcells on any layer (a pin layer the flattened grid lacks is searched on
// another). No edges join ends that share a gcell of a flattened grid.
bool routeJoinsEnds(const Tarvo& r, const Point& a, const Point& b, const IdType* route,
                    size_t count, PieceScratch& scratch) {
    const bool flat = !r.params.threeD;
    if (count == 0) return flat && a.x == b.x && a.y == b.y;
    return formOnePiece(r, route, count, scratch) && touches(r, scratch.tileIds, a, flat) &&
           touches(r, scratch.tileIds, b, flat);
}

// What the reader keeps of the subnets of the net being read, and its
// scratch, reused from net to net.
struct NetRoutes {
    std::vector<RouteEnds> routes;  // per subnet
    std::vector<unsigned> countLines;
    std::vector<size_t> firstEdges;  // where each subnet's edges start in routeEdges
    std::vector<std::pair<CoordType, CoordType>> ends;
    std::vector<std::pair<char, Point>> segments;
    std::vector<uint64_t> tileKeys;
    PieceScratch pieces;
};

std::string subnetName(const Net& theNet, IdType subId) {
    return "subnet " + std::to_string(subId) + " of net " + quoted(theNet.name);
}

// The loose ends of a subnet's route as the file gives it or, when that is
// no path (the layers a flattened grid folds may join it), as the grid
// holds it.
RouteEnds subnetRouteEnds(const Tarvo& r, const IdType* route, size_t count, NetRoutes& net) {
    const RouteEnds inFile = findRouteEnds(net.segments, net.tileKeys);
    if (inFile.kind != RouteEnds::notPath) return inFile;
    net.segments.clear();
    for (size_t k = 0; k < count; ++k)
        net.segments.emplace_back(edgeLetter(r.edgeTypes[route[k]]),
                                  r.tileIdToXYZ(r.edges[route[k]].tile1));
    return findRouteEnds(net.segments, net.tileKeys);
}

// Reads the count line and the segment lines of one subnet and appends its
// edges, sorted, to routeEdges.
void readSubnetRoute(const Tarvo& r, StateFileReader& in, SubNetIdType id,
                     std::vector<IdType>& routeEdges, NetRoutes& net) {
    const Net& theNet = r.nets[id.netId];
    const uint32_t numSegs = in.readCountLine(
        [&theNet, id] { return "the number of segments of " + subnetName(theNet, id.subId); });
    net.countLines.push_back(in.lineNumber());
    net.firstEdges.push_back(routeEdges.size());
    const size_t first = routeEdges.size();
    net.segments.clear();
    for (uint32_t k = 0; k < numSegs; ++k) {
        in.requireLine([k, &theNet, id] {
            return "segment " + std::to_string(k + 1) + " of " + subnetName(theNet, id.subId);
        });
        const StateSegment segment = readStateSegment(in);
        const IdType edgeId = stateSegmentEdge(r, in, segment);
        in.expectLineEnd();
        net.segments.emplace_back(segment.letter, segment.p);
        if (edgeId == noId) continue;
        // Kept sorted, as addSegment keeps a subnet's segments.
        auto pos = std::lower_bound(routeEdges.begin() + first, routeEdges.end(), edgeId);
        if (pos != routeEdges.end() && *pos == edgeId) {
            // A flattened grid folds the layers: vias of one gcell, or wires
            // crossing one boundary on several layers.
            if (!r.params.threeD) continue;
            in.fail(subnetName(theNet, id.subId) + " holds this edge twice");
        }
        routeEdges.insert(pos, edgeId);
    }
    net.routes.push_back(
        subnetRouteEnds(r, routeEdges.data() + first, routeEdges.size() - first, net));
}

// Reads the subnets of one net and appends the two points each joins to
// `ends': the net's points must be joined into one tree by the routes.
void readNetRoutes(const Tarvo& r, StateFileReader& in, IdType netId,
                   std::vector<IdType>& routeEdges, std::vector<size_t>& routeEnds,
                   std::vector<std::pair<CoordType, CoordType>>& ends, NetRoutes& net) {
    const Net& theNet = r.nets[netId];
    net.routes.clear();
    net.countLines.clear();
    net.firstEdges.clear();
    net.ends.clear();
    for (IdType j = 0; j < theNet.subnets.size(); ++j) {
        readSubnetRoute(r, in, SubNetIdType(netId, j), routeEdges, net);
        routeEnds.push_back(routeEdges.size());
        net.ends.emplace_back(theNet.subnets[j].one, theNet.subnets[j].two);
    }
    const size_t failed = recoverSubnetEnds(theNet.points, net.routes, !r.params.threeD, net.ends);
    for (size_t j = 0; j < net.routes.size(); ++j) {
        const size_t last = j + 1 < net.routes.size() ? net.firstEdges[j + 1] : routeEdges.size();
        const bool joins =
            j < failed && routeJoinsEnds(r, theNet.points[net.ends[j].first],
                                         theNet.points[net.ends[j].second],
                                         routeEdges.data() + net.firstEdges[j],
                                         last - net.firstEdges[j], net.pieces);
        if (joins) continue;
        if (j < failed || net.routes[j].kind != RouteEnds::path)
            in.failAtLine(net.countLines[j], "the segments of " + subnetName(theNet, IdType(j)) +
                                                 " do not join its two ends");
        in.failAtLine(net.countLines[j], "the segments of " + subnetName(theNet, IdType(j)) +
                                             " join no new point of the net to those of the "
                                             "subnets before it");
    }
    ends.insert(ends.end(), net.ends.begin(), net.ends.end());
}

}  // namespace

void Tarvo::writeSubNetState(const std::string& filename) {
    OutputFile file(filename);
    if (!file.isOpen()) {
        std::cout << "Cannot open " << filename << " for writing" << std::endl;
        return;
    }
    std::cout << "writing " << filename << " ..." << std::endl;
    {
        OutputStream out(file);
        out << nets.size() << '\n';
        for (const Net& theNet : nets) {
            out << theNet.subnets.size() << '\n';
            for (const SubNet& snet : theNet.subnets) {
                out << snet.segments.size() << '\n';
                for (IdType e : snet.segments) {
                    const Point p = tileIdToXYZ(edges[e].tile1);
                    out << '(' << p.x << ' ' << p.y << ' ' << p.z << ')'
                        << edgeLetter(edgeTypes[e]) << '\n';
                }
            }
        }
    }
    file.finishOrReport();
}

void Tarvo::readSubNetState(const std::string& filename) {
    InputFile file = InputFile::openOrStop(filename, "cannot open " + filename + " for reading");
    TARVO_ASSERT(tiles.size() >= 1);
    TARVO_ASSERT(!params.twoPointFiveD || tiles.size() >= 2);
    StateFileReader in(std::move(file));

    const uint32_t numNets = in.readCountLine([] { return std::string("the number of nets"); });
    if (numNets != nets.size())
        in.fail("the file holds " + std::to_string(numNets) + " nets but the design has " +
                std::to_string(nets.size()));

    // The whole file is checked before any route is laid: the routes of all
    // subnets in order, subnet s owning routeEdges[routeEnds[s-1], routeEnds[s])
    // and joining the points ends[s].
    std::vector<IdType> routeEdges;
    std::vector<size_t> routeEnds;
    std::vector<std::pair<CoordType, CoordType>> ends;
    NetRoutes scratch;
    for (IdType i = 0; i < nets.size(); ++i) {
        const Net& theNet = nets[i];
        const uint32_t numSubnets = in.readCountLine(
            [&theNet] { return "the number of subnets of net " + quoted(theNet.name); });
        if (numSubnets != theNet.subnets.size())
            in.fail("net " + quoted(theNet.name) + " has " + std::to_string(theNet.subnets.size()) +
                    " subnets but the file gives " + std::to_string(numSubnets));
        readNetRoutes(*this, in, i, routeEdges, routeEnds, ends, scratch);
    }
    in.expectFileEnd();

    // A via of a flattened grid stands for half the layer stack, as in the
    // initial routing this replaces.
    if (params.twoD || params.twoPointFiveD) params.viaFactor = numLayers * 0.5 * params.viaFactor;
    size_t s = 0, k = 0;
    for (IdType i = 0; i < nets.size(); ++i) {
        for (IdType j = 0; j < nets[i].subnets.size(); ++j, ++s) {
            nets[i].subnets[j].one = ends[s].first;
            nets[i].subnets[j].two = ends[s].second;
            for (; k < routeEnds[s]; ++k) addSegment(SubNetIdType(i, j), routeEdges[k]);
            nets[i].subnets[j].routed = 1;
        }
    }
}
