// Reader of .gr global-routing designs. The file holds, line by line: the
// grid ("grid X Y L"), five per-layer lines (vertical and horizontal
// capacity, minimum width, minimum spacing, via spacing), the origin and
// gcell size, "num net N", then per net "name id pinCount [minWidth]" and
// one "x y [layer]" line per pin, then the count of capacity adjustments and
// one "x1 y1 [l1] x2 y2 [l2] capacity" line each. Pins are die positions,
// taken to the gcell they lie in; adjustments name gcells and 1-based layers.

#include "io/gr_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Tarvo.h"
#include "grid/grid_memory.h"
#include "io/gr_reader.h"
#include "io/sorted_name_map.h"
#include "io/shared_input_checks.h"

namespace {

// The shortest texts of a net ("a 0 0") and a pin ("0 0") with their line
// ends, which bound what a file can hold.
const size_t netBytes = 6, pinBytes = 4;

// The name of the node that carries the pins of 0-based layer z.
std::string layerNodeName(IdType z) { return "metal" + std::to_string(z + 1); }

}  // namespace

void GrReader::read() {
    readGrid();
    readGeometry();
    addLayerNodes();
    readNets();
    readAdjustments();
    if (lines.next()) lines.fail("unexpected text after the capacity adjustments");
}

void GrReader::readGrid() {
    lines.require("the grid line");
    gridLine = lines.line();
    lines.requireWords("grid", nullptr, "the grid line `grid X Y L'");
    lines.requireFields(4, "the grid line `grid X Y L'", 3);
    r.xTiles = IdType(lines.number(1, "the grid column count", grMaxCoordType));
    r.yTiles = IdType(lines.number(2, "the grid row count", grMaxCoordType));
    r.numLayers = lines.size() == 4 ? IdType(lines.number(3, "the layer count", grMaxCoordType)) : 1;
    if (r.xTiles == 0 || r.yTiles == 0 || r.numLayers == 0)
        lines.fail("the grid needs at least one column, one row and one layer");
    if (uint64_t(r.xTiles + 1) * (r.yTiles + 1) * r.numLayers * 3 >= noId)
        lines.fail("the grid is too large: its gcells and edges would not fit 32-bit ids");
    r.xyTiles = r.xTiles * r.yTiles;

    readPerLayer("vertical", "capacity", r.vertCaps, "a vertical capacity");
    readPerLayer("horizontal", "capacity", r.horizCaps, "a horizontal capacity");
    readPerLayer("minimum", "width", r.minWidths, "a minimum width");
    readPerLayer("minimum", "spacing", r.minSpacings, "a minimum spacing");
    checkTrackSum(r.vertCaps, "vertical");
    checkTrackSum(r.horizCaps, "horizontal");
    readPerLayer("via", "spacing", r.viaSpacings, "a via spacing");
}

void GrReader::readPerLayer(const char* first, const char* second, std::vector<CapType>& values,
                            const char* what) {
    const std::string form = std::string("`") + first + " " + second + "' and a value per layer";
    lines.require(form.c_str());
    lines.requireWords(first, second, form.c_str());
    lines.requireFields(r.numLayers + 2, form.c_str());
    values.assign(r.numLayers, 0);
    for (IdType z = 0; z < r.numLayers; ++z) values[z] = CapType(lines.number(z + 2, what, grMaxTracks));
}

// Tracks summed over the layers of one direction must fit a 16-bit capacity.
void GrReader::checkTrackSum(const std::vector<CapType>& caps, const char* direction) const {
    ::checkTrackSum(caps, r.minWidths, r.minSpacings, direction, grMaxTracks,
                    [&](const std::string& message) { lines.fail(message); });
}

