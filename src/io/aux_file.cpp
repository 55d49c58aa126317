// The .aux file: lists the benchmark's files, each read by the reader of its
// kind; then the placement solution; then the checks that need several files.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "Tarvo.h"
#include "grid/grid_memory.h"
#include "io/bookshelf_reader.h"
#include "io/gr_file.h"
#include "io/placement_check.h"

namespace {

typedef void (Tarvo::*Reader)(const std::string&);

struct FileKind {
    const char* substring;
    const char* what;  // for messages
    Reader reader;     // null: listed but never opened
    bool needsNodes;
};

// Tried in this order; the first substring a name contains decides.
const FileKind fileKinds[] = {
    {".nodes", "nodes", &Tarvo::parseInputNodes, false},
    {".nets", "nets", &Tarvo::parseInputNets, false},
    {".wts", "weights", nullptr, false},
    {".pl", "placement", &Tarvo::parseInputPL, true},
    {".scl", "rows", &Tarvo::parseInputSCL, false},
    {".shapes", "shapes", &Tarvo::parseInputShapes, true},
    {".route", "routing-resources", &Tarvo::parseInputRoute, true},
};
const size_t numFileKinds = sizeof(fileKinds) / sizeof(fileKinds[0]);

const FileKind* kindOf(const std::string& name) {
    for (const FileKind& kind : fileKinds)
        if (name.find(kind.substring) != std::string::npos) return &kind;
    return nullptr;
}

// A design has one file of each kind: a second nets file would route every
// net twice, a second nodes or routing-resources file would replace or
// double what the first defined.
void rejectSecondOfKind(const BookshelfReader& aux, const FileKind& kind, const std::string& name,
                        std::string& listed) {
    if (listed.empty()) {
        listed = name;
        return;
    }
    const std::string what = name == listed ? quoted(name) + " is listed twice"
                                            : quoted(name) + " is a second " + kind.what +
                                                  " file after " + quoted(listed);
    aux.failAtLine(aux.tokenLine(), what + ": a design has one " + kind.what + " file");
}

// The extent of the placed design in die units: its rows and the rectangles
// of its nodes at their final positions. Empty (lo above hi) when it has none.
struct DieBox {
    double loX = std::numeric_limits<double>::infinity(), loY = loX;
    double hiX = -loX, hiY = -loX;
    void add(double x0, double y0, double x1, double y1) {
        loX = std::min(loX, x0);
        loY = std::min(loY, y0);
        hiX = std::max(hiX, x1);
        hiY = std::max(hiY, y1);
    }
    bool empty() const { return loX > hiX; }
};

DieBox dieOf(const Tarvo& router) {
    DieBox die;
    for (const Row& row : router.rows)
        die.add(row.subRowOrigin, row.coordinate,
                row.subRowOrigin + double(row.numSites) * row.siteSpacing,
                double(row.coordinate) + row.height);
    for (const Node& node : router.nodes)
        for (const Shape& shape : node.shapes)
            die.add(shape.lowerLeftX, shape.lowerLeftY, shape.lowerLeftX + shape.width,
                    shape.lowerLeftY + shape.height);
    return die;
}

// How many of `count' gcells of `size' units from `origin' on overlap
// [lo, hi]; a die of no extent counts the gcell it lies in.
uint64_t gcellsMeeting(double lo, double hi, LenType origin, LenType size, IdType count) {
    if (hi < origin || lo >= origin + double(size) * count) return 0;
    const double first = std::max(0.0, std::floor((lo - origin) / size));
    const double last = std::max(first, std::ceil((hi - origin) / size) - 1.0);
    return uint64_t(std::min(double(count) - 1.0, last) - first) + 1;
}

// The number of the first line of `file' after `skipped' lines that starts
// with the word `keyword' (0 when none). Only an error message needs it.
unsigned lineStarting(const std::string& file, const std::string& keyword, unsigned skipped = 0) {
    std::ifstream in(file);
    std::string text;
    for (unsigned line = 1; std::getline(in, text); ++line) {
        if (line <= skipped) continue;
        std::istringstream words(text);
        std::string first;
        if (words >> first && first == keyword) return line;
    }
    return 0;
}

// A grid larger than the placed design is legal (blockage studies lay a
// design's few objects on a larger grid), but a grid mostly beyond the rows
// and nodes is often a mistake in the routing-resources file: one line says so.
void warnIfGridBeyondDie(const Tarvo& router) {
    const DieBox die = dieOf(router);
    if (die.empty()) return;
    const uint64_t inside =
        gcellsMeeting(die.loX, die.hiX, router.minX, router.tileWidth, router.xTiles) *
        gcellsMeeting(die.loY, die.hiY, router.minY, router.tileHeight, router.yTiles);
    const uint64_t total = uint64_t(router.xTiles) * router.yTiles;
    if (2 * inside >= total) return;
    std::cout << "Warning: the grid of " << router.xTiles << " x " << router.yTiles << " gcells of "
              << router.tileWidth << " x " << router.tileHeight
              << " units lies mostly outside the die, (" << die.loX << ", " << die.loY << ") to ("
              << die.hiX << ", " << die.hiY << ") by its rows and nodes: only " << inside
              << " of its " << total << " gcells meet the die" << std::endl;
}

// A grid whose records need more memory than the machine has is refused
// before any of them is allocated, naming its line.
void checkGridMemory(const Tarvo& router, const std::string& routeFile) {
    const uint64_t needed = gridMemoryBytes(router), machine = physicalMemoryBytes();
    if (needed <= machine) return;
    std::ostringstream what;
    what << "the grid of " << router.xTiles << " x " << router.yTiles << " gcells on "
         << router.numLayers << (router.numLayers == 1 ? " layer" : " layers") << " needs at least "
         << gibibytes(needed) << " of memory, more than the " << gibibytes(machine)
         << " this machine has";
    inputErrorAtLine(routeFile, lineStarting(routeFile, "Grid"), what.str());
}

}  // namespace

