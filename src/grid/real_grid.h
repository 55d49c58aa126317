#pragma once
// The real grid as one record: gcell corner points per layer, the gcell
// boundary pieces between them with their free length in database units,
// and the occupancy bits of the partly blocked pieces, kept in blocks of
// `blockWords` 64-bit words that are reused once a piece fills up.

#include <algorithm>
#include <cstdint>
#include <vector>

struct RealGrid {
    TileGrid tiles;                    // [z][y][x] corner points
    std::vector<RealEdge> edges;
    std::vector<CapType> edgeCaps;     // free length
    std::vector<EdgeType> edgeTypes;
    std::vector<uint64_t> bits;        // bit blocks of partly blocked edges
    std::vector<IdType> freeBlocks;    // blocks given back by edges that filled up
    IdType blockWords = 0;             // 64-bit words per block

    // A zeroed block of occupancy bits for a partly blocked edge.
    IdType takeBitBlock() {
        if (!freeBlocks.empty()) {
            const IdType block = freeBlocks.back();
            freeBlocks.pop_back();
            return block;
        }
        const size_t words = bits.size();
        TARVO_ASSERT(words / blockWords < noId);
        bits.resize(words + blockWords, 0);
        return IdType(words / blockWords);
    }

    // An edge with every unit blocked needs no bits; its block is cleared for reuse.
    void releaseBitBlock(IdType realEdgeId) {
        const IdType block = edges[realEdgeId].bitBlock;
        if (block == noId) return;
        uint64_t* words = &bits[size_t(block) * blockWords];
        std::fill(words, words + blockWords, 0);
        freeBlocks.push_back(block);
        edges[realEdgeId].bitBlock = noId;
    }
};
