// Net points: pin positions, the grid points of a net, the per-gcell point
// counts and half-perimeter wirelength.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include "Tarvo.h"
#include "core/fatal_error.h"
#include "nets/pin_position.h"

namespace {

// Clamps a rounded die coordinate into [start, start + span - 1]; anything
// below the start, negative values included, lands on the start.
LenType clampToGrid(double v, LenType start, uint64_t span) {
    const uint64_t last64 = span == 0 ? start : start + span - 1;
    const LenType last =
        static_cast<LenType>(std::min<uint64_t>(last64, std::numeric_limits<LenType>::max()));
    if (!(v > start)) return start;
    if (v >= last) return last;
    return static_cast<LenType>(v);
}

}  // namespace

void Tarvo::indexPins() {
    if (pinStart.empty()) pinStart.push_back(0);
    const IdType indexed = IdType(pinStart.size() - 1);
    if (indexed == nets.size()) return;
    indexNodeNames();  // current already, unless nodes were added without a reader
    size_t pins = pinNodes.size();
    for (IdType netId = indexed; netId < nets.size(); ++netId) pins += nets[netId].pins.size();
    pinNodes.reserve(pins);
    pinStart.reserve(nets.size() + 1);
    for (IdType netId = indexed; netId < nets.size(); ++netId) {
        for (const Pin& pin : nets[netId].pins) {
            const IdType node = findNode(pin.nodeName);
            TARVO_ASSERT(node != noId);
            pinNodes.push_back(node);
        }
        pinStart.push_back(IdType(pinNodes.size()));
    }
    pinGCells.resize(pinNodes.size(), Point(0, 0, noLayer));
}

IdType Tarvo::pinNode(IdType netId, IdType pinId) const {
    if (netId + 1 < pinStart.size()) return pinNodes[pinStart[netId] + pinId];
    const auto it = nodeNameToIdx.find(nets[netId].pins[pinId].nodeName);
    TARVO_ASSERT(it != nodeNameToIdx.end());
    return it->second;
}

Tarvo::PinLoc Tarvo::getPinLoc(IdType netId, IdType pinId) const {
    const Pin& pin = nets[netId].pins[pinId];
    const Node& node = nodes[pinNode(netId, pinId)];
    const DiePoint at = pinPosition(node.shapes[0], pin);
    PinLoc loc;
    loc.x = clampToGrid(at.x, minX, static_cast<uint64_t>(xTiles) * tileWidth);
    loc.y = clampToGrid(at.y, minY, static_cast<uint64_t>(yTiles) * tileHeight);
    loc.z = node.pinLayer;
    return loc;
}

Point Tarvo::pinLocToPoint(IdType netId, IdType pinId) const {
    const PinLoc loc = getPinLoc(netId, pinId);
    return Point(absValToX(loc.x), absValToY(loc.y), static_cast<CoordType>(loc.z));
}

TileGrid& Tarvo::pointCountTiles() {
    return params.threeD && tiles.empty() ? fulltiles : tiles;
}

unsigned Tarvo::buildNet(IdType netId) {
    indexPins();
    Net& theNet = nets[netId];
    // Building twice without clearing would count every pin twice.
    TARVO_ASSERT(theNet.points.size() == 0 && theNet.subnets.size() == 0);
    theNet.points.reserve(theNet.pins.size());
    for (IdType pinId = 0; pinId < theNet.pins.size(); ++pinId) {
        const Point p = pinLocToPoint(netId, pinId);
        theNet.points.push_back(p);
        TARVO_ASSERT(p.z < realtiles.size());
        ++realtiles[p.z][p.y][p.x].numPoints;
        pinGCells[pinStart[netId] + pinId] = p;
    }
    std::sort(theNet.points.begin(), theNet.points.end());
    theNet.points.erase(std::unique(theNet.points.begin(), theNet.points.end()),
                        theNet.points.end());
    if (theNet.points.size() < 2) return 0;
    // Subnet ends are 16-bit point indices: an input error, not an assertion.
    if (theNet.points.size() > (size_t(1) << subIdBits))
        tarvo::fatalError("Error: net `" + theNet.name + "' has pins in " +
                          std::to_string(theNet.points.size()) + " gcells; a net can reach at most " +
                          std::to_string(size_t(1) << subIdBits) + " gcells (" +
                          std::to_string((size_t(1) << subIdBits) - 1) + " subnets)");

    TileGrid& grid = pointCountTiles();
    for (const Point& p : theNet.points) ++grid[params.threeD ? p.z : 0][p.y][p.x].numPoints;

    if (params.initialSteiner && theNet.points.size() > 2) buildSubNetsSteiner(netId);
    return buildSubNetsMST(netId);
}

