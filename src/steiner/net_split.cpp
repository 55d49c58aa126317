// Splits of a net at one point. For a split at rank `at` of an order, one
// part is the points of ranks 0..at, the other those of ranks at..n-1; both
// must have at most nine points.
//
// Exact part lengths are the cost, so the splits are priced first by an
// estimate from the parts' bounding boxes and looked at from the most
// promising on; the search stops once the estimates fall well behind the
// best split found.

#include "steiner/net_split.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/assertions.h"
#include "steiner/large_net.h"
#include "steiner/rectilinear_mst.h"

namespace steiner {

namespace {

const int64_t noLength = std::numeric_limits<int64_t>::max();

// The mean ratio of the shortest tree to the bounding box half perimeter, in
// thousandths, of m random points.
const int64_t boxFactor[maxTableDegree + 1] = {1000, 1000, 1000, 1000, 1061, 1126, 1186, 1248, 1310, 1366};

// How hard to look, per net size. The search stops at the first split whose
// estimate, scaled by stopAt (thousandths), reaches the best length found; a
// split is dropped when its smaller part's length plus the larger part's
// bounding box, scaled by dropAt, does. Larger nets then hand the best split to
// the large-net moves, and the largest also start those from the spanning
// tree, the shorter result kept. Each was chosen on random nets as the
// fastest that kept the mean length below its target for the size.
struct Effort {
    int64_t stopAt, dropAt;
    bool improve, spanningStart;
};

const Effort efforts[maxSplitNet - maxTableDegree] = {
    {950, 1050, false, false},  // 10 points
    {940, 1050, false, false},  // 11
    {900, 1000, true, false},   // 12
    {970, 1100, true, false},   // 13
    {970, 1100, true, true},    // 14
};

struct Box {
    int loX, hiX, loY, hiY;
    void add(const Pt& p) {
        loX = std::min(loX, p.x);
        hiX = std::max(hiX, p.x);
        loY = std::min(loY, p.y);
        hiY = std::max(hiY, p.y);
    }
    int64_t halfPerimeter() const { return int64_t(hiX) - loX + (int64_t(hiY) - loY); }
};

Box boxOf(const Pt& p) { return Box{p.x, p.x, p.y, p.y}; }

struct Candidate {
    int64_t estimate;  // in thousandths
    int axis, at;
    int64_t lowBox, highBox;  // the parts' bounding box half perimeters
};

class Splitter {
public:
    Splitter(int n, const Pt* points) : n_(n), p_(points) {
        // Ranks by (y, x): the points are in (x, y) order, so among equal y
        // the lower index has the lower x.
        for (int i = 0; i < n; ++i) {
            int r = 0;
            for (int j = 0; j < n; ++j) r += (p_[j].y < p_[i].y) | ((p_[j].y == p_[i].y) & (j < i));
            yRank_[i] = r;
            byY_[r] = i;
        }
    }

    // The points of a part in (x, y) order, with their numbers.
    int gather(int axis, bool low, int at, Pt* out, int* id) const {
        int m = 0;
        for (int i = 0; i < n_; ++i) {  // no branch on the point's side
            const int rank = axis == 0 ? i : yRank_[i];
            id[m] = i;
            out[m] = p_[i];
            m += low ? rank <= at : rank >= at;
        }
        return m;
    }

    int64_t partLength(int axis, bool low, int at, SmallPlan& plan) const {
        if (axis == 0)
            return low ? shortestSmallLength(at + 1, p_, plan) : shortestSmallLength(n_ - at, p_ + at, plan);
        Pt pts[maxTableDegree];
        int id[maxTableDegree];
        const int m = gather(axis, low, at, pts, id);
        return shortestSmallLength(m, pts, plan);
    }

    // Every split's estimate, best first.
    int candidates(Candidate* out) const {
        int count = 0;
        for (int axis = 0; axis < 2; ++axis) {
            auto pointAt = [&](int rank) { return p_[axis == 0 ? rank : byY_[rank]]; };
            Box prefix[maxSplitNet], suffix[maxSplitNet];
            prefix[0] = boxOf(pointAt(0));
            for (int r = 1; r < n_; ++r) (prefix[r] = prefix[r - 1]).add(pointAt(r));
            suffix[n_ - 1] = boxOf(pointAt(n_ - 1));
            for (int r = n_ - 2; r >= 0; --r) (suffix[r] = suffix[r + 1]).add(pointAt(r));
            for (int at = n_ - maxTableDegree; at < maxTableDegree; ++at) {
                const int64_t low = prefix[at].halfPerimeter(), high = suffix[at].halfPerimeter();
                const Candidate c{boxFactor[at + 1] * low + boxFactor[n_ - at] * high, axis, at, low, high};
                int j = count++;
                for (; j > 0 && out[j - 1].estimate > c.estimate; --j) out[j] = out[j - 1];
                out[j] = c;
            }
        }
        return count;
    }

