// The route solution file: every routed net as straight wire and via
// segments between gcell centres, in die units, with layers numbered from 1
// (or without layers in the two-dimensional labyrinth form). A net's edges
// make maximal runs of one type, each edge starting where the previous one
// ends: a straight wire and a via stack each become one segment, written in
// the order of their first edge ids.

#include <cstdlib>
#include <iostream>
#include <vector>

#include "Tarvo.h"
#include "io/output_file.h"

namespace {

bool allSubNetsRouted(const Net& theNet) {
    for (const SubNet& snet : theNet.subnets)
        if (!snet.routed) return false;
    return true;
}

bool inOneGcell(const std::vector<Point>& points) {
    for (const Point& p : points)
        if (p.x != points[0].x || p.y != points[0].y) return false;
    return true;
}

class RouteWriter {
public:
    RouteWriter(const Tarvo& r, OutputFile& file) : r(r), out(file), layered(!r.params.labyrinth) {
        for (IdType x = 0; x < r.xTiles; ++x) columnCentre.push_back(r.xToAbsVal(CoordType(x)) + r.tileWidth / 2);
        for (IdType y = 0; y < r.yTiles; ++y) rowCentre.push_back(r.yToAbsVal(CoordType(y)) + r.tileHeight / 2);
    }
    void writeNet(IdType netId);

private:
    bool written(IdType netId) const;
    IdType sameTypeEdge(IdType e, bool next) const;
    void cutRuns(const Net& theNet);
    void writeEnd(const Point& p);
    void reportLayerZero(IdType netId, const Point& a, const Point& b) const;
    [[noreturn]] void noEdges(IdType netId) const;
    Point gcellOf(IdType tile) const {
        return Point(CoordType(tile % r.xTiles), CoordType(tile / r.xTiles % r.yTiles),
                     CoordType(tile / r.xyTiles));
    }

    const Tarvo& r;
    TextChunks out;
    const bool layered;
    std::vector<LenType> columnCentre, rowCentre;
    std::vector<std::pair<IdType, IdType>> runs;  // first and last tile of each segment
};

// Whether the net goes to the file: only routed nets whose points span two
// gcells, except that the labyrinth form lists single-point nets too.
bool RouteWriter::written(IdType netId) const {
    const Net& theNet = r.nets[netId];
    if (!allSubNetsRouted(theNet) || theNet.points.size() < 2) return false;
    if (theNet.points.size() == 2 && inOneGcell(theNet.points)) return false;
    // Pins of one gcell on several layers have nothing to write before
    // their layers are assigned.
    return !(theNet.hashedSegments.empty() && inOneGcell(theNet.points));
}

// The edge of the same type as `e` that leaves the tile `e` ends on (next)
// or that ends on the tile `e` leaves (previous); noId when there is none.
IdType RouteWriter::sameTypeEdge(IdType e, bool next) const {
    const Edge& edge = r.edges[e];
    const IdType tile = next ? edge.tile2 : edge.tile1;
    const Point p = gcellOf(tile);
    const auto& layer = r.tiles;
    switch (r.edgeTypes[e]) {
    case HORIZ:
        return next ? layer[p.z][p.y][p.x].incX : p.x > 0 ? layer[p.z][p.y][p.x - 1].incX : noId;
    case VERT:
        return next ? layer[p.z][p.y][p.x].incY : p.y > 0 ? layer[p.z][p.y - 1][p.x].incY : noId;
    case VIA:
        return next ? layer[p.z][p.y][p.x].incZ : p.z > 0 ? layer[p.z - 1][p.y][p.x].incZ : noId;
    default:
        return noId;
    }
}

// A run starts at every edge whose same-type predecessor the net does not
// use, and follows the net's edges from there. Via ids of one stack are far
// apart (vias are numbered layer by layer), so runs follow the links rather
// than the order of the ids.
void RouteWriter::cutRuns(const Net& theNet) {
    runs.clear();
    const SegmentHash& own = theNet.hashedSegments;
    for (const auto& entry : own) {
        IdType e = entry.first;
        const IdType previous = sameTypeEdge(e, false);
        if (previous != noId && own.contains(previous)) continue;
        const IdType first = r.edges[e].tile1;
        for (IdType next = sameTypeEdge(e, true); next != noId && own.contains(next);
             next = sameTypeEdge(e, true))
            e = next;
        runs.emplace_back(first, r.edges[e].tile2);
    }
}

void RouteWriter::writeEnd(const Point& p) {
    out << '(' << columnCentre[p.x] << ',' << rowCentre[p.y];
    if (layered) out << ',' << uint32_t(p.z + 1u);
    out << ')';
}

void RouteWriter::writeNet(IdType netId) {
    const Net& theNet = r.nets[netId];
    if (!layered && theNet.points.size() == 1) {
        out << std::string_view(theNet.name) << ' ' << r.netIds[netId] << " 1\n";
        writeEnd(theNet.points[0]);
        out << '-';
        writeEnd(theNet.points[0]);
        out << "\n!\n";
        return;
    }
    if (!written(netId)) return;
    if (theNet.hashedSegments.empty()) noEdges(netId);
    cutRuns(theNet);
    out << std::string_view(theNet.name) << ' ' << r.netIds[netId] << ' ' << uint64_t(runs.size())
        << '\n';
    for (const auto& run : runs) {
        const Point a = gcellOf(run.first), b = gcellOf(run.second);
        if (layered && a.z == 0 && b.z == 0) reportLayerZero(netId, a, b);
        writeEnd(a);
        out << '-';
        writeEnd(b);
        out << '\n';
    }
    out << "!\n";
    out.endRecord();
}

// A planar run on the lowest layer, which in most designs holds no routing
// (a flattened run whose layers were not assigned): reported, then written
// as it is, so that the net stays in the file.
void RouteWriter::reportLayerZero(IdType netId, const Point& a, const Point& b) const {
    std::cerr << "net " << r.nets[netId].name << " (index " << netId
              << ") has a planar segment on layer 0: " << a.x << "," << a.y << "," << a.z << " --> "
              << b.x << "," << b.y << "," << b.z << std::endl;
}

void RouteWriter::noEdges(IdType netId) const {
    const Net& theNet = r.nets[netId];
    std::cerr << "net " << theNet.name << " (index " << netId << ") is routed but has "
              << theNet.hashedSegments.size() << " edges" << std::endl;
    std::cerr << "Points: " << std::endl;
    for (const Point& p : theNet.points) std::cerr << p.x << "," << p.y << "," << p.z << std::endl;
    TARVO_ASSERT(!theNet.hashedSegments.empty());
    std::abort();
}

}  // namespace

void Tarvo::writeRoutesAll(const std::string& filename) {
    std::cout << "number of nets: " << nets.size() << std::endl;
    OutputFile file(filename);
    if (!file.isOpen()) {
        std::cout << std::endl << "writeAllRoutes()" << std::endl << std::endl
                  << "Could not open `" << filename << "' for writing." << std::endl;
        return;
    }
    std::cout << std::endl << "Writing `" << filename << "' ..." << std::flush;
    {
        RouteWriter writer(*this, file);
        for (IdType i = 0; i < nets.size(); ++i) writer.writeNet(i);
    }
    if (!file.finish()) {
        std::cout << std::endl << "Could not write `" << filename << "'." << std::endl;
        return;
    }
    std::cout << " done" << std::endl;
}
