// Track capacities: the free length of every gcell boundary piece becomes the
// track count of the full-grid edge that crosses it, less an optional pin
// blockage; in the flattened modes the layers are summed into the routing grid.

#include <cmath>
#include <iostream>
#include <limits>

#include "Tarvo.h"

using std::numeric_limits;

namespace {

// Counters of the capacity report.
struct CapTally {
    unsigned countModified = 0, countHZero = 0, countVZero = 0, countMiddle = 0;
    uint64_t totalEdgeCap = 0;
};

// Tracks a layer offers across a boundary piece with `freeLen` of `fullLen`
// units free; a partly blocked piece scales the layer capacity by its free
// share before dividing by the track pitch. Blocked pieces are counted; only
// vertical ones count as intermediates.
CapType edgeTracks(CapType layerCap, unsigned pitch, LenType freeLen, LenType fullLen,
                   bool vertical, CapTally& tally) {
    unsigned& zeroCount = vertical ? tally.countVZero : tally.countHZero;
    if (freeLen == fullLen) return CapType(layerCap / pitch);
    ++tally.countModified;
    if (freeLen == 0) {
        ++zeroCount;
        return 0;
    }
    const unsigned scaled = unsigned(double(layerCap) * double(freeLen) / double(fullLen));
    const CapType tracks = CapType(scaled / pitch);
    if (vertical) ++tally.countMiddle;
    if (tracks == 0) ++zeroCount;
    return tracks;
}

// Edges whose capacity the design sets one by one: the set capacity takes the
// place of the layer's, less the same pin blockage.
void applyCapacityAdjustments(Tarvo& r, CapTally& tally) {
    for (const EdgeCapacityAdjustment& a : r.capacityAdjustments) {
        const Tile& tile = r.fulltiles[a.z][a.y][a.x];
        const IdType edgeId = a.vertical ? tile.incY : tile.incX;
        TARVO_ASSERT(edgeId != noId);  // the reader keeps to directions the layer has
        const unsigned pitch = unsigned(r.minWidths[a.z]) + r.minSpacings[a.z];
        CapType C = CapType(a.capacity / pitch);
        const IdType x2 = a.vertical ? a.x : a.x + 1, y2 = a.vertical ? a.y + 1 : a.y;
        if (C > 0) C = CapType(C - std::min(C, r.pinBlockage(a.z, a.x, a.y, x2, y2)));
        const CapType before = r.fulledgeCaps[edgeId];
        if (C == before) continue;
        ++tally.countModified;
        tally.totalEdgeCap = tally.totalEdgeCap - before + C;
        r.fulledgeCaps[edgeId] = C;
    }
}

}  // namespace

// Estimated tracks taken by the pins of two gcells, over all layers; only the
// second and third layers give tracks up to pins.
CapType Tarvo::pinBlockage(IdType z, IdType x1, IdType y1, IdType x2, IdType y2) const {
    if (!(params.pinBlockageFactor > 0) || (z != 1 && z != 2)) return 0;
    double blocked = 0.0;
    for (IdType m = 0; m < numLayers; ++m)
        blocked += std::ceil(params.pinBlockageFactor * realtiles[m][y1][x1].numPoints) +
                   std::ceil(params.pinBlockageFactor * realtiles[m][y2][x2].numPoints);
    return CapType(std::min(blocked, double(numeric_limits<CapType>::max())));
}

