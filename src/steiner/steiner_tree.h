#pragma once
// Rectilinear Steiner trees of a net's gcells.
//
// flute(d, x, y, acc) returns a tree over the d terminals (x[i], y[i]): nodes
// 0..d-1 are the terminals in input order, the rest are Steiner points; node i
// is joined to node branch[i].n and exactly one node (the root) is joined to
// itself, so every tree edge is given once. There are 2*d-2 nodes (one for
// d = 1, none for d = 0); a repeated terminal is joined to its first
// occurrence, and unneeded Steiner slots sit on the root and are joined to it,
// all with zero length. The caller releases branch with free().
//
// Nets of up to nine distinct points get a shortest tree, from tables of the
// topologies that can be shortest, built into the program; each table part
// is decoded on its first use, so nothing is loaded beforehand. Nets of up to 14 points are built from
// shortest trees of at most nine of their points (net_split.h). Larger nets
// start from the rectilinear minimum spanning tree, which edge substitutions
// and shortest trees over pieces of up to nine terminals shorten
// (large_net.h), as do nets of 14 points; the tree is never longer than
// that spanning tree and the work grows about as d log d. The
// result depends only on the input; the accuracy level acc is accepted for
// the call shape and ignored.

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

Tree flute(int d, int* x, int* y, int acc);
