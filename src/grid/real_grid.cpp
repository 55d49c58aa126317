// The real grid: gcell corner points per layer and the gcell boundary pieces
// between them, with the free length of each piece in database units.

#include <iostream>

#include "Tarvo.h"

namespace {

const LenType wordBits = 64;

// A zeroed block of occupancy bits for a partly blocked edge.
IdType takeBitBlock(Tarvo& r) {
    if (!r.realedgeFreeBlocks.empty()) {
        const IdType block = r.realedgeFreeBlocks.back();
        r.realedgeFreeBlocks.pop_back();
        return block;
    }
    const size_t words = r.realedgeBits.size();
    TARVO_ASSERT(words / r.realedgeBlockWords < noId);
    r.realedgeBits.resize(words + r.realedgeBlockWords, 0);
    return IdType(words / r.realedgeBlockWords);
}

// An edge with every unit blocked needs no bits; its block is cleared for reuse.
void releaseBitBlock(Tarvo& r, IdType realEdgeId) {
    const IdType block = r.realedges[realEdgeId].bitBlock;
    if (block == noId) return;
    uint64_t* words = &r.realedgeBits[size_t(block) * r.realedgeBlockWords];
    std::fill(words, words + r.realedgeBlockWords, 0);
    r.realedgeFreeBlocks.push_back(block);
    r.realedges[realEdgeId].bitBlock = noId;
}

// Bits [from, to) of one 64-bit word, 0 <= from < to <= 64.
uint64_t wordMask(LenType from, LenType to) {
    const uint64_t upTo = (to == wordBits) ? ~uint64_t(0) : ((uint64_t(1) << to) - 1);
    return upTo & ~((uint64_t(1) << from) - 1);
}

}  // namespace

void Tarvo::buildGridReal() {
    std::cout << "building real grid (not the routing grid)..." << std::endl;
    realtiles.resize(numLayers);
    for (auto& layer : realtiles) {
        layer.resize(yTiles + 1);
        for (auto& row : layer) row.resize(xTiles + 1);
    }
    const IdType numEdgesNeeded = numLayers * (yTiles * (xTiles + 1) + xTiles * (yTiles + 1));
    realedges.reserve(numEdgesNeeded);
    realedgeTypes.reserve(numEdgesNeeded);
    realedgeCaps.reserve(numEdgesNeeded);
    realedgeBlockWords = (std::max(tileWidth, tileHeight) + wordBits - 1) / wordBits;

    RealEdge newEdge;
    for (IdType z = 0; z < numLayers; ++z)
        for (IdType y = 0; y <= yTiles; ++y)
            for (IdType x = 0; x < xTiles; ++x) {
                newEdge.tile1 = xyzToTileIdReal(x, y, z);
                newEdge.tile2 = xyzToTileIdReal(x + 1, y, z);
                realtiles[z][y][x].incX = IdType(realedges.size());
                realedges.push_back(newEdge);
                realedgeTypes.push_back(HORIZ);
                realedgeCaps.push_back(CapType(tileWidth));
            }
    for (IdType z = 0; z < numLayers; ++z)
        for (IdType x = 0; x <= xTiles; ++x)
            for (IdType y = 0; y < yTiles; ++y) {
                newEdge.tile1 = xyzToTileIdReal(x, y, z);
                newEdge.tile2 = xyzToTileIdReal(x, y + 1, z);
                realtiles[z][y][x].incY = IdType(realedges.size());
                realedges.push_back(newEdge);
                realedgeTypes.push_back(VERT);
                realedgeCaps.push_back(CapType(tileHeight));
            }
}

LenType Tarvo::realEdgeLength(IdType realEdgeId) const {
    return realedgeTypes[realEdgeId] == HORIZ ? tileWidth : tileHeight;
}

bool Tarvo::isRealUnitBlocked(IdType realEdgeId, LenType unit) const {
    TARVO_ASSERT(unit < realEdgeLength(realEdgeId));
    if (realedgeCaps[realEdgeId] == 0) return true;
    const IdType block = realedges[realEdgeId].bitBlock;
    if (block == noId) return false;
    const uint64_t word = realedgeBits[size_t(block) * realedgeBlockWords + unit / wordBits];
    return (word >> (unit % wordBits)) & 1;
}

// Blocks the units [indexStart, indexStop) of a real edge; every unit that was
// free lowers the free length by one, so overlapping blockages count once.
void Tarvo::blockRealUnits(IdType realEdgeId, LenType indexStart, LenType indexStop) {
    TARVO_ASSERT(indexStart <= indexStop);
    TARVO_ASSERT(indexStop <= realEdgeLength(realEdgeId));
    if (indexStart == indexStop || realedgeCaps[realEdgeId] == 0) return;
    if (indexStart == 0 && indexStop == realEdgeLength(realEdgeId)) {
        realedgeCaps[realEdgeId] = 0;
        releaseBitBlock(*this, realEdgeId);
        return;
    }
    if (realedges[realEdgeId].bitBlock == noId) realedges[realEdgeId].bitBlock = takeBitBlock(*this);
    uint64_t* words = &realedgeBits[size_t(realedges[realEdgeId].bitBlock) * realedgeBlockWords];
    for (LenType w = indexStart / wordBits; w * wordBits < indexStop; ++w) {
        const LenType from = std::max(indexStart, w * wordBits) - w * wordBits;
        const LenType to = std::min(indexStop, (w + 1) * wordBits) - w * wordBits;
        const uint64_t fresh = wordMask(from, to) & ~words[w];
        const CapType newlyBlocked = CapType(__builtin_popcountll(fresh));
        TARVO_ASSERT(realedgeCaps[realEdgeId] >= newlyBlocked);
        words[w] |= fresh;
        realedgeCaps[realEdgeId] -= newlyBlocked;
    }
    if (realedgeCaps[realEdgeId] == 0) releaseBitBlock(*this, realEdgeId);
}