unsigned Tarvo::normalizeCaps() {
    CapTally tally;
    for (IdType z = 0; z < numLayers; ++z) {
        if (vertCaps[z] == 0) continue;
        const unsigned pitch = unsigned(minWidths[z]) + minSpacings[z];
        for (IdType k = 1; k < yTiles; ++k)
            for (IdType i = 0; i < xTiles; ++i) {
                const IdType realedgeId = realtiles[z][k][i].incX;
                const IdType routingedgeId = fulltiles[z][k - 1][i].incY;
                TARVO_ASSERT(realedgeId != numeric_limits<IdType>::max());
                TARVO_ASSERT(realedgeTypes[realedgeId] == HORIZ);
                TARVO_ASSERT(routingedgeId != numeric_limits<IdType>::max());
                TARVO_ASSERT(fulledgeTypes[routingedgeId] == VERT);
                CapType C = edgeTracks(vertCaps[z], pitch, realedgeCaps[realedgeId], tileWidth,
                                       true, tally);
                if (C > 0) C = CapType(C - std::min(C, pinBlockage(z, i, k, i, k - 1)));
                fulledgeCaps[routingedgeId] = C;
                tally.totalEdgeCap += C;
            }
    }
    for (IdType z = 0; z < numLayers; ++z) {
        if (horizCaps[z] == 0) continue;
        const unsigned pitch = unsigned(minWidths[z]) + minSpacings[z];
        for (IdType k = 0; k < yTiles; ++k)
            for (IdType i = 1; i < xTiles; ++i) {
                const IdType realedgeId = realtiles[z][k][i].incY;
                const IdType routingedgeId = fulltiles[z][k][i - 1].incX;
                TARVO_ASSERT(realedgeId != numeric_limits<IdType>::max());
                TARVO_ASSERT(realedgeTypes[realedgeId] == VERT);
                TARVO_ASSERT(routingedgeId != numeric_limits<IdType>::max());
                TARVO_ASSERT(fulledgeTypes[routingedgeId] == HORIZ);
                CapType C = edgeTracks(horizCaps[z], pitch, realedgeCaps[realedgeId], tileHeight,
                                       false, tally);
                if (C > 0) C = CapType(C - std::min(C, pinBlockage(z, i, k, i - 1, k)));
                fulledgeCaps[routingedgeId] = C;
                tally.totalEdgeCap += C;
            }
    }
    applyCapacityAdjustments(*this, tally);
    std::cout << "number of fulledges H = 0: " << tally.countHZero << std::endl;
    std::cout << "number of fulledges V = 0: " << tally.countVZero << std::endl;
    std::cout << "number of intermediates  : " << tally.countMiddle << std::endl;
    std::cout << "Total normalized edge capacity: " << tally.totalEdgeCap << std::endl;
    if (params.twoD || params.twoPointFiveD) sumCapsIntoRoutingGrid();
    return tally.countModified;
}

// Adds every planar full edge's tracks to the routing edge above its first
// tile, then unlinks routing edges left without any track.
void Tarvo::sumCapsIntoRoutingGrid() {
    const IdType vertLayer = params.twoPointFiveD ? 1 : 0;
    std::vector<uint32_t> sums(edgeCaps.begin(), edgeCaps.end());
    for (IdType i = 0; i < fulledges.size(); ++i) {
        if (fulledgeTypes[i] == VIA) continue;
        const Point p = tileIdToXYZ(fulledges[i].tile1);
        const Tile& tile = fulledgeTypes[i] == HORIZ ? tiles[0][p.y][p.x] : tiles[vertLayer][p.y][p.x];
        const IdType edgeId = fulledgeTypes[i] == HORIZ ? tile.incX : tile.incY;
        TARVO_ASSERT(edgeId != numeric_limits<IdType>::max());
        sums[edgeId] += fulledgeCaps[i];
    }
    for (IdType e = 0; e < edges.size(); ++e) {
        // The routing-resources reader refuses layer sums beyond 16 bits.
        TARVO_ASSERT(sums[e] <= numeric_limits<CapType>::max());
        edgeCaps[e] = CapType(sums[e]);
        if (edgeCaps[e] != 0 || edgeTypes[e] == VIA) continue;
        const Point p = tileIdToXYZ(edges[e].tile1);
        if (edgeTypes[e] == HORIZ)
            tiles[0][p.y][p.x].incX = noId;
        else
            tiles[vertLayer][p.y][p.x].incY = noId;
    }
}
