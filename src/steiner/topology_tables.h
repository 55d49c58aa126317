#pragma once
// The potential topologies of nets of 4 to 9 points, decoded from the
// built-in table text class by class, on first use, and kept for the whole
// run.

#include <cstdint>
#include <cstring>

#include "steiner/topology.h"

namespace steiner {

// The inner gaps' entries of a wirelength vector (x gaps 1..k-3, then y gaps
// 1..k-3), zero beyond: the outermost gaps are crossed once by every
// potential topology, so they do not tell topologies apart.
typedef std::array<uint8_t, 16> InnerVector;

struct TableLookup {
    const InnerVector* begin;  // for the class representative
    const InnerVector* end;
    const uint8_t* rooted;  // packRooted forms, 8 bytes for each vector from begin on
    int sym;                 // takes the class representative to the net looked up
};

inline uint64_t rootedAt(const TableLookup& found, size_t i) {
    uint64_t r;
    std::memcpy(&r, found.rooted + 8 * i, 8);
    return r;
}

// Decodes every class not decoded yet (under a second), so that later
// look-ups only read.
void decodeAllTopologyTables();

// The entries for the net whose position sequence has the given index.
TableLookup lookupTopologies(int k, uint32_t permutation);

// Starts loading where the entries of that net are found, for a look-up soon
// after.
void prefetchTopologies(int k, uint32_t permutation);

}  // namespace steiner
