#pragma once
// Rectilinear Steiner trees of a net's gcells.
//
// flute(d, x, y, acc) returns a tree over the d terminals (x[i], y[i]): nodes
// 0..d-1 are the terminals in input order, the rest are Steiner points; node i
// is joined to node branch[i].n and exactly one node (the root) is joined to
// itself. There are 2*d-2 nodes (one for d = 1, none for d = 0); unneeded
// Steiner slots sit on the root and are joined to it with zero length. The
// caller releases branch with free().
//
// Exact for d <= 3 (the median point); small nets are improved by iterated
// 1-Steiner on the Hanan grid, every net by replacing pairs of adjacent edges
// with their median point. The tree is never longer than the rectilinear
// minimum spanning tree, the work grows as d^2, and the result depends only on
// the input. The accuracy level acc is accepted for the call shape and ignored.

namespace steiner {

struct Branch {
    int x, y;
    int n;
};

struct Tree {
    int deg;
    int length;
    Branch* branch;
};

}  // namespace steiner

using steiner::Branch;
using steiner::Tree;

// Prepares the module's tables; reads no file. Calling it is optional.
void readLUT();
Tree flute(int d, int* x, int* y, int acc);
