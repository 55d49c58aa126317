// The .aux file: lists the benchmark's files, each read by the reader of its
// kind; then the placement solution; then the checks that need several files.

#include <iostream>
#include <sstream>

#include "Tarvo.h"
#include "io/bookshelf_reader.h"

namespace {

typedef void (Tarvo::*Reader)(const std::string&);

struct FileKind {
    const char* substring;
    Reader reader;  // null: listed but never opened
    bool needsNodes;
};

// Tried in this order; the first substring a name contains decides.
const FileKind fileKinds[] = {
    {".nodes", &Tarvo::parseInputNodes, false}, {".nets", &Tarvo::parseInputNets, false},
    {".wts", nullptr, false},                   {".pl", &Tarvo::parseInputPL, true},
    {".scl", &Tarvo::parseInputSCL, false},     {".shapes", &Tarvo::parseInputShapes, true},
    {".route", &Tarvo::parseInputRoute, true},
};

const FileKind* kindOf(const std::string& name) {
    for (const FileKind& kind : fileKinds)
        if (name.find(kind.substring) != std::string::npos) return &kind;
    return nullptr;
}

}  // namespace

void Tarvo::parseInput(const std::string& auxFilename) {
    std::string netsFile, routeFile;
    bool nodesRead = false;
    {
        BookshelfReader in(auxFilename);
        const size_t slash = auxFilename.rfind('/');
        const std::string prefix = slash == std::string::npos ? "" : auxFilename.substr(0, slash + 1);
        in.expect(in.nextToken(), "RowBasedPlacement");
        in.nextToken();

        for (std::string_view token = in.nextToken(); !token.empty(); token = in.nextToken()) {
            const std::string name(token);
            const unsigned line = in.tokenLine();
            const FileKind* kind = kindOf(name);
            if (!kind) {
                std::cout << "unknown file type " << name << std::endl;
                in.failAtLine(line, "cannot tell what " + quoted(name) + " holds from its name");
            }
            if (!kind->reader) continue;
            if (kind->needsNodes && !nodesRead)
                in.failAtLine(line, quoted(name) + " is listed before the nodes file");
            const std::string path = prefix + name;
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
    std::vector<NodeNameSlot>().swap(nodeNameSlots);  // only needed while reading
    indexedNodes = 0;
    releaseHeapReserve();
}

// Each pin's slot is fetched a few pins ahead of its look-up, so that the
// cache misses of the look-ups overlap instead of following one another.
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
    for (const Net& net : nets) {
        for (const Pin& pin : net.pins) {
            fetchAhead();
            if (findNode(pin.nodeName) == noId)
                inputError(netsFile, "net " + quoted(net.name) + " has a pin on " + quoted(pin.nodeName) +
                                         ", which is not a node of the nodes file");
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