void GrReader::readGeometry() {
    const char* form = "the origin and gcell size `llx lly tileWidth tileHeight'";
    lines.require(form);
    lines.requireFields(4, form);
    r.minX = LenType(lines.number(0, "the grid origin x", grMaxDie));
    r.minY = LenType(lines.number(1, "the grid origin y", grMaxDie));
    r.tileWidth = LenType(lines.number(2, "the tile width", grMaxCoordType));
    r.tileHeight = LenType(lines.number(3, "the tile height", grMaxCoordType));
    if (r.tileWidth == 0 || r.tileHeight == 0) lines.fail("the tile size must be at least 1 die unit");
    if (r.minX + uint64_t(r.xTiles) * r.tileWidth > grMaxDie ||
        r.minY + uint64_t(r.yTiles) * r.tileHeight > grMaxDie)
        lines.fail("the grid extends beyond 32-bit die coordinates");
    r.blockPorosity = 0;
    const uint64_t needed = gridMemoryBytes(r), machine = physicalMemoryBytes();
    if (needed > machine)
        lines.failAt(gridLine, "the grid of " + std::to_string(r.xTiles) + " x " + std::to_string(r.yTiles) +
                                   " gcells on " + std::to_string(r.numLayers) + " layers needs at least " +
                                   gibibytes(needed) + " of memory, more than the " + gibibytes(machine) +
                                   " this machine has");
}

// One fixed node per layer, of no extent at the die's zero, so that a pin's
// offset from its centre is the pin's die position.
void GrReader::addLayerNodes() {
    for (IdType z = 0; z < r.numLayers; ++z) {
        Node node;
        node.name = layerNodeName(z);
        node.type = TERMINAL;
        node.shapes.push_back(Shape());
        node.pinLayer = z;
        layerNames.push_back(node.name);
        r.nodes.push_back(std::move(node));
    }
    r.buildNodeNameMap();
    r.indexNodeNames();
}

void GrReader::readNets() {
    const char* form = "the net count `num net N'";
    lines.require(form);
    lines.requireWords("num", "net", form);
    lines.requireFields(3, form);
    const uint64_t numNets = lines.number(2, "the net count", 0xFFFFFFFEu);
    const size_t room = lines.reader().reserveBound(numNets, netBytes);
    reserveRecords(r.nets, room);
    reserveRecords(r.numSegments, room);
    reserveRecords(r.numVias, room);
    reserveRecords(r.netNames, room);
    reserveRecords(r.netIds, room);
    netLines.reserve(room);
    const char* netForm = "a net `name id pinCount [minWidth]'";
    for (uint64_t i = 0; i < numNets; ++i) {
        if (!lines.next())
            lines.fail("the file ends after " + std::to_string(i) + " of " + std::to_string(numNets) + " nets");
        lines.requireFields(4, netForm, 3);
        Net net;
        net.name.assign(lines[0].data(), lines[0].size());
        const uint32_t id = uint32_t(lines.number(1, "the net id", 0xFFFFFFFFu));
        const uint32_t degree = uint32_t(lines.number(2, "the pin count", 0xFFFFFFFFu));
        if (lines.size() == 4) lines.number(3, "the minimum width", 0xFFFFFFFFu);
        netLines.push_back(lines.line());
        net.pins.reserve(lines.reader().reserveBound(degree, pinBytes));
        for (uint32_t p = 0; p < degree; ++p) {
            if (!lines.next())
                lines.fail("the file ends after " + std::to_string(p) + " of the " + std::to_string(degree) +
                           " pins of net " + quoted(net.name));
            readPin(net);
        }
        r.netNames.push_back(net.name);
        r.nets.push_back(std::move(net));
        r.numSegments.push_back(0);
        r.numVias.push_back(0);
        r.netIds.push_back(id);
        maxDegree = std::max(maxDegree, degree);
        pins += degree;
    }
    fillNameMap(r.netNameToIdx, 0, IdType(r.nets.size()),
                [this](IdType i) -> const std::string& { return r.netNames[i]; }, false);
    rejectRepeatedNets();
}

