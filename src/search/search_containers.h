#pragma once
// Containers reused by every path search: a bit set that remembers what it
// set (so clearing costs only what was touched) and an indexed binary heap
// over tile ids that also keeps the per-tile search data.
//
// The heap operations run once per tile a search touches, so they live here
// inline.

#include <cstdint>
#include <cstring>
#include <memory>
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

    // A tile's estimate lives only in its heap slot, which an open tile
    // always has; the actual cost is kept here too, since it is asked of
    // closed tiles.
    struct tileData {
        uint32_t heapLoc;
        uint32_t parent;
        double actualCost;
    };

    crazyPQueue() : heap(new Slot[1]{Slot{0, 0, closed}}), heapSize(1), heapRoom(1) {}

    void resize(unsigned newSize);

    bool empty() const { return heapSize == 1; }

    void clear() {
        TARVO_ASSERT(heapSize >= 1);
        dataValid.clear();
        heapSize = 1;
    }

    uint32_t getBestTile() const {
        TARVO_ASSERT(!empty());
        return heap[1].tile;
    }

    void removeBestTile() {
        TARVO_ASSERT(!empty());
        data[heap[1].tile].heapLoc = closed;
        const Slot last = heap[--heapSize];
        if (heapSize > 1) siftDown(1, last);
    }

    // Offers a path to tileId. A tile already in the heap keeps its data
    // unless the new estimate is strictly smaller. True when the tile is new
    // to this search. A closed tile may not be offered: its estimate is gone
    // with its heap slot.
    bool updateTile(uint32_t tileId, double totalCost, double actualCost, uint32_t parent) {
        tileData& entry = data[tileId];
        const Slot slot{orderKey(totalCost), ~orderKey(actualCost), tileId};
        if (dataValid.isBitSet(tileId)) {
            TARVO_ASSERT(entry.heapLoc < heapSize);
            if (!(slot.total < heap[entry.heapLoc].total)) return false;
            entry.actualCost = actualCost;
            entry.parent = parent;
            siftUp(entry.heapLoc, slot);
            return false;
        }
        entry.parent = parent;
        entry.actualCost = actualCost;
        TARVO_ASSERT(heapSize < heapRoom);
        dataValid.setBit(tileId);
        siftUp(heapSize++, slot);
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
        return data[tileId].actualCost;
    }

    bool visited(uint32_t tileId) const { return dataValid.isBitSet(tileId); }

    // Forms for the search's inner loop. A tile in the heap always has valid
    // data, so the best tile's costs and parent need no validity check.
    double getBestActualCost() const {
        TARVO_ASSERT(!empty());
        return data[heap[1].tile].actualCost;
    }
    uint32_t getBestParent() const {
        TARVO_ASSERT(!empty());
        return data[heap[1].tile].parent;
    }
    // Reached in this search and already removed as best.
    bool isClosed(uint32_t tileId) const {
        return dataValid.isBitSet(tileId) && data[tileId].heapLoc == closed;
    }
    // Starts loading a tile's data ahead of its use.
    void prefetch(uint32_t tileId) const { __builtin_prefetch(&data[tileId]); }

private:
    // A heap position holds its tile's costs as integer keys, so that
    // ordering the heap reads only the heap itself and compares integers:
    // total is the estimate's key, lesser the complement of the actual
    // cost's key (a larger actual cost comes first among equal estimates).
    struct Slot {
        uint64_t total;
        uint64_t lesser;
        uint32_t tile;
    };

    // An unsigned key in the order of the doubles: the sign bit is flipped
    // for positive values and every bit for negative ones. Adding 0.0 first
    // turns -0.0 into 0.0, so that the two zeros, equal as doubles, get
    // one key.
    static uint64_t orderKey(double value) {
        uint64_t bits;
        const double canonical = value + 0.0;
        std::memcpy(&bits, &canonical, sizeof bits);
        return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
    }

    // Smaller estimate first; among equal estimates the larger actual cost.
    // A 128-bit comparison has no branch: in the sift-down its outcome is
    // a coin toss.
    static bool before(const Slot& a, const Slot& b) {
        using Key = unsigned __int128;
        return ((Key(a.total) << 64) | a.lesser) < ((Key(b.total) << 64) | b.lesser);
    }

    void place(uint32_t i, const Slot& slot) {
        heap[i] = slot;
        data[slot.tile].heapLoc = i;
    }

    // Sifts slot up from position i, whose old content is dropped. Moving the
    // hole instead of swapping gives the same final positions as swapping.
    void siftUp(uint32_t i, const Slot& slot) {
        while (i > 1 && before(slot, heap[i / 2])) {
            place(i, heap[i / 2]);
            i /= 2;
        }
        place(i, slot);
    }

    void siftDown(uint32_t i, const Slot& slot) {
        const uint32_t size = heapSize;
        while (2 * i < size) {
            uint32_t child = 2 * i;
            // On a full tie the right child is taken.
            if (child + 1 < size) child += !before(heap[child], heap[child + 1]);
            if (!before(heap[child], slot)) break;
            place(i, heap[child]);
            i = child;
        }
        place(i, slot);
    }

    std::vector<tileData> data;
    BitBoard dataValid;
    // 1-based; heap[0] is a sentinel. Room for every tile is allocated once
    // and left untouched until used, so it costs memory only as it fills.
    std::unique_ptr<Slot[]> heap;
    uint32_t heapSize;  // positions in use, the sentinel included
    uint32_t heapRoom;  // positions allocated
};