std::vector<std::string> Tarvo::parseInput(const std::string& auxFilename) {
    if (isGrFile(auxFilename)) {  // one file, which lists no others
        readGrDesign(*this, auxFilename);
        return {};
    }
    std::vector<std::string> listed;
    std::string netsFile, routeFile;
    bool nodesRead = false;
    {
        BookshelfReader in(auxFilename);
        const size_t slash = auxFilename.rfind('/');
        const std::string prefix = slash == std::string::npos ? "" : auxFilename.substr(0, slash + 1);
        const std::string_view first = in.nextToken();
        if (first == "grid") in.fail("this looks like a .gr design, which is read from a file, not a pipe");
        in.expect(first, "RowBasedPlacement");
        in.nextToken();

        std::string listedOfKind[numFileKinds];  // the name listed for each kind
        for (std::string_view token = in.nextToken(); !token.empty(); token = in.nextToken()) {
            const std::string name(token);
            const unsigned line = in.tokenLine();
            const FileKind* kind = kindOf(name);
            if (!kind) {
                std::cout << "unknown file type " << name << std::endl;
                in.failAtLine(line, "cannot tell what " + quoted(name) + " holds from its name");
            }
            rejectSecondOfKind(in, *kind, name, listedOfKind[kind - fileKinds]);
            const std::string path = prefix + name;
            listed.push_back(path);
            if (!kind->reader) continue;
            if (kind->needsNodes && !nodesRead)
                in.failAtLine(line, quoted(name) + " is listed before the nodes file");
            (this->*kind->reader)(path);
            if (kind->reader == &Tarvo::parseInputNodes) nodesRead = true;
            if (kind->reader == &Tarvo::parseInputNets) netsFile = path;
            if (kind->reader == &Tarvo::parseInputRoute) routeFile = path;
        }
    }
    std::cout << "Finished parsing `" << auxFilename << std::endl;
    std::cout << "Reading placement solution file..." << std::endl;
    parseInputPLSol(params.PLSolFile);

    if (routeFile.empty()) inputError(auxFilename, "no routing-resources file (.route) is listed");
    if (!netsFile.empty()) checkPinNodes(netsFile);
    checkBlockageShapes(routeFile);
    checkGridMemory(*this, routeFile);
    warnIfGridBeyondDie(*this);
    return listed;
}

// Every pin is on a node, and a movable node stands with its pins on the
// routing grid; the solution file's line of an off-grid node is named.
// Each pin's slot is fetched a few pins ahead of its look-up, and each
// pin's node record and outline ahead of the grid check, so that the cache
// misses overlap instead of following one another.
void Tarvo::checkPinNodes(const std::string& netsFile) const {
    const size_t ahead = 8;
    size_t aheadNet = 0, aheadPin = 0;  // the pin whose slot is fetched next
    auto fetchAhead = [&] {
        while (aheadNet < nets.size() && aheadPin == nets[aheadNet].pins.size()) {
            ++aheadNet;
            aheadPin = 0;
        }
        if (aheadNet < nets.size()) prefetchNodeSlot(nets[aheadNet].pins[aheadPin++].nodeName);
    };
    for (size_t k = 0; k < ahead; ++k) fetchAhead();
    std::vector<IdType> pinNodeIds;  // of every pin, in net and pin order
    size_t pins = 0;
    for (const Net& net : nets) pins += net.pins.size();
    pinNodeIds.reserve(pins);
    for (const Net& net : nets) {
        for (const Pin& pin : net.pins) {
            fetchAhead();
            pinNodeIds.push_back(findNode(pin.nodeName));
            if (pinNodeIds.back() == noId)
                inputError(netsFile, "net " + quoted(net.name) + " has a pin on " + quoted(pin.nodeName) +
                                         ", which is not a node of the nodes file");
        }
    }
    size_t k = 0;
    for (const Net& net : nets) {
        for (const Pin& pin : net.pins) {
            if (k + 2 * ahead < pins) __builtin_prefetch(&nodes[pinNodeIds[k + 2 * ahead]]);
            if (k + ahead < pins) __builtin_prefetch(nodes[pinNodeIds[k + ahead]].shapes.data());
            const Node& node = nodes[pinNodeIds[k++]];
            if (node.type != MOVEABLE) continue;
            const DiePoint at = pinPosition(node.shapes[0], pin);
            if (!onRoutingGrid(*this, at))
                inputErrorAtLine(params.PLSolFile, lineStarting(params.PLSolFile, node.name, 1),
                                 offGridPinFault(*this, node, node.shapes[0], at));
        }
    }
}

// The blockage marking converts shape corners to gcells from the grid origin
// on, so a blocking shape must not start below it.
void Tarvo::checkBlockageShapes(const std::string& routeFile) const {
    for (const Node& node : nodes) {
        if (node.blockedLayers.empty()) continue;
        const size_t first = node.shapes.size() > 1 ? 1 : 0;  // pieces, or the outline
        for (size_t s = first; s < node.shapes.size(); ++s) {
            const Shape& shape = node.shapes[s];
            if (shape.lowerLeftX >= minX && shape.lowerLeftY >= minY) continue;
            std::ostringstream what;
            what << "blockage node " << quoted(node.name) << " has a shape starting at ("
                 << shape.lowerLeftX << ", " << shape.lowerLeftY << "), below the grid origin ("
                 << minX << ", " << minY << ")";
            inputError(routeFile, what.str());
        }
    }
}