// A pin at die position (x, y) on a layer counted from 1 (layer 1 when the
// line gives none), inside the grid.
void GrReader::readPin(Net& net) {
    lines.requireFields(3, "a pin `x y layer'", 2);
    const uint64_t x = lines.number(0, "the pin's x", grMaxDie);
    const uint64_t y = lines.number(1, "the pin's y", grMaxDie);
    const uint64_t layer = lines.size() == 3 ? lines.number(2, "the pin's layer", grMaxDie) : 1;
    if (layer == 0 || layer > r.numLayers)
        lines.fail("the pin's layer " + std::to_string(layer) + " is not a layer (layers are 1 to " +
                   std::to_string(r.numLayers) + ")");
    const uint64_t endX = r.minX + uint64_t(r.xTiles) * r.tileWidth;
    const uint64_t endY = r.minY + uint64_t(r.yTiles) * r.tileHeight;
    if (x < r.minX || x >= endX || y < r.minY || y >= endY)
        lines.fail("the pin at (" + std::to_string(x) + ", " + std::to_string(y) + ") of net " +
                   quoted(net.name) + " lies outside the grid, (" + std::to_string(r.minX) + ", " +
                   std::to_string(r.minY) + ") to (" + std::to_string(endX) + ", " + std::to_string(endY) +
                   ")");
    net.pins.emplace_back();
    Pin& pin = net.pins.back();
    pin.nodeName = layerNames[layer - 1];
    pin.offsetX = double(x);
    pin.offsetY = double(y);
}

// Two nets of one name or one id could not be told apart in a route file.
void GrReader::rejectRepeatedNets() const {
    for (IdType i = 0; i < r.nets.size(); ++i) {
        const IdType first = r.netNameToIdx.at(r.nets[i].name);
        if (first != i)
            lines.failAt(netLines[i], "net " + quoted(r.nets[i].name) + " is already defined on line " +
                                          std::to_string(netLines[first]));
    }
    std::vector<std::pair<uint32_t, IdType>> ids;
    reserveRecords(ids, r.nets.size());
    for (IdType i = 0; i < r.nets.size(); ++i) ids.emplace_back(r.netIds[i], i);
    std::sort(ids.begin(), ids.end());
    for (size_t k = 1; k < ids.size(); ++k)
        if (ids[k].first == ids[k - 1].first)
            lines.failAt(netLines[ids[k].second], "net id " + std::to_string(ids[k].first) +
                                                      " is already the id of net " +
                                                      quoted(r.nets[ids[k - 1].second].name) + " on line " +
                                                      std::to_string(netLines[ids[k - 1].second]));
}

void GrReader::printSummary() const {
    std::cout << "Num Layers           : " << r.numLayers << std::endl;
    std::cout << "Grid                 : " << r.xTiles << " X " << r.yTiles << std::endl;
    std::cout << "Tile Size            : " << r.tileWidth << " X " << r.tileHeight << std::endl;
    std::cout << "Total Nets          : " << r.nets.size() << std::endl;
    std::cout << "Total Pins          : " << pins << std::endl;
    std::cout << "Maximum net degree  : " << maxDegree << std::endl;
    std::cout << "Capacity adjustments : " << r.capacityAdjustments.size() << std::endl;
}

// Only a regular file is looked into: a pipe's data is read once, by the
// reader of the design. The word must come within the file's first bytes.
bool isGrFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(&head[0], std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    std::istringstream lines(head);
    for (std::string text; std::getline(lines, text);) {
        std::istringstream words(text);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        return first == "grid";
    }
    return false;
}

std::string grPlacementOptionsProblem(const TarvoParams& params) {
    std::string given;
    if (!params.PLSolFile.empty()) given += " -plSol";
    if (params.readNewPL) given += " -UpdatePl";
    if (params.writeNewPL) given += " -WritePl";
    if (given.empty()) return "";
    return "Error: a .gr design has no placement, so these options cannot be used with it:" + given;
}

void readGrDesign(Tarvo& router, const std::string& path) {
    const std::string problem = grPlacementOptionsProblem(router.params);
    if (!problem.empty()) tarvo::fatalError(problem);
    GrReader reader(router, path);
    reader.read();
    reader.printSummary();
}

