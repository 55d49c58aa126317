// The route file check: the file read net by net (header, segments, "!"),
// every segment turned into gcells and walked edge by edge into a per-net
// union-find over gcell-layer tiles and per-edge usages, the pins of each net
// looked up in its union-find, and the figures recounted at the end.

#include "check/route_check.h"

#include <charconv>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "Tarvo.h"
#include "io/bookshelf_reader.h"

namespace {

// A segment end as written: die coordinates and a layer from 1 (0 in the
// form without layers).
struct End {
    uint64_t x = 0, y = 0, layer = 0;
};

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool readNumber(std::string_view s, size_t& pos, uint64_t& value) {
    const auto result = std::from_chars(s.data() + pos, s.data() + s.size(), value);
    if (result.ec != std::errc() || result.ptr == s.data() + pos) return false;
    pos = result.ptr - s.data();
    return true;
}

bool expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// "(x,y)" or "(x,y,l)" at `pos`; `values` gets 2 or 3.
bool readEnd(std::string_view s, size_t& pos, End& end, int& values) {
    if (!expect(s, pos, '(') || !readNumber(s, pos, end.x) || !expect(s, pos, ',') ||
        !readNumber(s, pos, end.y))
        return false;
    values = 2;
    if (expect(s, pos, ',')) {
        if (!readNumber(s, pos, end.layer)) return false;
        values = 3;
    }
    return expect(s, pos, ')');
}

class RouteFileCheck {
public:
    RouteFileCheck(const Tarvo& d, BookshelfReader& in) : d(d), in(in), seenAt(d.nets.size(), 0) {
        const size_t tileCount = size_t(d.xyTiles) * d.numLayers;
        parent.resize(tileCount);
        tileStamp.assign(tileCount, 0);
    }
    RouteCheckReport run();

private:
    bool fail(const std::string& what);
    bool nextLine();
    bool checkNet();
    bool readHeader(IdType& netId, uint64_t& count);
    bool checkSegment();
    bool toGcell(const End& end, Point& p);
    bool walk(const Point& a, const Point& b);
    bool planarEdge(const Point& from, bool alongX, IdType& edge) const;
    void addEdge(IdType edge, IdType tileA, IdType tileB, bool via);
    IdType find(IdType tile);
    IdType tileOf(const Point& p) const { return p.x + d.xTiles * (p.y + d.yTiles * IdType(p.z)); }
    std::string centre(const Point& p) const;
    bool pinsJoined();
    bool requiredNetsPresent();
    void countOverflow();
    CapType capacity(IdType edge) const;

