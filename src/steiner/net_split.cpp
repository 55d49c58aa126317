// Nets of 10 to 14 points from exact trees of at most nine.
//
// Outer points: n-9 points near the edge of the net are left out of an exact
// tree of the other nine and joined to it afterwards; the most promising few
// choices are solved.
//
// Splits: for a split at rank `at` of the x or y order (or, for 12 points, of
// x + y or x - y), one side is the points of ranks 0..at, the other those of
// ranks at..n-1 (both at most nine points), each solved exactly. Exact
// lengths are the cost, so the splits are priced first by an estimate from
// the sides' bounding boxes and looked at from the most promising on, with
// length-only look-ups, against the best tree found so far.

#include "steiner/net_split.h"

#include <algorithm>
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

// How hard to look, per net size: how many choices of outer points to leave
// out (bestWithoutOutliers), then whether to search the splits. That search
// stops at the first split whose estimate, scaled by stopAt (thousandths;
// 0: never), reaches the best length found, and drops a split when its
// smaller side's length plus the larger side's bounding box, scaled by
// dropAt, does. Nets of 14 points then hand the best tree to the large-net
// moves. Each was chosen on random nets as about the fastest that kept the
// mean length below its target for the size.
struct Effort {
    int orders;  // of the split search: by x and y, or also by x + y and x - y
    int outlierTries;
    bool splitSearch;
    int64_t stopAt, dropAt;
    bool improve;
};

const Effort efforts[maxSplitNet - maxTableDegree] = {
    {2, 2, false, 0, 0, false},       // 10 points
    {2, 2, true, 1100, 1200, false},  // 11
    {4, 2, true, 0, 1000, false},     // 12
    {2, 1, true, 0, 1150, false},     // 13
    {2, 4, true, 0, 1100, true},      // 14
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
    int64_t lowBox, highBox;  // the sides' bounding box half perimeters
};

const int maxOrders = 4;

class Splitter {
public:
    // Orders 1 to 3 (by y, by x + y, by x - y) are computed for the first
    // `orders`; order 0 is the points' own (x, y) order.
    Splitter(int n, const Pt* points, int orders) : n_(n), p_(points), orders_(orders) {
        for (int axis = 1; axis < orders; ++axis) {
            int64_t key[maxSplitNet];
            for (int i = 0; i < n; ++i)
                key[i] = axis == 1   ? p_[i].y
                         : axis == 2 ? int64_t(p_[i].x) + p_[i].y
                                     : int64_t(p_[i].x) - p_[i].y;
            // Ties go by (x, y) order, the points' own; counting beats
            // sorting at this size.
            for (int i = 0; i < n; ++i) {
                int r = 0;
                for (int j = 0; j < n; ++j) r += (key[j] < key[i]) | ((key[j] == key[i]) & (j < i));
                rank_[axis][i] = r;
                byRank_[axis][r] = i;
            }
        }
    }

    // The points of a side in (x, y) order, with their numbers. Every point
    // is written and kept only when on the side, so out and id must hold
    // all n.
    int gather(int axis, bool low, int at, Pt* out, int* id) const {
        int m = 0;
        for (int i = 0; i < n_; ++i) {  // no branch on the point's side
            const int rank = axis == 0 ? i : rank_[axis][i];
            id[m] = i;
            out[m] = p_[i];
            m += low ? rank <= at : rank >= at;
        }
        return m;
    }

    int64_t sideLength(int axis, bool low, int at, SmallPlan& plan) const {
        if (axis == 0)
            return low ? shortestSmallLength(at + 1, p_, plan) : shortestSmallLength(n_ - at, p_ + at, plan);
        Pt pts[maxSplitNet];
        int id[maxSplitNet];
        const int m = gather(axis, low, at, pts, id);
        return shortestSmallLength(m, pts, plan);
    }

