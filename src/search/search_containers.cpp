// Sizing of the search containers; everything a search calls is inline in
// the header.

#include "search/search_containers.h"

#include <cstddef>

void BitBoard::resize(uint32_t newSize) {
    clear();
    bits.count = newSize;
    // clear() left every word zero, so the words kept need no masking.
    bits.words.resize((static_cast<std::size_t>(newSize) + 63) / 64);
    setBits.reserve(newSize);
}

void crazyPQueue::resize(unsigned newSize) {
    data.resize(newSize, tileData{0, 0, 0.0});
    dataValid.resize(newSize);
    // Resizing forgets the search, as dataValid's resize does. A tile is in
    // the heap at most once. The slots are left uninitialized: a slot is
    // written before it is read.
    std::unique_ptr<Slot[]> room(new Slot[static_cast<std::size_t>(newSize) + 1]);
    room[0] = heap[0];
    heap = std::move(room);
    heapSize = 1;
    heapRoom = newSize + 1;
}