    const Tarvo& d;
    BookshelfReader& in;
    RouteCheckReport report;
    std::string line;
    uint64_t lineNo = 0;
    IdType netId = noId;
    bool formKnown = false;
    std::vector<uint64_t> seenAt;  // per net: its header's line, 0 when not seen
    // Union-find over the tiles of the current net; a tile whose stamp is
    // not the net's is a set of its own.
    std::vector<IdType> parent;
    std::vector<uint32_t> tileStamp;
    uint32_t netStamp = 0;
    // Per edge (of the layered grid, or of the planar grid without layers):
    // the nets using it, and the last net counted on it.
    std::vector<uint32_t> usage, edgeStamp;
};

bool RouteFileCheck::fail(const std::string& what) {
    std::ostringstream text;
    text << "line " << lineNo;
    if (netId != noId) text << ", net " << d.nets[netId].name;
    text << ": " << what;
    report.fault = text.str();
    return false;
}

// The next line that is not blank, trimmed; false at the end of the file.
bool RouteFileCheck::nextLine() {
    while (!in.atEnd()) {
        ++lineNo;
        const std::string_view t = trimmed(in.restOfLine());
        if (t.empty()) continue;
        line.assign(t);
        return true;
    }
    return false;
}

bool RouteFileCheck::readHeader(IdType& id, uint64_t& count) {
    std::istringstream fields(line);
    std::string name, rest;
    uint64_t number = 0;
    if (!(fields >> name >> number >> count) || (fields >> rest))
        return fail("expected a net header `<name> <id> <segments>', got `" + line + "'");
    if (number >= d.nets.size() || d.nets[number].name != name)
        return fail("no net `" + name + "' has id " + std::to_string(number));
    id = IdType(number);
    return true;
}

bool RouteFileCheck::checkNet() {
    IdType id = noId;
    uint64_t count = 0;
    netId = noId;
    if (!readHeader(id, count)) return false;
    netId = id;
    if (seenAt[id] != 0)
        return fail("the net appears twice (first at line " + std::to_string(seenAt[id]) + ")");
    seenAt[id] = lineNo;
    ++report.netsWritten;
    ++netStamp;
    for (uint64_t k = 0; k < count; ++k) {
        if (!nextLine()) return fail("the file ends inside the net");
        if (!checkSegment()) return false;
    }
    if (!nextLine()) return fail("the file ends before the `!' that closes the net");
    if (line != "!") return fail("expected `!' after " + std::to_string(count) + " segments, got `" + line + "'");
    return pinsJoined();
}

bool RouteFileCheck::checkSegment() {
    End a, b;
    int valuesA = 0, valuesB = 0;
    size_t pos = 0;
    if (!readEnd(line, pos, a, valuesA) || !expect(line, pos, '-') || !readEnd(line, pos, b, valuesB) ||
        pos != line.size() || valuesA != valuesB)
        return fail("malformed segment `" + line + "'");
    if (!formKnown) {
        formKnown = true;
        report.layered = valuesA == 3;
        const size_t edges = report.layered ? d.edges.size()
                                            : size_t(d.xTiles - 1) * d.yTiles + size_t(d.xTiles) * (d.yTiles - 1);
        usage.assign(edges, 0);
        edgeStamp.assign(edges, 0);
    } else if (report.layered != (valuesA == 3)) {
        return fail(report.layered ? "segment without layers in a file with layers"
                                   : "segment with layers in a file without layers");
    }
    Point pa, pb;
    if (!toGcell(a, pa) || !toGcell(b, pb)) return false;
    const int differ = (pa.x != pb.x) + (pa.y != pb.y) + (pa.z != pb.z);
    if (differ > 1) return fail("diagonal segment `" + line + "'");
    return walk(pa, pb);
}

bool RouteFileCheck::toGcell(const End& end, Point& p) {
    const uint64_t x0 = uint64_t(d.minX) + d.tileWidth / 2, y0 = uint64_t(d.minY) + d.tileHeight / 2;
    if (end.x < x0 || (end.x - x0) % d.tileWidth != 0 || (end.x - x0) / d.tileWidth >= d.xTiles)
        return fail("x = " + std::to_string(end.x) + " is not the centre of a gcell column");
    if (end.y < y0 || (end.y - y0) % d.tileHeight != 0 || (end.y - y0) / d.tileHeight >= d.yTiles)
        return fail("y = " + std::to_string(end.y) + " is not the centre of a gcell row");
    if (report.layered && (end.layer < 1 || end.layer > d.numLayers))
        return fail("layer " + std::to_string(end.layer) + " is out of range (the design has layers 1 to " +
                    std::to_string(d.numLayers) + ")");
    p = Point(CoordType((end.x - x0) / d.tileWidth), CoordType((end.y - y0) / d.tileHeight),
              CoordType(report.layered ? end.layer - 1 : 0));
    return true;
}

// The edge from gcell `from` one step up in x (or y): an id of the layered
// grid, or of the planar grid (horizontal edges row by row, then vertical
// ones column by column) without layers; false when the layer has no edges
// in that direction.
bool RouteFileCheck::planarEdge(const Point& from, bool alongX, IdType& edge) const {
    if (!report.layered) {
        edge = alongX ? from.y * (d.xTiles - 1) + from.x
                      : (d.xTiles - 1) * d.yTiles + from.x * (d.yTiles - 1) + from.y;
        return true;
    }
    const Tile& t = d.tiles[from.z][from.y][from.x];
    edge = alongX ? t.incX : t.incY;
    return edge != noId;
}

// Every unit edge of a straight segment joins its two tiles in the net's
// union-find and counts once for the net.
bool RouteFileCheck::walk(const Point& a, const Point& b) {
    const Point low = std::min(a, b), high = std::max(a, b);
    Point p = low;
    while (p != high) {
        Point next = p;
        IdType edge;
        const bool via = p.z != high.z;
        if (via) {
            ++next.z;
            edge = d.tiles[p.z][p.y][p.x].incZ;
        } else {
            const bool alongX = p.x != high.x;
            (alongX ? next.x : next.y) += 1;
            if (!planarEdge(p, alongX, edge))
                return fail("layer " + std::to_string(p.z + 1) + " has no " +
                            (alongX ? "horizontal" : "vertical") + " edges, in `" + line + "'");
        }
        addEdge(edge, tileOf(p), tileOf(next), via);
        p = next;
    }
    return true;
}

IdType RouteFileCheck::find(IdType tile) {
    if (tileStamp[tile] != netStamp) {
        tileStamp[tile] = netStamp;
        parent[tile] = tile;
    }
    while (parent[tile] != tile) {
        parent[tile] = parent[parent[tile]];
        tile = parent[tile];
    }
    return tile;
}

void RouteFileCheck::addEdge(IdType edge, IdType tileA, IdType tileB, bool via) {
    const IdType rootA = find(tileA), rootB = find(tileB);
    if (rootA != rootB) parent[rootA] = rootB;
    if (edgeStamp[edge] == netStamp) return;
    edgeStamp[edge] = netStamp;
    ++usage[edge];
    ++(via ? report.vias : report.length);
}

std::string RouteFileCheck::centre(const Point& p) const {
    std::string text = "(" + std::to_string(d.xToAbsVal(p.x) + d.tileWidth / 2) + "," +
                       std::to_string(d.yToAbsVal(p.y) + d.tileHeight / 2);
    if (report.layered) text += "," + std::to_string(p.z + 1);
    return text + ")";
}

// All pins of the net on their layers (in one plane without layers) in one set.
bool RouteFileCheck::pinsJoined() {
    const std::vector<Point>& points = d.nets[netId].points;
    if (points.empty()) return true;
    const auto onGrid = [&](Point p) {
        if (!report.layered) p.z = 0;
        return p;
    };
    const IdType root = find(tileOf(onGrid(points[0])));
    for (const Point& p : points)
        if (find(tileOf(onGrid(p))) != root)
            return fail("the segments do not join the pin gcell " + centre(onGrid(p)) + " to " +
                        centre(onGrid(points[0])));
    return true;
}

bool RouteFileCheck::requiredNetsPresent() {
    netId = noId;
    for (IdType i = 0; i < d.nets.size(); ++i) {
        const std::vector<Point>& points = d.nets[i].points;
        if (points.empty() || (points.front().x == points.back().x && points.front().y == points.back().y))
            continue;
        ++report.netsRequired;
        if (seenAt[i] == 0 && report.fault.empty())
            fail("net " + d.nets[i].name + " (id " + std::to_string(i) + ") is missing");
    }
    return report.fault.empty();
}

// A planar edge without layers has the tracks of all layers together.
CapType RouteFileCheck::capacity(IdType edge) const {
    if (report.layered) return d.edgeCaps[edge];
    const IdType horizontal = (d.xTiles - 1) * d.yTiles;
    const bool alongX = edge < horizontal;
    const IdType x = alongX ? edge % (d.xTiles - 1) : (edge - horizontal) / (d.yTiles - 1);
    const IdType y = alongX ? edge / (d.xTiles - 1) : (edge - horizontal) % (d.yTiles - 1);
    uint32_t sum = 0;
    for (const auto& layer : d.tiles) {
        const IdType e = alongX ? layer[y][x].incX : layer[y][x].incY;
        if (e != noId) sum += d.edgeCaps[e];
    }
    return CapType(std::min<uint32_t>(sum, 0xFFFF));
}

void RouteFileCheck::countOverflow() {
    for (IdType e = 0; e < usage.size(); ++e) {
        const CapType cap = capacity(e);
        if (usage[e] <= cap) continue;
        const uint64_t over = usage[e] - cap;
        report.totalOverflow += over;
        report.maxOverflow = std::max(report.maxOverflow, over);
        ++report.overfullEdges;
    }
}

RouteCheckReport RouteFileCheck::run() {
    while (nextLine())
        if (!checkNet()) return report;
    if (!requiredNetsPresent()) return report;
    countOverflow();
    report.valid = true;
    return report;
}

}  // namespace

RouteCheckReport checkRouteFile(const Tarvo& design, BookshelfReader& routes) {
    TARVO_ASSERT(design.tiles.size() == design.numLayers);  // loaded in three dimensions
    return RouteFileCheck(design, routes).run();
}

void loadDesignForCheck(Tarvo& design, const std::string& auxFile) {
    std::ostringstream progress;
    std::streambuf* console = std::cout.rdbuf(progress.rdbuf());
    std::streambuf* diagnostics = std::cerr.rdbuf(progress.rdbuf());
    design.parseInput(auxFile);
    design.doInit();
    std::cout.rdbuf(console);
    std::cerr.rdbuf(diagnostics);
}
