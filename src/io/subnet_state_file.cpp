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
bool routeJoinsEnds(const Tarvo& r, const Net& theNet, const SubNet& snet, const IdType* route,
                    size_t count, PieceScratch& scratch) {
    const Point& a = theNet.points[snet.one];
    const Point& b = theNet.points[snet.two];
    const bool flat = !r.params.threeD;
    if (count == 0) return flat && a.x == b.x && a.y == b.y;
    return formOnePiece(r, route, count, scratch) && touches(r, scratch.tileIds, a, flat) &&
           touches(r, scratch.tileIds, b, flat);
}

// Reads the count line and the segment lines of one subnet and appends its
// edges, sorted, to routeEdges.
void readSubnetRoute(const Tarvo& r, StateFileReader& in, SubNetIdType id,
                     std::vector<IdType>& routeEdges, PieceScratch& scratch) {
    const Net& theNet = r.nets[id.netId];
    auto subnetName = [&theNet, id] {
        return "subnet " + std::to_string(id.subId) + " of net " + quoted(theNet.name);
    };
    const uint32_t numSegs =
        in.readCountLine([&subnetName] { return "the number of segments of " + subnetName(); });
    const unsigned countLine = in.lineNumber();
    const size_t first = routeEdges.size();
    for (uint32_t k = 0; k < numSegs; ++k) {
        in.requireLine([k, &subnetName] {
            return "segment " + std::to_string(k + 1) + " of " + subnetName();
        });
        const IdType edgeId = stateSegmentEdge(r, in, readStateSegment(in));
        in.expectLineEnd();
        if (edgeId == noId) continue;
        // Kept sorted, as addSegment keeps a subnet's segments.
        auto pos = std::lower_bound(routeEdges.begin() + first, routeEdges.end(), edgeId);
        if (pos != routeEdges.end() && *pos == edgeId) {
            // A flattened grid folds the layers: vias of one gcell, or wires
            // crossing one boundary on several layers.
            if (!r.params.threeD) continue;
            in.fail(subnetName() + " holds this edge twice");
        }
        routeEdges.insert(pos, edgeId);
    }
    if (!routeJoinsEnds(r, theNet, theNet.subnets[id.subId], routeEdges.data() + first,
                        routeEdges.size() - first, scratch))
        in.failAtLine(countLine, "the segments of " + subnetName() + " do not join its two ends");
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
    InputFile file(filename);
    if (!file.isOpen()) {
        file.stopIfRefused();
        tarvo::fatalError("cannot open " + filename + " for reading");
    }
    TARVO_ASSERT(tiles.size() >= 1);
    TARVO_ASSERT(!params.twoPointFiveD || tiles.size() >= 2);
    StateFileReader in(std::move(file));

    const uint32_t numNets = in.readCountLine([] { return std::string("the number of nets"); });
    if (numNets != nets.size())
        in.fail("the file holds " + std::to_string(numNets) + " nets but the design has " +
                std::to_string(nets.size()));

    // The whole file is checked before any route is laid: the routes of all
    // subnets in order, subnet s owning routeEdges[routeEnds[s-1], routeEnds[s]).
    std::vector<IdType> routeEdges;
    std::vector<size_t> routeEnds;
    PieceScratch scratch;
    for (IdType i = 0; i < nets.size(); ++i) {
        const Net& theNet = nets[i];
        const uint32_t numSubnets = in.readCountLine(
            [&theNet] { return "the number of subnets of net " + quoted(theNet.name); });
        if (numSubnets != theNet.subnets.size())
            in.fail("net " + quoted(theNet.name) + " has " + std::to_string(theNet.subnets.size()) +
                    " subnets but the file gives " + std::to_string(numSubnets));
        for (IdType j = 0; j < theNet.subnets.size(); ++j) {
            readSubnetRoute(*this, in, SubNetIdType(i, j), routeEdges, scratch);
            routeEnds.push_back(routeEdges.size());
        }
    }
    in.expectFileEnd();

    // A via of a flattened grid stands for half the layer stack, as in the
    // initial routing this replaces.
    if (params.twoD || params.twoPointFiveD) params.viaFactor = numLayers * 0.5 * params.viaFactor;
    size_t s = 0, k = 0;
    for (IdType i = 0; i < nets.size(); ++i) {
        for (IdType j = 0; j < nets[i].subnets.size(); ++j, ++s) {
            for (; k < routeEnds[s]; ++k) addSegment(SubNetIdType(i, j), routeEdges[k]);
            nets[i].subnets[j].routed = 1;
        }
    }
}
