// Rectilinear Steiner trees: repeated points are set aside, nets of up to nine
// distinct points are solved exactly from the tables, larger ones by the
// large-net heuristic, and the tree is written into the node array.

#include "steiner/steiner_tree.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/assertions.h"
#include "steiner/large_net.h"
#include "steiner/net_split.h"
#include "steiner/small_net.h"

namespace steiner {

namespace {

// The distinct points in (x, y) order, each with the first input index at it,
// and for every input index its distinct point.
struct DistinctPoints {
    int count = 0;
    Pt* pt;
    int* firstInput;
    int* of;
};

void collectDistinct(int d, const int* x, const int* y, const int* order, DistinctPoints& out) {
    out.count = 0;
    for (int k = 0; k < d; ++k) {
        const int i = order[k];
        const Pt p{x[i], y[i]};
        if (out.count == 0 || !(out.pt[out.count - 1] == p)) {
            out.pt[out.count] = p;
            out.firstInput[out.count++] = i;
        }
        out.of[i] = out.count - 1;
    }
}

// Inputs in (x, y) order, equal points by index: small nets count each
// key's rank (no branch to mispredict), larger ones sort (key, index) pairs.
uint64_t pointKey(int x, int y) {
    return uint64_t(uint32_t(x) ^ 0x80000000u) << 32 | (uint32_t(y) ^ 0x80000000u);
}

const int rankLimit = 16;

void sortInputs(int d, const int* x, const int* y, int* order) {
    if (d <= rankLimit) {
        uint64_t key[rankLimit];
        for (int i = 0; i < d; ++i) key[i] = pointKey(x[i], y[i]);
        for (int i = 0; i < d; ++i) {
            int rank = 0;
            for (int j = 0; j < d; ++j) rank += (key[j] < key[i]) | ((key[j] == key[i]) & (j < i));
            order[rank] = i;
        }
        return;
    }
    std::vector<std::pair<uint64_t, int>> keyed(d);
    for (int i = 0; i < d; ++i) keyed[i] = {pointKey(x[i], y[i]), i};
    std::sort(keyed.begin(), keyed.end());
    for (int i = 0; i < d; ++i) order[i] = keyed[i].second;
}

Tree newRecord(int d) {
    const int slots = std::max(2 * d - 2, 1);
    Tree tree;
    tree.deg = d;
    tree.length = 0;
    tree.branch = static_cast<Branch*>(std::malloc(sizeof(Branch) * size_t(slots)));
    TARVO_ASSERT(tree.branch != nullptr);
    return tree;
}

// Distinct point j becomes the terminal node of its first input index and
// Steiner point s (node m + s of the tree) node d + s; repeated terminals and
// spare slots hang on with zero length.
Tree writeRecord(int d, const int* x, const int* y, const DistinctPoints& distinct, int nodes,
                 const Pt* pt, const int* parent, int rootNode) {
    const int m = distinct.count, slots = std::max(2 * d - 2, 1);
    TARVO_ASSERT(nodes - m <= slots - d);
    Tree tree = newRecord(d);
    auto slotOf = [&](int node) { return node < m ? distinct.firstInput[node] : d + node - m; };
    const int root = slotOf(rootNode);
    for (int i = 0; i < d; ++i) tree.branch[i] = Branch{x[i], y[i], distinct.firstInput[distinct.of[i]]};
    for (int s = d + nodes - m; s < slots; ++s) tree.branch[s] = Branch{pt[rootNode].x, pt[rootNode].y, root};
    int64_t length = 0;
    for (int v = 0; v < nodes; ++v) {
        tree.branch[slotOf(v)] = Branch{pt[v].x, pt[v].y, slotOf(parent[v])};
        length += manhattan(pt[v], pt[parent[v]]);
    }
    tree.length = int(length);
    return tree;
}

Tree treeOfDistinct(int d, const int* x, const int* y, const DistinctPoints& distinct) {
    if (distinct.count <= maxTableDegree) {
        SmallTree small;
        shortestSmallTree(distinct.count, distinct.pt, small);
        return writeRecord(d, x, y, distinct, small.nodes, small.pt, small.parent, small.root);
    }
    if (distinct.count <= maxSplitNet) {
        SplitTree split;
        shortTreeBySplit(distinct.count, distinct.pt, split);
        return writeRecord(d, x, y, distinct, split.nodes, split.pt, split.parent, split.root);
    }
    GeneralTree general;
    shortTreeOfLargeNet(std::vector<Pt>(distinct.pt, distinct.pt + distinct.count), general);
    return writeRecord(d, x, y, distinct, int(general.pt.size()), general.pt.data(),
                       general.parent.data(), general.root);
}

// Small nets keep their working arrays on the stack.
const int stackLimit = 64;

}  // namespace

}  // namespace steiner

Tree flute(int d, int* x, int* y, int /*acc*/) {
    using namespace steiner;
    if (d <= 0) return Tree{0, 0, nullptr};
    if (d <= stackLimit) {
        int order[stackLimit], firstInput[stackLimit], of[stackLimit];
        Pt pt[stackLimit];
        DistinctPoints distinct{0, pt, firstInput, of};
        sortInputs(d, x, y, order);
        collectDistinct(d, x, y, order, distinct);
        return treeOfDistinct(d, x, y, distinct);
    }
    std::vector<int> order(d), firstInput(d), of(d);
    std::vector<Pt> pt(d);
    DistinctPoints distinct{0, pt.data(), firstInput.data(), of.data()};
    sortInputs(d, x, y, order.data());
    collectDistinct(d, x, y, order.data(), distinct);
    return treeOfDistinct(d, x, y, distinct);
}
