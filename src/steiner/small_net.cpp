#include "steiner/small_net.h"

#include <algorithm>

#include "core/assertions.h"
#include "steiner/topology_tables.h"

namespace steiner {

namespace {

int median3(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

int64_t threePoints(const Pt* p, SmallTree& tree) {
    tree.nodes = 4;
    tree.root = 0;
    tree.pt[3] = Pt{median3(p[0].x, p[1].x, p[2].x), median3(p[0].y, p[1].y, p[2].y)};
    tree.parent[0] = 0;
    tree.parent[1] = tree.parent[2] = 3;
    tree.parent[3] = 0;
    return manhattan(tree.pt[3], p[0]) + manhattan(tree.pt[3], p[1]) + manhattan(tree.pt[3], p[2]);
}

// The net as seen by the tables: which point is leaf i of the class
// representative, and the gaps in the representative's frame.
struct Frame {
    uint8_t leaf[maxTableDegree];
    int64_t gap[2 * maxTableDegree - 2];
};

// Ranks by y, then x. The points are in (x, y) order, so among equal y the
// lower index has the lower x; counting beats sorting at this size, with no
// branch to mispredict.
void rankByY(int n, const Pt* p, uint8_t* yRank, uint8_t* byY) {
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int j = 0; j < n; ++j) r += (p[j].y < p[i].y) | ((p[j].y == p[i].y) & (j < i));
        yRank[i] = uint8_t(r);
        byY[r] = uint8_t(i);
    }
}

TableLookup frameNet(int n, const Pt* p, Frame& frame) {
    uint8_t byX[maxTableDegree], byY[maxTableDegree], s[maxTableDegree] = {};
    for (int i = 0; i < n; ++i) byX[i] = uint8_t(i);
    rankByY(n, p, s, byY);
    const TableLookup found = lookupTopologies(n, permutationIndex(s, n));
    // The representative's x axis is the net's y axis when the symmetry swaps.
    const int sym = found.sym;
    const bool swap = sym & symSwap, flipX = sym & symFlipX, flipY = sym & symFlipY;
    const uint8_t* firstOrder = swap ? byY : byX;
    const uint8_t* secondOrder = swap ? byX : byY;
    const bool flipFirst = swap ? flipY : flipX, flipSecond = swap ? flipX : flipY;
    auto along = [swap](const Pt& q, bool first) { return int64_t(first != swap ? q.x : q.y); };
    for (int i = 0; i < n; ++i) frame.leaf[i] = firstOrder[flipFirst ? n - 1 - i : i];
    for (int g = 0; g + 1 < n; ++g) {
        const int a = flipFirst ? n - 2 - g : g, b = flipSecond ? n - 2 - g : g;
        frame.gap[g] = along(p[firstOrder[a + 1]], true) - along(p[firstOrder[a]], true);
        frame.gap[n - 1 + g] = along(p[secondOrder[b + 1]], false) - along(p[secondOrder[b]], false);
    }
    return found;
}

// Prices every entry on the inner gaps. Gap is int16_t when every gap fits,
// which lets the products pair up in vector lanes; no crossing count exceeds
// n, so the sums of such products fit in int32_t.
template <class Gap, class Sum>
size_t cheapestAs(const TableLookup& found, int n, const Frame& frame, int64_t& innerCost) {
    Gap gap[16] = {};
    for (int g = 1; g < n - 2; ++g) {
        gap[g - 1] = Gap(frame.gap[g]);
        gap[n - 4 + g] = Gap(frame.gap[n - 1 + g]);
    }
    size_t best = 0;
    Sum bestCost = 0;
    for (const InnerVector* e = found.begin; e != found.end; ++e) {
        Sum cost = 0;
        for (int g = 0; g < 16; ++g) cost += Sum(Gap((*e)[g]) * gap[g]);
        if (e == found.begin || cost < bestCost) {
            bestCost = cost;
            best = size_t(e - found.begin);
        }
    }
    innerCost = bestCost;
    return best;
}

// The cheapest entry's index; innerCost is its price on the inner gaps.
size_t cheapest(const TableLookup& found, int n, const Frame& frame, int64_t& innerCost) {
    TARVO_ASSERT(found.begin != found.end);
    int64_t widest = 0;
    for (int g = 0; g < 2 * n - 2; ++g) widest = std::max(widest, frame.gap[g]);
    if (widest < (1 << 15)) return cheapestAs<int16_t, int32_t>(found, n, frame, innerCost);
    return cheapestAs<int64_t, int64_t>(found, n, frame, innerCost);
}

// The placement, both axes in one pass: each inner node's range of best
// positions from its children's (their overlap, or the gap between them),
// then positions from the top, each node as close to its parent as its
// range allows. A leaf's range is its own coordinate, so clamping leaves
// them in place.
void placeAxes(const uint8_t (*child)[2], int n, int* xs, int* ys) {
    int xlo[maxSmallNodes], xhi[maxSmallNodes], ylo[maxSmallNodes], yhi[maxSmallNodes];
    for (int i = 0; i < n; ++i) {
        xlo[i] = xhi[i] = xs[i];
        ylo[i] = yhi[i] = ys[i];
    }
    for (int j = 0; j < n - 2; ++j) {
        const int a = child[j][0], b = child[j][1];
        const int lowX = std::max(xlo[a], xlo[b]), highX = std::min(xhi[a], xhi[b]);
        const int lowY = std::max(ylo[a], ylo[b]), highY = std::min(yhi[a], yhi[b]);
        xlo[n + j] = std::min(lowX, highX);
        xhi[n + j] = std::max(lowX, highX);
        ylo[n + j] = std::min(lowY, highY);
        yhi[n + j] = std::max(lowY, highY);
    }
    const int top = 2 * n - 3;
    xs[top] = std::clamp(xs[0], xlo[top], xhi[top]);
    ys[top] = std::clamp(ys[0], ylo[top], yhi[top]);
    for (int j = n - 3; j >= 0; --j)
        for (int c : child[j]) {
            xs[c] = std::clamp(xs[n + j], xlo[c], xhi[c]);
            ys[c] = std::clamp(ys[n + j], ylo[c], yhi[c]);
        }
}

// Node numbers: canonical leaf i is point leaf[i], inner node n+j is
// node n+j of the tree.
int64_t placeTopology(uint64_t rooted, int n, const Pt* p, const uint8_t* leaf, SmallTree& tree) {
    uint8_t child[maxTableDegree][2];
    for (int j = 0; j < n - 2; ++j) {
        child[j][0] = uint8_t(rootedChild(rooted, j, 0));
        child[j][1] = uint8_t(rootedChild(rooted, j, 1));
    }
    int xs[maxSmallNodes], ys[maxSmallNodes];
    for (int i = 0; i < n; ++i) {
        xs[i] = p[leaf[i]].x;
        ys[i] = p[leaf[i]].y;
    }
    placeAxes(child, n, xs, ys);
    tree.nodes = 2 * n - 2;
    tree.root = leaf[0];
    tree.parent[tree.root] = tree.root;
    for (int j = n; j < 2 * n - 2; ++j) tree.pt[j] = Pt{xs[j], ys[j]};
    tree.parent[2 * n - 3] = tree.root;
    int64_t length = manhattan(tree.pt[2 * n - 3], p[tree.root]);
    for (int j = 0; j < n - 2; ++j)
        for (int c : child[j]) {
            const int node = c < n ? leaf[c] : c;
            tree.parent[node] = n + j;
            length += manhattan(tree.pt[node], tree.pt[n + j]);
        }
    return length;
}

}  // namespace

