// The route solution file: every routed net as straight wire and via
// segments between gcell centres, in die units, with layers numbered from 1
// (or without layers in the two-dimensional labyrinth form). A net's edges
// make maximal runs of one type, each edge starting where the previous one
// ends: a straight wire and a via stack each become one segment, written in
// the order of their first edge ids.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>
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
        for (IdType x = 0; x < r.xTiles; ++x)
            columnText.push_back(std::to_string(r.xToAbsVal(CoordType(x)) + r.tileWidth / 2));
        for (IdType y = 0; y < r.yTiles; ++y)
            rowText.push_back(std::to_string(r.yToAbsVal(CoordType(y)) + r.tileHeight / 2));
    }
    ~RouteWriter();
    RouteWriter(const RouteWriter&) = delete;
    RouteWriter& operator=(const RouteWriter&) = delete;
    void writeNet(IdType netId);

private:
    bool written(IdType netId) const;
    void cutRuns(const Net& theNet);
    void joinViaStacks();
    char* putEnd(char* at, const Point& p) const;
    void writeSegment(const Point& a, const Point& b);
    bool layerZeroHasTracks(const Point& a, const Point& b) const;
    void reportLayerZero(IdType netId, const Point& a, const Point& b);
    [[noreturn]] void noEdges(IdType netId) const;
    Point gcellOf(IdType tile) const {
        return Point(CoordType(tile % r.xTiles), CoordType(tile / r.xTiles % r.yTiles),
                     CoordType(tile / r.xyTiles));
    }

    const Tarvo& r;
    TextChunks out;
    const bool layered;
    // The gcell centres' coordinates as text; a 32-bit value has 10 digits
    // at most, a layer number as many.
    std::vector<std::string> columnText, rowText;
    static const size_t maxEndLength = 1 + 10 + 1 + 10 + 1 + 10 + 1;
    struct Run {
        IdType firstEdge, first, last;  // its first edge, its first and last tiles
    };
    struct Via {
        IdType gcell, layer, edge, tile1, tile2;
    };
    std::vector<Run> runs;
    std::vector<Via> vias;  // the net's via edges, to be joined into stacks
    static const uint64_t layerZeroShown = 10;
    uint64_t layerZeroRuns = 0;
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

// Planar runs follow the edge ids: the edges of a straight wire have
// consecutive ids. The vias of one stack do not (vias are numbered layer by
// layer), so they are sorted by gcell and layer first, then joined; all via
// ids follow the planar ones, and their runs are put in order of their first
// edge id after the planar runs.
void RouteWriter::cutRuns(const Net& theNet) {
    runs.clear();
    vias.clear();
    const auto begin = theNet.hashedSegments.begin(), end = theNet.hashedSegments.end();
    IdType last = noId;
    for (auto it = begin; it != end; ++it) {
        if (end - it > 8) __builtin_prefetch(&r.edges[(it + 8)->first]);
        const IdType e = it->first;
        const Edge& edge = r.edges[e];
        if (r.edgeTypes[e] == VIA) {
            vias.push_back({edge.tile1 % r.xyTiles, edge.tile1 / r.xyTiles, e, edge.tile1, edge.tile2});
            continue;
        }
        if (last != noId && r.edgeTypes[e] == r.edgeTypes[last] && edge.tile1 == runs.back().last)
            runs.back().last = edge.tile2;
        else
            runs.push_back({e, edge.tile1, edge.tile2});
        last = e;
    }
    joinViaStacks();
}

void RouteWriter::joinViaStacks() {
    if (vias.empty()) return;
    std::sort(vias.begin(), vias.end(), [](const Via& a, const Via& b) {
        return a.gcell != b.gcell ? a.gcell < b.gcell : a.layer < b.layer;
    });
    const size_t planarRuns = runs.size();
    for (size_t k = 0; k < vias.size(); ++k) {
        if (k > 0 && vias[k].tile1 == runs.back().last && runs.size() > planarRuns)
            runs.back().last = vias[k].tile2;
        else
            runs.push_back({vias[k].edge, vias[k].tile1, vias[k].tile2});
    }
    std::sort(runs.begin() + planarRuns, runs.end(),
              [](const Run& a, const Run& b) { return a.firstEdge < b.firstEdge; });
}

// "(x,y,layer)" (or "(x,y)") into `at`, from the texts of the gcell centres:
// the file holds tens of millions of these, and one append per line costs
// far less than one per piece.
char* RouteWriter::putEnd(char* at, const Point& p) const {
    *at++ = '(';
    const std::string& x = columnText[p.x];
    at = std::copy(x.begin(), x.end(), at);
    *at++ = ',';
    const std::string& y = rowText[p.y];
    at = std::copy(y.begin(), y.end(), at);
    if (layered) {
        *at++ = ',';
        at = std::to_chars(at, at + 12, uint32_t(p.z + 1u)).ptr;
    }
    *at++ = ')';
    return at;
}

void RouteWriter::writeSegment(const Point& a, const Point& b) {
    char line[2 * maxEndLength + 2];
    char* at = putEnd(line, a);
    *at++ = '-';
    at = putEnd(at, b);
    *at++ = '\n';
    out << std::string_view(line, size_t(at - line));
}

void RouteWriter::writeNet(IdType netId) {
    const Net& theNet = r.nets[netId];
    if (!layered && theNet.points.size() == 1) {
        out << std::string_view(theNet.name) << ' ' << r.netIds[netId] << " 1\n";
        writeSegment(theNet.points[0], theNet.points[0]);
        out << "!\n";
        return;
    }
    if (!written(netId)) return;
    if (theNet.hashedSegments.empty()) noEdges(netId);
    cutRuns(theNet);
    out << std::string_view(theNet.name) << ' ' << r.netIds[netId] << ' ' << uint64_t(runs.size())
        << '\n';
    for (const auto& run : runs) {
        const Point a = gcellOf(run.first), b = gcellOf(run.last);
        if (layered && a.z == 0 && b.z == 0 && !layerZeroHasTracks(a, b)) reportLayerZero(netId, a, b);
        writeSegment(a, b);
    }
    out << "!\n";
    out.endRecord();
}

// Whether the design's lowest layer has tracks in the run's direction; a
// run there is then an ordinary wire.
bool RouteWriter::layerZeroHasTracks(const Point& a, const Point& b) const {
    return a.y == b.y ? r.horizCaps[0] != 0 : r.vertCaps[0] != 0;
}

// A planar run on a lowest layer without tracks in its direction (a
// flattened route whose layers were not assigned) is reported, then written
// as it is, so that the net stays in the file. After the first few, such
// runs are only counted, and the count is reported at the end.
void RouteWriter::reportLayerZero(IdType netId, const Point& a, const Point& b) {
    if (++layerZeroRuns > layerZeroShown) return;
    std::cerr << "net " << r.nets[netId].name << " (index " << netId
              << ") has a planar segment on layer 0: " << a.x << "," << a.y << "," << a.z << " --> "
              << b.x << "," << b.y << "," << b.z << "\n";
}

RouteWriter::~RouteWriter() {
    if (layerZeroRuns > layerZeroShown)
        std::cerr << layerZeroRuns << " planar segments on layer 0 in all, the first "
                  << layerZeroShown << " shown" << "\n";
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
        std::cout << std::endl;
        file.reportFailure();
        return;
    }
    std::cout << " done" << std::endl;
}
