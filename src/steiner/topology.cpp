/*
 * Converts topologies between an edge list, a mixed-radix code and a packed rooted word, and
 * counts on the packed form how often a topology crosses each gap. Decoding inserts leaves into a
 * three-leaf star; encoding peels them off and replays the insertions, so both depend on
 * insertLeaf numbering edges and inner nodes identically. Packing numbers children before parents,
 * and the crossing count relies on that order to work in one forward pass.
 */
#include "steiner/topology.h"

#include "core/assertions.h"

namespace steiner {

namespace {

struct Adjacency {
    int next[maxTopologyNodes][3] = {};
    int degree[maxTopologyNodes] = {};

    explicit Adjacency(const Topology& t) {
        for (int e = 0; e < t.edgeCount(); ++e) {
            const int a = t.edge[e][0], b = t.edge[e][1];
            next[a][degree[a]++] = b;
            next[b][degree[b]++] = a;
        }
    }
    void replace(int v, int from, int to) {
        for (int i = 0; i < degree[v]; ++i)
            if (next[v][i] == from) next[v][i] = to;
    }
};

// Nodes in an order where every node follows its parent, from leaf 0.
int preorderFromLeaf0(const Adjacency& adj, int nodes, int* order, int* parent) {
    int count = 0, stack[maxTopologyNodes], top = 0;
    stack[top++] = 0;
    parent[0] = -1;
    while (top > 0) {
        const int v = stack[--top];
        order[count++] = v;
        // In a tree the parent is the only neighbour already reached, so no visited marks are
        // needed.
        for (int i = adj.degree[v] - 1; i >= 0; --i) {
            const int w = adj.next[v][i];
            if (w == parent[v]) continue;
            parent[w] = v;
            stack[top++] = w;
        }
    }
    TARVO_ASSERT(count == nodes);
    return count;
}

// Characters: bit g < k-1 is the x gap g, bit k-1+g the y gap g; a set bit in
// the mask means the leaf lies on the low side of that gap.
uint32_t lowSides(int leaf, const uint8_t* s, int k) {
    // With k = 4, leaf 1 and s[1] = 2, the leaf is low at x gaps 1 and 2 and y gap 2: bits 1, 2
    // and 5, so low is 38.
    uint32_t low = 0;
    for (int g = 0; g < k - 1; ++g) {
        if (leaf <= g) low |= 1u << g;
        if (s[leaf] <= g) low |= 1u << (k - 1 + g);
    }
    return low;
}

void countCrossings(uint32_t bits, WireVector& count) {
    for (; bits; bits &= bits - 1) ++count[__builtin_ctz(bits)];
}

}  // namespace

WireVector wirelengthVector(const Topology& t, const uint8_t* s) {
    return wirelengthVector(packRooted(t), t.k, s);
}

// Fitch's sets for all characters at once: can the node lie low / high.
WireVector wirelengthVector(uint64_t rooted, int k, const uint8_t* s) {
    const uint32_t all = (1u << (2 * k - 2)) - 1;
    uint32_t low[maxTopologyNodes], high[maxTopologyNodes];
    for (int leaf = 0; leaf < k; ++leaf) {
        low[leaf] = lowSides(leaf, s, k);
        high[leaf] = all & ~low[leaf];
    }
    WireVector count{};
    for (int j = 0; j < k - 2; ++j) {
        const int a = rootedChild(rooted, j, 0), b = rootedChild(rooted, j, 1);
        const uint32_t bothLow = low[a] & low[b], bothHigh = high[a] & high[b];
        // Where the children share no side, one can be only low and the other only high: the node
        // costs one crossing and may then lie on either side, leaving the choice to its parent.
        const uint32_t disagree = all & ~(bothLow | bothHigh);
        low[k + j] = bothLow | (disagree & (low[a] | low[b]));
        high[k + j] = bothHigh | (disagree & (high[a] | high[b]));
        countCrossings(disagree, count);
    }
    const int top = 2 * k - 3;
    // The remaining edge joins leaf 0 to the top inner node, and is crossed where they share no
    // side.
    countCrossings(all & ~((low[top] & low[0]) | (high[top] & high[0])), count);
    return count;
}

uint32_t topologyCount(int k) {
    uint32_t n = 1;
    for (int j = 3; j < k; ++j) n *= uint32_t(2 * j - 3);
    return n;
}

namespace {

Topology star3(int k) {
    Topology t;
    t.k = k;
    for (int leaf = 0; leaf < 3; ++leaf) {
        t.edge[leaf][0] = uint8_t(leaf);
        t.edge[leaf][1] = uint8_t(k);
    }
    return t;
}

// Leaf j splits edge e by a new inner node k+j-2.
void insertLeaf(Topology& t, int j, int e) {
    const int edges = 2 * j - 3, inner = t.k + j - 2;
    TARVO_ASSERT(edges + 2 <= maxTopologyNodes - 1);
    // Edge e keeps its near half; the far half and the leaf's edge are appended. With k = 5 and j
    // = 3, splitting edge 1 = (1,5) leaves (1,6) and adds edges 3 = (6,5) and 4 = (6,3).
    const uint8_t far = t.edge[e][1];
    t.edge[e][1] = uint8_t(inner);
    t.edge[edges][0] = uint8_t(inner);
    t.edge[edges][1] = far;
    t.edge[edges + 1][0] = uint8_t(inner);
    t.edge[edges + 1][1] = uint8_t(j);
}

int findEdge(const Topology& t, int edges, int a, int b) {
    for (int e = 0; e < edges; ++e)
        if ((t.edge[e][0] == a && t.edge[e][1] == b) || (t.edge[e][0] == b && t.edge[e][1] == a))
            return e;
    TARVO_ASSERT(false);
    return -1;
}

}  // namespace

Topology decodeTopology(uint32_t code, int k) {
    TARVO_ASSERT(k >= 3 && k <= maxTableDegree);
    Topology t = star3(k);
    for (int j = 3; j < k; ++j) {
        const uint32_t radix = uint32_t(2 * j - 3);
        // The lowest digit belongs to leaf 3: for k = 5, code 7 puts leaf 3 on edge 7 % 3 = 1 and
        // leaf 4 on edge 2; encoding restores 1 + 2 * 3 = 7.
        insertLeaf(t, j, int(code % radix));
        code /= radix;
    }
    return t;
}

// Takes the leaves off from the last one, which names every inner node as
// decoding would, then replays the insertions to find their edge numbers.
uint32_t encodeTopology(const Topology& t) {
    const int k = t.k;
    Adjacency adj(t);
    int label[maxTopologyNodes], splitA[maxTableDegree], splitB[maxTableDegree];
    for (int leaf = 0; leaf < k; ++leaf) label[leaf] = leaf;
    for (int j = k - 1; j >= 3; --j) {
        const int w = adj.next[j][0];
        int other[2], c = 0;
        for (int i = 0; i < 3; ++i)
            if (adj.next[w][i] != j) other[c++] = adj.next[w][i];
        label[w] = k + j - 2;
        // Bridges over w, restoring the edge leaf j had split, so the next leaf sees the smaller
        // tree.
        adj.replace(other[0], w, other[1]);
        adj.replace(other[1], w, other[0]);
        // Kept in the input's numbering: an inner end may get its label only when a lower leaf
        // comes off, so the edge search waits for the second loop.
        splitA[j] = other[0];
        splitB[j] = other[1];
    }
    label[adj.next[0][0]] = k;
    Topology replay = star3(k);
    uint32_t code = 0, radix = 1;
    for (int j = 3; j < k; ++j) {
        const int e = findEdge(replay, 2 * j - 3, label[splitA[j]], label[splitB[j]]);
        code += uint32_t(e) * radix;
        radix *= uint32_t(2 * j - 3);
        insertLeaf(replay, j, e);
    }
    return code;
}

uint64_t packRooted(const Topology& t) {
    const int k = t.k, nodes = 2 * k - 2;
    const Adjacency adj(t);
    int order[maxTopologyNodes], parent[maxTopologyNodes], name[maxTopologyNodes];
    preorderFromLeaf0(adj, nodes, order, parent);
    for (int leaf = 0; leaf < k; ++leaf) name[leaf] = leaf;
    int nextInner = k;
    for (int i = nodes - 1; i >= 1; --i)  // reversed preorder: children first
        if (order[i] >= k) name[order[i]] = nextInner++;
    uint64_t packed = 0;
    for (int v = k; v < nodes; ++v) {
        int shift = 8 * (name[v] - k);
        for (int j = 0; j < 3; ++j) {
            const int w = adj.next[v][j];
            if (w == parent[v]) continue;
            // Names are at most 2k-3 = 15 and inner nodes at most 7, so a nibble per child and a
            // byte per node fit in 64 bits.
            packed |= uint64_t(name[w]) << shift;
            shift += 4;
        }
    }
    return packed;
}

}  // namespace steiner
