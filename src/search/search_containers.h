#pragma once
// Containers reused by every path search: a bit set that remembers what it
// set (so clearing costs only what was touched) and an indexed binary heap
// over tile ids that also keeps the per-tile search data.
//
// The heap operations run once per tile a search touches, so they live here
// inline.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/assertions.h"

class BitBoard {
public:
    BitBoard() = default;
    explicit BitBoard(uint32_t size) { resize(size); }

    const std::vector<uint32_t>& getSetBits() const { return setBits; }

    void setBit(uint32_t id) {
        TARVO_ASSERT(id < bits.size());
        uint64_t& word = bits.words[id >> 6];
        const uint64_t mask = uint64_t(1) << (id & 63);
        if (word & mask) return;
        word |= mask;
        setBits.push_back(id);
    }

    bool isBitSet(uint32_t id) const {
        TARVO_ASSERT(id < bits.size());
        return (bits.words[id >> 6] >> (id & 63)) & 1;
    }

    void clear() {
        for (uint32_t id : setBits) bits.words[id >> 6] = 0;
        setBits.clear();
    }

    void resize(uint32_t newSize);

private:
    std::vector<uint32_t> setBits;  // ids set since the last clear, in order
    // The bits, 64 to a word; size() is the board size in bits.
    struct Words {
        std::vector<uint64_t> words;
        uint32_t count = 0;
        uint32_t size() const { return count; }
    } bits;
};

class crazyPQueue {
public:
    // Heap position of a tile that has been removed as best.
    static constexpr uint32_t closed = 0xFFFFFFFFu;

    struct tileData {
        uint32_t heapLoc;
        uint32_t parent;
        std::pair<double, double> costs;  // (estimated total, -actual)
    };

    crazyPQueue() : heap(1, closed) {}

    void resize(unsigned newSize);

    bool empty() const { return heap.size() == 1; }

    void clear() {
        TARVO_ASSERT(heap.size() >= 1);
        dataValid.clear();
        heap.resize(1);
    }

    uint32_t getBestTile() const {
        TARVO_ASSERT(!empty());
        return heap[1];
    }

    void removeBestTile() {
        TARVO_ASSERT(!empty());
        const uint32_t last = heap.back();
        data[last].heapLoc = 1;
        data[heap[1]].heapLoc = closed;
        heap[1] = last;
        heap.pop_back();
        siftDown(1);
    }

    // Offers a path to tileId. A tile already in the heap keeps its data
    // unless the new estimate is strictly smaller. True when the tile is new
    // to this search.
    bool updateTile(uint32_t tileId, double totalCost, double actualCost, uint32_t parent) {
        tileData& entry = data[tileId];
        if (dataValid.isBitSet(tileId)) {
            if (!(totalCost < entry.costs.first)) return false;
            // Reopening a closed tile would sift from a position it no longer has.
            TARVO_ASSERT(entry.heapLoc < heap.size());
            entry.costs = std::make_pair(totalCost, -actualCost);
            entry.parent = parent;
            siftUp(entry.heapLoc);
            return false;
        }
        entry.heapLoc = static_cast<uint32_t>(heap.size());
        entry.parent = parent;
        entry.costs = std::make_pair(totalCost, -actualCost);
        heap.push_back(tileId);
        dataValid.setBit(tileId);
        siftUp(entry.heapLoc);
        return true;
    }

    uint32_t getHeapLoc(uint32_t tileId) const {
        TARVO_ASSERT(dataValid.isBitSet(tileId));
        return data[tileId].heapLoc;
    }

    uint32_t getParent(uint32_t tileId) const {
        TARVO_ASSERT(dataValid.isBitSet(tileId));
        return data[tileId].parent;
    }

    double getActualCost(uint32_t tileId) const {
        TARVO_ASSERT(dataValid.isBitSet(tileId));
        return -data[tileId].costs.second;
    }

    bool visited(uint32_t tileId) const { return dataValid.isBitSet(tileId); }

    // Forms for the search's inner loop. A tile in the heap always has valid
    // data, so the best tile's costs and parent need no validity check.
    double getBestActualCost() const {
        TARVO_ASSERT(!empty());
        return -data[heap[1]].costs.second;
    }
    uint32_t getBestParent() const {
        TARVO_ASSERT(!empty());
        return data[heap[1]].parent;
    }
    // Reached in this search and already removed as best.
    bool isClosed(uint32_t tileId) const {
        return dataValid.isBitSet(tileId) && data[tileId].heapLoc == closed;
    }
    // Starts loading a tile's data ahead of its use.
    void prefetch(uint32_t tileId) const { __builtin_prefetch(&data[tileId]); }

private:
    // Smaller estimate first; among equal estimates the larger actual cost.
    bool before(uint32_t a, uint32_t b) const { return data[a].costs < data[b].costs; }

    void swapAt(uint32_t i, uint32_t j) {
        std::swap(heap[i], heap[j]);
        data[heap[i]].heapLoc = i;
        data[heap[j]].heapLoc = j;
    }

    void siftUp(uint32_t i) {
        while (i > 1 && before(heap[i], heap[i / 2])) {
            swapAt(i, i / 2);
            i /= 2;
        }
    }

    void siftDown(uint32_t i) {
        const uint32_t size = static_cast<uint32_t>(heap.size());
        while (2 * i < size) {
            uint32_t child = 2 * i;
            // On a full tie the right child is taken.
            if (child + 1 < size && !before(heap[child], heap[child + 1])) ++child;
            if (!before(heap[child], heap[i])) return;
            swapAt(i, child);
            i = child;
        }
    }

    std::vector<tileData> data;
    BitBoard dataValid;
    std::vector<uint32_t> heap;  // 1-based; heap[0] is a sentinel
};
