#pragma once
// Position sequences. Up to the gaps between its coordinates, a net of k
// points with distinct x and distinct y is the permutation s with s[i] = the
// y rank of the point of x rank i; ties are broken by the other coordinate,
// which leaves zero gaps. Nets that differ by a symmetry of the square share
// their trees, so tables keep one canonical permutation per class.

#include <cstdint>
#include <vector>

namespace steiner {

const int maxTableDegree = 9;

uint32_t factorial(int k);

// Rank of s among the permutations of 0..k-1 in lexicographic order.
uint32_t permutationIndex(const uint8_t* s, int k);
void permutationAt(uint32_t index, int k, uint8_t* s);

// The eight symmetries of the square, as bits: swap x and y first, then
// mirror x, then mirror y.
const int symSwap = 4, symFlipX = 1, symFlipY = 2;

// out = the permutation of the net s after symmetry sym; rankAfter[i] is the
// x rank that the point of x rank i has afterwards.
void applySymmetry(int sym, const uint8_t* s, int k, uint8_t* out, uint8_t* rankAfter);

// Every permutation of 0..k-1 as (class << 3 | sym), where sym takes the
// class representative (its smallest member) to the permutation and classes
// are numbered in the order of their representatives, which are appended to
// representatives when it is given.
std::vector<uint32_t> symmetryClasses(int k, std::vector<uint32_t>* representatives);

}  // namespace steiner
