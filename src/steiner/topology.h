#pragma once
// Steiner topologies over at most nine terminals, and what they cost on a
// net given by its position sequence.

#include <array>
#include <cstdint>
#include <cstring>

#include "steiner/position_sequence.h"

namespace steiner {

const int maxTopologyNodes = 2 * maxTableDegree - 2;

// An unrooted binary tree over k >= 3 terminals: leaves 0..k-1 are the
// terminals in x order, inner nodes k..2k-3 are Steiner points of degree 3.
// Any Steiner tree is one of these with some edges of length zero.
struct Topology {
    int k = 0;
    uint8_t edge[maxTopologyNodes - 1][2];
    int edgeCount() const { return 2 * k - 3; }
};

// Entry g < k-1 counts the tree edges crossing the gap between x ranks g and
// g+1, entry k-1+g those crossing the gap between y ranks g and g+1, with the
// Steiner points placed best. One placement is best for every choice of gap
// sizes at once (each gap is a two-state parsimony problem whose optima nest),
// so the tree length is the dot product of this vector with the gaps.
typedef std::array<uint8_t, 16> WireVector;
WireVector wirelengthVector(const Topology& t, const uint8_t* s);
// The same for a topology in packRooted form.
WireVector wirelengthVector(uint64_t rooted, int k, const uint8_t* s);

// a <= b in every entry. Entries are below 128, so a byte-wise b - a never
// borrows and keeps the high bit exactly where b >= a.
inline bool dominates(const WireVector& a, const WireVector& b) {
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, &a[0], 8);
    std::memcpy(&a1, &a[8], 8);
    std::memcpy(&b0, &b[0], 8);
    std::memcpy(&b1, &b[8], 8);
    const uint64_t h = 0x8080808080808080ull;
    return ((((b0 | h) - a0) & ((b1 | h) - a1)) & h) == h;
}

// Topologies are numbered by building them leaf by leaf: leaves 0, 1, 2 meet
// at one inner node, and leaf j >= 3 splits one of the 2j-3 edges present.
uint32_t topologyCount(int k);
uint32_t encodeTopology(const Topology& t);
Topology decodeTopology(uint32_t code, int k);

// The topology rooted at leaf 0 with inner nodes renumbered in post-order:
// byte j holds the two children (a nibble each) of inner node k+j, and inner
// node 2k-3 hangs below leaf 0.
uint64_t packRooted(const Topology& t);
inline int rootedChild(uint64_t rooted, int inner, int which) {
    return int(rooted >> (8 * inner + 4 * which) & 15);
}

}  // namespace steiner