    int sharedPoint(int axis, int at) const { return axis == 0 ? at : byY_[at]; }

private:
    int n_;
    const Pt* p_;
    int yRank_[maxSplitNet], byY_[maxSplitNet];
};

// Places a part's shortest tree into the net's tree: its points keep their
// numbers, its Steiner points take the next free ones. The part's tree is
// rerooted at `joint` when it is to hang from a node already placed.
void placePart(const Splitter& splitter, int axis, bool low, int at, const SmallPlan& plan, int joint,
               SplitTree& tree) {
    Pt pts[maxTableDegree];
    int id[maxSmallNodes];
    const int m = splitter.gather(axis, low, at, pts, id);
    SmallTree small;
    placeSmallTree(m, pts, plan, small);
    for (int i = m; i < small.nodes; ++i) {
        id[i] = tree.nodes++;
        tree.pt[id[i]] = small.pt[i];
    }
    int* parent = small.parent;
    if (joint >= 0) {
        const int j = int(std::find(id, id + m, joint) - id);
        TARVO_ASSERT(j < m);
        int child = j, v = parent[j];
        parent[j] = j;
        while (v != child) {
            const int up = parent[v];
            parent[v] = child;
            if (up == v) break;
            child = v;
            v = up;
        }
        for (int i = 0; i < small.nodes; ++i)
            if (i != j) tree.parent[id[i]] = id[parent[i]];
        return;
    }
    tree.root = id[small.root];
    for (int i = 0; i < small.nodes; ++i) tree.parent[id[i]] = id[parent[i]];
}

// Prim's algorithm; the points not yet joined are kept packed in front.
int64_t spanningLength(int n, const Pt* p) {
    int64_t x[maxSplitNet], y[maxSplitNet], reach[maxSplitNet];
    for (int i = 0; i < n; ++i) {
        x[i] = p[i].x;
        y[i] = p[i].y;
        reach[i] = noLength;
    }
    int64_t total = 0, curX = x[0], curY = y[0];
    for (int left = n - 1; left > 0; --left) {
        x[0] = x[left];  // slot 0 held the point just joined
        y[0] = y[left];
        reach[0] = reach[left];
        int next = 0;
        for (int k = 0; k < left; ++k) {
            const int64_t d = std::abs(x[k] - curX) + std::abs(y[k] - curY);
            reach[k] = std::min(reach[k], d);
            next = reach[k] < reach[next] ? k : next;
        }
        total += reach[next];
        curX = x[next];
        curY = y[next];
        std::swap(x[next], x[0]);
        std::swap(y[next], y[0]);
        std::swap(reach[next], reach[0]);
    }
    return total;
}

int64_t copyGeneral(const GeneralTree& general, int64_t length, SplitTree& tree) {
    tree.nodes = int(general.pt.size());
    tree.root = general.root;
    std::copy(general.pt.begin(), general.pt.end(), tree.pt);
    std::copy(general.parent.begin(), general.parent.end(), tree.parent);
    return length;
}

int64_t treeLength(const SplitTree& tree) {
    int64_t total = 0;
    for (int v = 0; v < tree.nodes; ++v) total += manhattan(tree.pt[v], tree.pt[tree.parent[v]]);
    return total;
}

}  // namespace

int64_t shortTreeBySplit(int n, const Pt* points, SplitTree& tree) {
    TARVO_ASSERT(n > maxTableDegree && n <= maxSplitNet);
    const Effort& effort = efforts[n - maxTableDegree - 1];
    Splitter splitter(n, points);
    Candidate order[2 * maxTableDegree];
    const int count = splitter.candidates(order);
    int64_t best = noLength;
    Candidate chosen{};
    SmallPlan plan[2], chosenPlan[2];  // by part, low then high
    for (int k = 0; k < count; ++k) {
        const Candidate& c = order[k];
        if (best != noLength && c.estimate * effort.stopAt >= best * 1000000) break;
        // The smaller part first: the larger is often not worth its look-up.
        const bool lowSmaller = c.at + 1 <= n - c.at;
        const int64_t first = splitter.partLength(c.axis, lowSmaller, c.at, plan[!lowSmaller]);
        if (best != noLength &&
            first * 1000 + effort.dropAt * (lowSmaller ? c.highBox : c.lowBox) >= best * 1000)
            continue;
        const int64_t total = first + splitter.partLength(c.axis, !lowSmaller, c.at, plan[lowSmaller]);
        if (total < best) {
            best = total;
            chosen = c;
            chosenPlan[0] = plan[0];
            chosenPlan[1] = plan[1];
        }
    }
    for (int i = 0; i < n; ++i) tree.pt[i] = points[i];
    tree.nodes = n;
    placePart(splitter, chosen.axis, true, chosen.at, chosenPlan[0], -1, tree);
    placePart(splitter, chosen.axis, false, chosen.at, chosenPlan[1], splitter.sharedPoint(chosen.axis, chosen.at),
              tree);
    TARVO_ASSERT(treeLength(tree) == best);
    const int64_t spanning = spanningLength(n, points);
    if (!effort.improve && best <= spanning) return best;

    const std::vector<Pt> all(points, points + n);
    GeneralTree general;
    if (effort.improve) {
        const std::vector<Pt> steiner(tree.pt + n, tree.pt + tree.nodes);
        std::vector<TreeEdge> edges;
        for (int v = 0; v < tree.nodes; ++v)
            if (v != tree.root) edges.push_back(TreeEdge{v, tree.parent[v]});
        const int64_t improved = improvedTree(all, steiner, edges, general);
        if (!effort.spanningStart && improved <= spanning) return copyGeneral(general, improved, tree);
        if (effort.spanningStart) {
            GeneralTree other;
            const int64_t fromSpanning = shortTreeOfLargeNet(all, other);
            return improved < fromSpanning ? copyGeneral(general, improved, tree)
                                           : copyGeneral(other, fromSpanning, tree);
        }
    }
    // The split is longer than the spanning tree: start from that instead.
    return copyGeneral(general, shortTreeOfLargeNet(all, general), tree);
}

}  // namespace steiner
