// The capacity adjustments of a .gr design: after the nets, their count and
// one line each, "x1 y1 l1 x2 y2 l2 capacity" (gcells, 1-based layers, the
// capacity in the die units of the layer capacities), or "x1 y1 x2 y2
// capacity" where one layer alone carries the edge's direction.

#include <algorithm>

#include "io/gr_reader.h"

namespace {

const size_t adjustmentBytes = 10;  // "0 0 0 1 0\n": the shortest line

}  // namespace

void GrReader::readAdjustments() {
    adjustedSum[0] = defaultTracks(r.horizCaps);
    adjustedSum[1] = defaultTracks(r.vertCaps);
    mostAdjusted[0].assign(r.numLayers, 0);
    mostAdjusted[1].assign(r.numLayers, 0);
    if (!lines.next()) return;  // a file may end after its nets
    const char* form = "the count of capacity adjustments";
    lines.requireFields(1, form);
    const uint64_t count = lines.number(0, form, 0xFFFFFFFFu);
    reserveRecords(r.capacityAdjustments, lines.reader().reserveBound(count, adjustmentBytes));
    for (uint64_t k = 0; k < count; ++k) {
        if (!lines.next())
            lines.fail("the file ends after " + std::to_string(k) + " of " + std::to_string(count) +
                       " capacity adjustments");
        readAdjustment();
    }
}

uint64_t GrReader::defaultTracks(const std::vector<CapType>& caps) const {
    uint64_t tracks = 0;
    for (IdType z = 0; z < r.numLayers; ++z)
        if (caps[z] != 0) tracks += caps[z] / pitch(z);
    return tracks;
}

// The layer of an adjustment that names none: the one layer with capacity
// in the edge's direction; noId when no layer has any.
IdType GrReader::onlyLayerOf(bool vertical) const {
    const std::vector<CapType>& caps = vertical ? r.vertCaps : r.horizCaps;
    IdType layer = noId, count = 0;
    for (IdType z = 0; z < r.numLayers; ++z)
        if (caps[z] != 0) layer = z, ++count;
    if (count > 1)
        lines.fail("the capacity adjustment names no layer, but " + std::to_string(count) + " layers have " +
                   (vertical ? "vertical" : "horizontal") + " capacity");
    return layer;
}

void GrReader::readAdjustment() {
    lines.requireFields(7, "a capacity adjustment `x1 y1 l1 x2 y2 l2 capacity'", 5);
    const bool layered = lines.size() == 7;
    const size_t second = layered ? 3 : 2;
    const uint64_t x1 = lines.number(0, "the gcell column", grMaxCoordType);
    const uint64_t y1 = lines.number(1, "the gcell row", grMaxCoordType);
    const uint64_t x2 = lines.number(second, "the gcell column", grMaxCoordType);
    const uint64_t y2 = lines.number(second + 1, "the gcell row", grMaxCoordType);
    const uint64_t l1 = layered ? lines.number(2, "the layer", grMaxCoordType) : 1;
    const uint64_t l2 = layered ? lines.number(5, "the layer", grMaxCoordType) : 1;
    const CapType capacity = CapType(lines.number(lines.size() - 1, "the capacity", grMaxTracks));
    for (const auto& [x, y] : {std::pair(x1, y1), std::pair(x2, y2)})
        if (x >= r.xTiles || y >= r.yTiles)
            lines.fail("gcell (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the grid of " +
                       std::to_string(r.xTiles) + " x " + std::to_string(r.yTiles) + " gcells");
    for (const uint64_t l : {l1, l2})
        if (l == 0 || l > r.numLayers)
            lines.fail("layer " + std::to_string(l) + " is not a layer (layers are 1 to " +
                       std::to_string(r.numLayers) + ")");
    const uint64_t dx = x1 > x2 ? x1 - x2 : x2 - x1, dy = y1 > y2 ? y1 - y2 : y2 - y1;
    if (l1 != l2 || dx + dy != 1)
        lines.fail("the capacity adjustment joins (" + std::to_string(x1) + ", " + std::to_string(y1) + ", " +
                   std::to_string(l1) + ") and (" + std::to_string(x2) + ", " + std::to_string(y2) + ", " +
                   std::to_string(l2) + "), which are not neighbouring gcells of one layer");
    const bool vertical = dx == 0;
    const IdType z = layered ? IdType(l1 - 1) : onlyLayerOf(vertical);
    const CapType layerCap = z == noId ? 0 : (vertical ? r.vertCaps : r.horizCaps)[z];
    if (layerCap == 0) {
        if (capacity == 0) return;  // nothing to take away
        lines.fail("layer " + (z == noId ? std::string("-") : std::to_string(z + 1)) + " has no " +
                   (vertical ? "vertical" : "horizontal") + " capacity, so its edges cannot be given some");
    }
    EdgeCapacityAdjustment a;
    a.x = uint16_t(std::min(x1, x2));
    a.y = uint16_t(std::min(y1, y2));
    a.z = uint16_t(z);
    a.vertical = vertical;
    a.capacity = capacity;
    r.capacityAdjustments.push_back(a);
    raiseTrackSum(vertical, z, capacity / pitch(z));
}

// An edge's tracks over its layers must fit a 16-bit capacity, also where
// adjustments raise some layers above their own capacity.
void GrReader::raiseTrackSum(bool vertical, IdType z, uint64_t tracks) {
    const uint64_t own = (vertical ? r.vertCaps : r.horizCaps)[z] / pitch(z);
    CapType& most = mostAdjusted[vertical][z];
    const uint64_t before = std::max<uint64_t>(own, most);
    if (tracks <= before) return;
    most = CapType(tracks);
    adjustedSum[vertical] += tracks - before;
    if (adjustedSum[vertical] > grMaxTracks)
        lines.fail(std::string("the adjustments raise the ") + (vertical ? "vertical" : "horizontal") +
                   " tracks of an edge over its layers to up to " + std::to_string(adjustedSum[vertical]) +
                   ", more than " + std::to_string(grMaxTracks));
}

