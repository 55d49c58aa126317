#pragma once
// The nets behind the hot spots: those whose routes use overfull edges,
// most overflow first.

#include <cstddef>
#include <cstdint>
#include <vector>

struct HotNet {
    uint32_t net = 0;
    uint64_t overflow = 0;               // usage above capacity, summed over the edges below
    std::vector<uint32_t> overfullEdges; // the overfull edges the net uses, in id order
};

// At most this many nets are listed.
const size_t hotNetLimit = 1000;