int64_t shortestSmallTree(int n, const Pt* points, SmallTree& tree) {
    TARVO_ASSERT(n >= 1 && n <= maxTableDegree);
    for (int i = 0; i < n; ++i) tree.pt[i] = points[i];
    if (n <= 2) {
        tree.nodes = n;
        tree.root = 0;
        tree.parent[0] = 0;
        if (n == 2) tree.parent[1] = 0;
        return n == 2 ? manhattan(points[0], points[1]) : 0;
    }
    if (n == 3) return threePoints(points, tree);
    Frame frame;
    const TableLookup found = frameNet(n, points, frame);
    int64_t innerCost;
    const size_t best = cheapest(found, n, frame, innerCost);
    return placeTopology(rootedAt(found, best), n, points, frame.leaf, tree);
}

int64_t shortestSmallLength(int n, const Pt* points, SmallPlan& plan) {
    TARVO_ASSERT(n >= 1 && n <= maxTableDegree);
    if (n <= 2) return n == 2 ? manhattan(points[0], points[1]) : 0;
    if (n == 3) {  // the median star spans the bounding box once each way
        const int loY = std::min({points[0].y, points[1].y, points[2].y});
        const int hiY = std::max({points[0].y, points[1].y, points[2].y});
        return int64_t(points[2].x) - points[0].x + (int64_t(hiY) - loY);
    }
    Frame frame;
    const TableLookup found = frameNet(n, points, frame);
    int64_t innerCost;
    plan.rooted = rootedAt(found, cheapest(found, n, frame, innerCost));
    std::copy(frame.leaf, frame.leaf + n, plan.leaf);
    // Every topology crosses each outermost gap once.
    return innerCost + frame.gap[0] + frame.gap[n - 2] + frame.gap[n - 1] + frame.gap[2 * n - 3];
}

void prefetchSmallTree(int n, const Pt* points) {
    if (n < 4) return;  // solved without the tables
    uint8_t s[maxTableDegree] = {}, byY[maxTableDegree];
    rankByY(n, points, s, byY);
    prefetchTopologies(n, permutationIndex(s, n));
}

void placeSmallTree(int n, const Pt* points, const SmallPlan& plan, SmallTree& tree) {
    if (n <= 3) {
        shortestSmallTree(n, points, tree);
        return;
    }
    for (int i = 0; i < n; ++i) tree.pt[i] = points[i];
    placeTopology(plan.rooted, n, points, plan.leaf, tree);
}

}  // namespace steiner