    // Every split's estimate, best first.
    int candidates(Candidate* out) const {
        int count = 0;
        for (int axis = 0; axis < orders_; ++axis) {
            auto pointAt = [&](int rank) { return p_[axis == 0 ? rank : byRank_[axis][rank]]; };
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

    int sharedPoint(int axis, int at) const { return axis == 0 ? at : byRank_[axis][at]; }
    int byY(int rank) const { return byRank_[1][rank]; }

private:
    int n_;
    const Pt* p_;
    int orders_;
    int rank_[maxOrders][maxSplitNet], byRank_[maxOrders][maxSplitNet];
};

// Places a side's shortest tree into the net's tree: its points keep their
// numbers, its Steiner points take the next free ones. The side's tree is
// rerooted at `joint` when it is to hang from a node already placed.
void placeSide(const Splitter& splitter, int axis, bool low, int at, const SmallPlan& plan, int joint,
               SplitTree& tree) {
    Pt pts[maxSplitNet];
    static_assert(maxSmallNodes >= maxSplitNet, "a side's numbers fit beside its Steiner points");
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

// The best split whose length is below `bar`, placed in the tree; else the
// tree is left alone and bar returned.
int64_t bestSplit(const Splitter& splitter, int n, const Pt* points, const Effort& effort, int64_t bar,
                  SplitTree& tree) {
    Candidate order[maxOrders * maxTableDegree];
    const int count = splitter.candidates(order);
    int64_t best = bar;
    Candidate chosen{-1, 0, 0, 0, 0};
    SmallPlan plan[2], chosenPlan[2];  // by side, low then high
    for (int k = 0; k < count; ++k) {
        const Candidate& c = order[k];
        if (effort.stopAt > 0 && best != noLength && c.estimate * effort.stopAt >= best * 1000000) break;
        // The smaller side first: the larger is often not worth its look-up.
        // Its bounding box is a lower bound of its length, so when that drops
        // the split, so would the length.
        const bool lowSmaller = c.at + 1 <= n - c.at;
        const int64_t largerBound = effort.dropAt * (lowSmaller ? c.highBox : c.lowBox);
        const int64_t smallerBox = lowSmaller ? c.lowBox : c.highBox;
        if (best != noLength && smallerBox * 1000 + largerBound >= best * 1000) continue;
        const int64_t first = splitter.sideLength(c.axis, lowSmaller, c.at, plan[!lowSmaller]);
        if (best != noLength && first * 1000 + largerBound >= best * 1000) continue;
        const int64_t total = first + splitter.sideLength(c.axis, !lowSmaller, c.at, plan[lowSmaller]);
        if (total < best) {
            best = total;
            chosen = c;
            chosenPlan[0] = plan[0];
            chosenPlan[1] = plan[1];
        }
    }
    if (chosen.estimate < 0) return bar;
    for (int i = 0; i < n; ++i) tree.pt[i] = points[i];
    tree.nodes = n;
    placeSide(splitter, chosen.axis, true, chosen.at, chosenPlan[0], -1, tree);
    const int shared = splitter.sharedPoint(chosen.axis, chosen.at);
    placeSide(splitter, chosen.axis, false, chosen.at, chosenPlan[1], shared, tree);
    TARVO_ASSERT(treeLength(tree) == best);
    return best;
}

// The distance from point p to edge (v, parent of v).
int64_t distanceToEdge(const SplitTree& tree, int p, int v) {
    return distanceToBox(tree.pt[p], tree.pt[v], tree.pt[tree.parent[v]]);
}

// The tree's edge nearest point p, named by its lower node, and the
// distance. Nodes with a negative parent are not in the tree yet; the root's
// edge is its point.
int nearestEdge(const SplitTree& tree, int p, int64_t& nearest) {
    nearest = noLength;
    int edge = -1;
    for (int v = 0; v < tree.nodes; ++v) {
        const int64_t d = tree.parent[v] < 0 ? noLength : distanceToEdge(tree, p, v);
        edge = d < nearest ? v : edge;
        nearest = std::min(nearest, d);
    }
    return edge;
}

// Joins point p, not yet in the tree, to edge (u, parent of u) at the edge's
// point nearest p: an end, p itself, or a new Steiner point. Returns the
// nodes whose edge to their parent is new.
int join(SplitTree& tree, int p, int u, int* changed) {
    const Pt at = tree.pt[p];
    const int w = tree.parent[u];
    const Pt q = closestInBox(at, tree.pt[u], tree.pt[w]);
    if (q == tree.pt[u] || q == tree.pt[w]) {
        tree.parent[p] = q == tree.pt[u] ? u : w;
        changed[0] = p;
        return 1;
    }
    if (q == at) {
        tree.parent[p] = w;
        tree.parent[u] = p;
        changed[0] = p;
        changed[1] = u;
        return 2;
    }
    const int s = tree.nodes++;
    tree.pt[s] = q;
    tree.parent[s] = w;
    tree.parent[u] = s;
    tree.parent[p] = s;
    changed[0] = s;
    changed[1] = u;
    changed[2] = p;
    return 3;
}

// Joins the points, none in the tree yet, nearest first. A join changes
// only the edges it adds and the one it splits, so the other points' nearest
// edges are searched again only when theirs was split. Returns the added
// length.
int64_t joinAll(SplitTree& tree, int* points, int count) {
    int edge[maxSplitNet - maxTableDegree];
    int64_t distance[maxSplitNet - maxTableDegree];
    for (int i = 0; i < count; ++i) edge[i] = nearestEdge(tree, points[i], distance[i]);
    int64_t total = 0;
    for (; count > 0; --count) {
        int next = 0;
        for (int i = 1; i < count; ++i) next = distance[i] < distance[next] ? i : next;
        const int p = points[next], split = edge[next];
        total += distance[next];
        int changed[3];
        const int changes = join(tree, p, split, changed);
        points[next] = points[count - 1];
        edge[next] = edge[count - 1];
        distance[next] = distance[count - 1];
        for (int i = 0; i + 1 < count; ++i) {
            if (edge[i] == split) {
                edge[i] = nearestEdge(tree, points[i], distance[i]);
                continue;
            }
            for (int c = 0; c < changes; ++c) {
                const int64_t d = distanceToEdge(tree, points[i], changed[c]);
                if (d < distance[i]) {
                    distance[i] = d;
                    edge[i] = changed[c];
                }
            }
        }
    }
    return total;
}

// Leaves n-9 outer points out (among the two least and two greatest by x and
// by y), solves the other nine exactly and joins the left-out points, nearest
// first, to the tree. Outer points are often leaves of a shortest
// tree reached by one straight run, where this is exact. Of every choice of
// points to leave out, the `tries` with the least estimate (the nine's
// bounding box, scaled as a tree of nine, plus each left-out point's
// distance to its nearest neighbour) are solved.
int64_t bestWithoutOutliers(const Splitter& splitter, int n, const Pt* points, int tries, SplitTree& tree) {
    const int out = n - maxTableDegree;
    const int maxOuter = 8, maxTries = 8;
    TARVO_ASSERT(out >= 1 && tries <= maxTries);
    int outer[maxOuter], outerCount = 0;
    const int byY[4] = {splitter.byY(0), splitter.byY(n - 1), splitter.byY(1), splitter.byY(n - 2)};
    for (int c : {0, n - 1, byY[0], byY[1], 1, n - 2, byY[2], byY[3]})
        if (std::find(outer, outer + outerCount, c) == outer + outerCount) outer[outerCount++] = c;
    int64_t nearest[maxOuter];
    for (int k = 0; k < outerCount; ++k) {
        nearest[k] = noLength;
        for (int i = 0; i < n; ++i)
            if (i != outer[k]) nearest[k] = std::min(nearest[k], manhattan(points[i], points[outer[k]]));
    }
    // The cheapest choices by estimate, as masks of the points left out.
    int choice[maxTries], count = 0;
    int64_t estimate[maxTries];
    // Every set of `out` of the outer points, as the next larger number with
    // as many bits set.
    for (int pick = (1 << out) - 1; pick < 1 << outerCount;
         pick = ((pick & -pick) + pick) | (((pick ^ ((pick & -pick) + pick)) >> 2) / (pick & -pick))) {
        int left = 0;
        int64_t e = 0;
        for (int k = 0; k < outerCount; ++k)
            if (pick >> k & 1) {
                left |= 1 << outer[k];
                e += 1000 * nearest[k];
            }
        // The nine's extremes: the first ranks not left out.
        int loX = 0, hiX = n - 1, loY = 0, hiY = n - 1;
        while (left >> loX & 1) ++loX;
        while (left >> hiX & 1) --hiX;
        while (left >> splitter.byY(loY) & 1) ++loY;
        while (left >> splitter.byY(hiY) & 1) --hiY;
        const int64_t width = int64_t(points[hiX].x) - points[loX].x;
        const int64_t height = int64_t(points[splitter.byY(hiY)].y) - points[splitter.byY(loY)].y;
        e += boxFactor[maxTableDegree] * (width + height);
        if (count == tries && e >= estimate[count - 1]) continue;
        int j = count < tries ? count++ : count - 1;
        for (; j > 0 && estimate[j - 1] > e; --j) {
            estimate[j] = estimate[j - 1];
            choice[j] = choice[j - 1];
        }
        estimate[j] = e;
        choice[j] = left;
    }
    if (count == 0) return noLength;  // too few outer points
    // The nine of every choice, their table entries asked for at once. Every
    // point is written, kept only when not left out: a row holds all n.
    Pt nine[maxTries][maxSplitNet];
    for (int k = 0; k < count; ++k) {
        for (int i = 0, m = 0; i < n; ++i) {
            nine[k][m] = points[i];
            m += !(choice[k] >> i & 1);
        }
        prefetchSmallTree(maxTableDegree, nine[k]);
    }
    int64_t best = noLength;
    SplitTree trial;
    for (int k = 0; k < count; ++k) {
        int id[maxSmallNodes], left[maxSplitNet - maxTableDegree], m = 0, l = 0;
        for (int i = 0; i < n; ++i) {
            if (choice[k] >> i & 1) {
                left[l++] = i;
                continue;
            }
            id[m++] = i;
        }
        SmallTree small;
        int64_t length = shortestSmallTree(maxTableDegree, nine[k], small);
        trial.nodes = n;
        for (int i = 0; i < n; ++i) {
            trial.pt[i] = points[i];
            trial.parent[i] = -1;
        }
        for (int v = maxTableDegree; v < small.nodes; ++v) {
            id[v] = trial.nodes++;
            trial.pt[id[v]] = small.pt[v];
        }
        for (int v = 0; v < small.nodes; ++v) trial.parent[id[v]] = id[small.parent[v]];
        trial.root = id[small.root];
        length += joinAll(trial, left, l);
        if (length < best) {
            best = length;
            tree = trial;
        }
    }
    TARVO_ASSERT(treeLength(tree) == best);
    return best;
}

}  // namespace

int64_t shortTreeBySplit(int n, const Pt* points, SplitTree& tree) {
    TARVO_ASSERT(n > maxTableDegree && n <= maxSplitNet);
    const Effort& effort = efforts[n - maxTableDegree - 1];
    Splitter splitter(n, points, effort.orders);
    int64_t best = noLength;
    if (effort.outlierTries > 0)
        best = bestWithoutOutliers(splitter, n, points, effort.outlierTries, tree);
    if (effort.splitSearch || best == noLength) best = bestSplit(splitter, n, points, effort, best, tree);
    const int64_t spanning = spanningTreeLength(n, points);
    if (!effort.improve && best <= spanning) return best;

    const std::vector<Pt> all(points, points + n);
    GeneralTree general;
    if (effort.improve) {
        const std::vector<Pt> steiner(tree.pt + n, tree.pt + tree.nodes);
        std::vector<TreeEdge> edges;
        for (int v = 0; v < tree.nodes; ++v)
            if (v != tree.root) edges.push_back(TreeEdge{v, tree.parent[v]});
        const int64_t improved = improvedTree(all, steiner, edges, general);
        if (improved <= spanning) return copyGeneral(general, improved, tree);
    }
    // Longer than the spanning tree: start from that instead.
    return copyGeneral(general, shortTreeOfLargeNet(all, general), tree);
}

}  // namespace steiner
