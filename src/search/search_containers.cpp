// Sizing of the search containers; everything a search calls is inline in
// the header.

#include "search/search_containers.h"

#include <cstddef>

void BitBoard::resize(uint32_t size) {
    clear();
    bits.resize(size);
    setBits.reserve(size);
}

void crazyPQueue::resize(unsigned newSize) {
    data.resize(newSize, tileData{0, 0, std::make_pair(0.0, 0.0)});
    dataValid.resize(newSize);
    heap.reserve(static_cast<std::size_t>(newSize) + 1);
}
