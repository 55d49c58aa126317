#pragma once
// Containers reused by every path search: a bit set that remembers what it
// set (so clearing costs only what was touched) and an indexed binary heap
// over tile ids that also keeps the per-tile search data.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/assertions.h"

class BitBoard {
public:
    BitBoard() = default;
    explicit BitBoard(uint32_t size);

    const std::vector<uint32_t>& getSetBits() const { return setBits; }
    void setBit(uint32_t id);
    bool isBitSet(uint32_t id) const;
    void clear();
    void resize(uint32_t size);

private:
    std::vector<uint32_t> setBits;
    std::vector<bool> bits;
};

class crazyPQueue {
public:
    struct tileData {
        uint32_t heapLoc;
        uint32_t parent;
        std::pair<double, double> costs;  // (estimated total, -actual)
    };

    crazyPQueue();

    void resize(unsigned newSize);
    bool empty() const;
    void clear();
    uint32_t getBestTile() const;
    void removeBestTile();
    void updateTile(uint32_t tileId, double totalCost, double actualCost, uint32_t parent);
    uint32_t getHeapLoc(uint32_t tileId) const;
    uint32_t getParent(uint32_t tileId) const;
    double getActualCost(uint32_t tileId) const;
    bool visited(uint32_t tileId) const;

private:
    std::vector<tileData> data;
    BitBoard dataValid;
    std::vector<uint32_t> heap;
};
