// The real grid: gcell corner points per layer and the gcell boundary pieces
// between them, with the free length of each piece in database units.

#include <iostream>

#include "Tarvo.h"
#include "grid/edge_layers.h"

namespace {

const LenType wordBits = 64;

// Bits [from, to) of one 64-bit word, 0 <= from < to <= 64.
uint64_t wordMask(LenType from, LenType to) {
    // Shifting a 64-bit value by 64 is undefined, so a range that ends at the word's end takes all
    // ones directly. For [3, 5), upTo is 11111 in binary and clearing the low three bits leaves
    // 11000.
    const uint64_t upTo = (to == wordBits) ? ~uint64_t(0) : ((uint64_t(1) << to) - 1);
    return upTo & ~((uint64_t(1) << from) - 1);
}

template <IdType Tile::*link>
void addRealEdgeLayer(Tarvo& r, EdgeLayer layer) {
    // The first id must be taken before the resize, because the new edges are numbered from the
    // old end of the vector.
    layer.first = IdType(r.realedges.size());
    r.realedges.resize(r.realedges.size() + size_t(layer.columns) * layer.rows);
    setEdgeEnds(r.realedges, layer);
    linkTiles<link>(r.realtiles, layer);
}

}  // namespace

void Tarvo::buildGridReal() {
    std::cout << "building real grid (not the routing grid)..." << std::endl;
    realtiles.resize(numLayers);
    for (auto& layer : realtiles) {
        layer.resize(yTiles + 1);
        for (auto& row : layer) row.resize(xTiles + 1);
    }
    // Corner points outnumber gcells by one along each axis: 3 x 2 gcells give 3 * 3 = 9
    // horizontal and 4 * 2 = 8 vertical pieces per layer.
    const size_t hPerLayer = size_t(yTiles + 1) * xTiles, vPerLayer = size_t(xTiles + 1) * yTiles;
    const size_t count = numLayers * (hPerLayer + vPerLayer);
    reserveOnHugePages(realedges, realedges.size() + count);
    reserveOnHugePages(realedgeTypes, realedgeTypes.size() + count);
    reserveOnHugePages(realedgeCaps, realedgeCaps.size() + count);
    // Types and lengths are appended in the same order in which the loops below append the edges,
    // so that one id indexes all three vectors.
    realedgeTypes.insert(realedgeTypes.end(), numLayers * hPerLayer, HORIZ);
    realedgeTypes.insert(realedgeTypes.end(), numLayers * vPerLayer, VERT);
    realedgeCaps.insert(realedgeCaps.end(), numLayers * hPerLayer, CapType(tileWidth));
    realedgeCaps.insert(realedgeCaps.end(), numLayers * vPerLayer, CapType(tileHeight));
    // Rounded up to hold the longer direction, so one block size serves both: 100 units need (100
    // + 63) / 64 = 2 words.
    realGrid.blockWords = (std::max(tileWidth, tileHeight) + wordBits - 1) / wordBits;

    // Horizontal pieces of every layer first, then the vertical ones.
    for (IdType z = 0; z < numLayers; ++z)
        addRealEdgeLayer<&Tile::incX>(*this, {0, xTiles, yTiles + 1, z, xTiles + 1, yTiles + 1, 1, true});
    for (IdType z = 0; z < numLayers; ++z)
        addRealEdgeLayer<&Tile::incY>(
            *this, {0, xTiles + 1, yTiles, z, xTiles + 1, yTiles + 1, xTiles + 1, false});
}

LenType Tarvo::realEdgeLength(IdType realEdgeId) const {
    return realedgeTypes[realEdgeId] == HORIZ ? tileWidth : tileHeight;
}

bool Tarvo::isRealUnitBlocked(IdType realEdgeId, LenType unit) const {
    TARVO_ASSERT(unit < realEdgeLength(realEdgeId));
    // Zero capacity must be tested before the block: a fully blocked edge has given its block back
    // and would otherwise read as free.
    if (realedgeCaps[realEdgeId] == 0) return true;
    const IdType block = realedges[realEdgeId].bitBlock;
    if (block == noId) return false;
    // With two words per block, unit 70 of block 3 is bit 6 of word 3 * 2 + 1 = 7.
    const uint64_t word = realGrid.bits[size_t(block) * realGrid.blockWords + unit / wordBits];
    return (word >> (unit % wordBits)) & 1;
}

// Blocks the units [indexStart, indexStop) of a real edge; every unit that was
// free lowers the free length by one, so overlapping blockages count once.
void Tarvo::blockRealUnits(IdType realEdgeId, LenType indexStart, LenType indexStop) {
    TARVO_ASSERT(indexStart <= indexStop);
    TARVO_ASSERT(indexStop <= realEdgeLength(realEdgeId));
    // An edge that is already full has no block; going on would take a zeroed one and count its
    // units as free again.
    if (indexStart == indexStop || realedgeCaps[realEdgeId] == 0) return;
    if (indexStart == 0 && indexStop == realEdgeLength(realEdgeId)) {
        realedgeCaps[realEdgeId] = 0;
        realGrid.releaseBitBlock(realEdgeId);
        return;
    }
    // Taking a block may reallocate the bits, so the pointer into them is formed only afterwards.
    if (realedges[realEdgeId].bitBlock == noId) realedges[realEdgeId].bitBlock = realGrid.takeBitBlock();
    uint64_t* words = &realGrid.bits[size_t(realedges[realEdgeId].bitBlock) * realGrid.blockWords];
    // Each pass handles one word, with bounds relative to it: units [60, 70) become [60, 64) of
    // word 0 and [0, 6) of word 1.
    for (LenType w = indexStart / wordBits; w * wordBits < indexStop; ++w) {
        const LenType from = std::max(indexStart, w * wordBits) - w * wordBits;
        const LenType to = std::min(indexStop, (w + 1) * wordBits) - w * wordBits;
        // If units 0 to 9 are already set, blocking [5, 15) finds only 10 to 14 fresh and lowers
        // the capacity by 5.
        const uint64_t fresh = wordMask(from, to) & ~words[w];
        const CapType newlyBlocked = CapType(__builtin_popcountll(fresh));
        TARVO_ASSERT(realedgeCaps[realEdgeId] >= newlyBlocked);
        words[w] |= fresh;
        realedgeCaps[realEdgeId] -= newlyBlocked;
    }
    // Several partial blockages can add up to the whole edge, which then must not keep a block
    // either.
    if (realedgeCaps[realEdgeId] == 0) realGrid.releaseBitBlock(realEdgeId);
}