void Tarvo::clearNet(IdType netId) {
    TARVO_ASSERT(netId < nets.size());
    Net& theNet = nets[netId];
    if (!theNet.subnets.empty()) {
        TARVO_ASSERT(routableNets > 0);
        --routableNets;
        for (IdType i = 0; i < theNet.subnets.size(); ++i) ripUpSubNet(SubNetIdType(netId, i));
        TARVO_ASSERT(theNet.gCells.size() == 0);
        TARVO_ASSERT(theNet.hashedSegments.size() == 0);
    }

    if (theNet.points.size() >= 2) {
        // Named like the member: during initialization in three dimensions the
        // counts still live in the full grid.
        TileGrid& tiles = pointCountTiles();
        for (size_t i = 0; i < theNet.points.size(); ++i) {
            if (params.threeD) {
                TARVO_ASSERT(tiles[theNet.points[i].z][theNet.points[i].y][theNet.points[i].x].numPoints > 0);
                --tiles[theNet.points[i].z][theNet.points[i].y][theNet.points[i].x].numPoints;
            } else {
                TARVO_ASSERT(tiles[0][theNet.points[i].y][theNet.points[i].x].numPoints > 0);
                --tiles[0][theNet.points[i].y][theNet.points[i].x].numPoints;
            }
        }
    }

    // The pins may have moved since the net was built; take the counts off
    // where building put them.
    if (netId + 1 < pinStart.size()) {
        for (IdType k = pinStart[netId]; k < pinStart[netId + 1]; ++k) {
            const Point p = pinGCells[k];
            if (p.z == noLayer) continue;
            TARVO_ASSERT(p.z < realtiles.size());
            TARVO_ASSERT(realtiles[p.z][p.y][p.x].numPoints > 0);
            --realtiles[p.z][p.y][p.x].numPoints;
            pinGCells[k].z = noLayer;
        }
    }

    theNet.points.clear();
    theNet.subnets.clear();
    theNet.steinerTree.clear();
}

uint64_t Tarvo::calcHPWLNet(unsigned netId) const {
    const Net& theNet = nets[netId];
    if (theNet.pins.empty()) return 0;
    PinLoc low = getPinLoc(netId, 0), high = low;
    for (IdType pinId = 1; pinId < theNet.pins.size(); ++pinId) {
        const PinLoc loc = getPinLoc(netId, pinId);
        low.x = std::min(low.x, loc.x);
        low.y = std::min(low.y, loc.y);
        high.x = std::max(high.x, loc.x);
        high.y = std::max(high.y, loc.y);
    }
    return static_cast<uint64_t>(high.x - low.x) + (high.y - low.y);
}

uint64_t Tarvo::calcHPWL() const {
    uint64_t total = 0;
    for (IdType netId = 0; netId < nets.size(); ++netId) {
        prefetchPinNodes(netId);
        total += calcHPWLNet(netId);
    }
    return total;
}

// The nodes of a net's pins lie anywhere in memory. Walks over all nets ask
// for them ahead: the node records some nets ahead, and once those have
// arrived, the outlines they point to.
void Tarvo::prefetchPinNodes(IdType netId) const {
    const IdType recordsAhead = netId + 16, outlinesAhead = netId + 8;
    if (recordsAhead + 1 < pinStart.size())
        for (IdType k = pinStart[recordsAhead]; k < pinStart[recordsAhead + 1]; ++k) {
            __builtin_prefetch(&nodes[pinNodes[k]].shapes);
            __builtin_prefetch(&nodes[pinNodes[k]].pinLayer);
        }
    if (outlinesAhead + 1 < pinStart.size())
        for (IdType k = pinStart[outlinesAhead]; k < pinStart[outlinesAhead + 1]; ++k)
            __builtin_prefetch(nodes[pinNodes[k]].shapes.data());
}
