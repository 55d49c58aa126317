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
    heap.reserve(static_cast<std::size_t>(newSize) + 1);
}
