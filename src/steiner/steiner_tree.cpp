// Rectilinear Steiner trees: a minimum spanning tree over the terminals and a
// few Steiner points, improved by iterated 1-Steiner on small nets and by
// merging adjacent edges at their median point on every net, then rebuilt as
// the spanning tree of the points kept, with useless Steiner points removed.

#include "steiner/steiner_tree.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "core/assertions.h"

namespace {

struct Pt {
    int x, y;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
    bool operator<(const Pt& o) const { return x != o.x ? x < o.x : y < o.y; }
};

// Up to this many terminals the Hanan grid is searched for Steiner points
// (about d^2 candidates, each priced by an O(d^2) spanning tree).
const int hananLimit = 10;

int64_t dist(const Pt& a, const Pt& b) {
    return std::llabs(int64_t(a.x) - b.x) + std::llabs(int64_t(a.y) - b.y);
}

int median3(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Prim's algorithm with linear scans; parent[0] = 0. Returns the length.
int64_t spanningTree(const std::vector<Pt>& pts, std::vector<int>& parent) {
    const size_t n = pts.size();
    parent.assign(n, 0);
    if (n < 2) return 0;
    const int64_t far = std::numeric_limits<int64_t>::max();
    std::vector<int64_t> reach(n, far);
    std::vector<char> inTree(n, 0);
    int64_t length = 0;
    size_t current = 0;
    for (size_t round = 1; round < n; ++round) {
        inTree[current] = 1;
        size_t next = 0;
        int64_t best = far;
        for (size_t j = 0; j < n; ++j) {
            if (inTree[j]) continue;
            const int64_t d = dist(pts[j], pts[current]);
            if (d < reach[j]) {
                reach[j] = d;
                parent[j] = int(current);
            }
            if (reach[j] < best) {
                best = reach[j];
                next = j;
            }
        }
        length += best;
        current = next;
    }
    return length;
}

// A tree over points: the first `terminals` points must stay, the others are
// Steiner points that may be dropped (dead).
struct Graph {
    std::vector<Pt> pts;
    std::vector<std::vector<int>> adj;
    std::vector<char> dead;
    int terminals = 0;

    int add(const Pt& p) {
        pts.push_back(p);
        adj.emplace_back();
        dead.push_back(0);
        return int(pts.size() - 1);
    }
    void link(int a, int b) {
        adj[a].push_back(b);
        adj[b].push_back(a);
    }
    void unlink(int a, int b) {
        adj[a].erase(std::find(adj[a].begin(), adj[a].end(), b));
        adj[b].erase(std::find(adj[b].begin(), adj[b].end(), a));
    }
};

Graph treeOver(const std::vector<Pt>& pts, int terminals) {
    Graph g;
    g.terminals = terminals;
    for (const Pt& p : pts) g.add(p);
    std::vector<int> parent;
    spanningTree(pts, parent);
    for (size_t i = 1; i < pts.size(); ++i) g.link(int(i), parent[i]);
    return g;
}

// Steiner points of degree 1 go, those of degree 2 are bridged (never longer
// by the triangle inequality). What stays has degree 3 or more, so there are
// at most terminals - 2 of them.
void pruneSteiner(Graph& g) {
    std::vector<int> work;
    for (int v = g.terminals; v < int(g.pts.size()); ++v) work.push_back(v);
    while (!work.empty()) {
        const int v = work.back();
        work.pop_back();
        if (g.dead[v] || g.adj[v].size() > 2) continue;
        const std::vector<int> around = g.adj[v];
        for (int a : around) g.unlink(v, a);
        if (around.size() == 2) g.link(around[0], around[1]);
        g.dead[v] = 1;
        for (int a : around)
            if (a >= g.terminals) work.push_back(a);
    }
}

// Replaces two edges v-a, v-b by a star at the median of v, a and b while
// that shortens the tree. The number of new points is bounded so that the
// work stays linear per pass.
void mergeAtMedians(Graph& g) {
    size_t budget = 2 * size_t(g.terminals) + 8;
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        for (int v = 0; v < int(g.pts.size()) && budget > 0; ++v) {
            while (budget > 0) {
                const std::vector<int>& around = g.adj[v];
                int64_t bestGain = 0;
                int bestA = -1, bestB = -1;
                Pt bestS{0, 0};
                for (size_t i = 0; i < around.size(); ++i)
                    for (size_t j = i + 1; j < around.size(); ++j) {
                        const Pt& p = g.pts[v];
                        const Pt& a = g.pts[around[i]];
                        const Pt& b = g.pts[around[j]];
                        const Pt s{median3(p.x, a.x, b.x), median3(p.y, a.y, b.y)};
                        const int64_t gain =
                            dist(p, a) + dist(p, b) - dist(p, s) - dist(a, s) - dist(b, s);
                        if (gain > bestGain) {
                            bestGain = gain;
                            bestA = around[i];
                            bestB = around[j];
                            bestS = s;
                        }
                    }
                if (bestGain <= 0) break;
                g.unlink(v, bestA);
                g.unlink(v, bestB);
                const int s = g.add(bestS);
                g.link(s, v);
                g.link(s, bestA);
                g.link(s, bestB);
                --budget;
                changed = true;
            }
        }
        if (!changed) break;
    }
}

// The live Steiner points of g that coincide with no terminal and no earlier
// Steiner point.
std::vector<Pt> distinctSteinerPoints(const Graph& g) {
    std::set<Pt> taken(g.pts.begin(), g.pts.begin() + g.terminals);
    std::vector<Pt> result;
    for (size_t v = g.terminals; v < g.pts.size(); ++v)
        if (!g.dead[v] && taken.insert(g.pts[v]).second) result.push_back(g.pts[v]);
    return result;
}

// Iterated 1-Steiner: adds the Hanan point that shortens the spanning tree
// most, drops Steiner points the tree no longer branches at, and repeats.
std::vector<Pt> hananSteinerPoints(const std::vector<Pt>& terminals) {
    std::vector<int> xs, ys;
    for (const Pt& p : terminals) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<Pt> pts = terminals;
    std::vector<int> parent;
    int64_t length = spanningTree(pts, parent);
    for (size_t round = 0; round < terminals.size(); ++round) {
        const std::set<Pt> present(pts.begin(), pts.end());
        int64_t bestLength = length;
        Pt best{0, 0};
        for (int x : xs)
            for (int y : ys) {
                const Pt c{x, y};
                if (present.count(c)) continue;
                pts.push_back(c);
                const int64_t l = spanningTree(pts, parent);
                pts.pop_back();
                if (l < bestLength) {
                    bestLength = l;
                    best = c;
                }
            }
        if (bestLength == length) break;
        pts.push_back(best);
        Graph g = treeOver(pts, int(terminals.size()));
        pruneSteiner(g);
        pts = terminals;
        for (const Pt& s : distinctSteinerPoints(g)) pts.push_back(s);
        length = spanningTree(pts, parent);
    }
    return std::vector<Pt>(pts.begin() + terminals.size(), pts.end());
}

// The spanning tree over the terminals and the distinct Steiner points of g,
// with useless Steiner points removed and the rest renumbered after the
// terminals.
Graph finalTree(const Graph& g) {
    std::vector<Pt> pts(g.pts.begin(), g.pts.begin() + g.terminals);
    for (const Pt& s : distinctSteinerPoints(g)) pts.push_back(s);
    Graph t = treeOver(pts, g.terminals);
    pruneSteiner(t);
    Graph out;
    out.terminals = t.terminals;
    std::vector<int> newId(t.pts.size(), -1);
    for (size_t v = 0; v < t.pts.size(); ++v)
        if (!t.dead[v]) newId[v] = out.add(t.pts[v]);
    for (size_t v = 0; v < t.pts.size(); ++v)
        for (int a : t.adj[v])
            if (int(v) < a) out.link(newId[v], newId[a]);
    return out;
}

// Writes the tree into the node array, rooted at terminal 0; spare slots sit
// on the root.
Tree toBranches(const Graph& g, int d) {
    Tree tree;
    tree.deg = d;
    tree.length = 0;
    const int slots = std::max(2 * d - 2, 1);
    tree.branch = static_cast<Branch*>(std::malloc(sizeof(Branch) * slots));
    TARVO_ASSERT(tree.branch != nullptr);
    const int nodes = int(g.pts.size());
    TARVO_ASSERT(nodes <= slots);
    for (int i = 0; i < slots; ++i) tree.branch[i] = Branch{g.pts[0].x, g.pts[0].y, 0};
    std::vector<int> queue{0};
    std::vector<char> seen(nodes, 0);
    seen[0] = 1;
    int64_t length = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int v = queue[head];
        tree.branch[v].x = g.pts[v].x;
        tree.branch[v].y = g.pts[v].y;
        for (int a : g.adj[v]) {
            if (seen[a]) continue;
            seen[a] = 1;
            tree.branch[a].n = v;
            length += dist(g.pts[a], g.pts[v]);
            queue.push_back(a);
        }
    }
    TARVO_ASSERT(int(queue.size()) == nodes);
    tree.length = int(length);
    return tree;
}

}  // namespace

void readLUT() {}

Tree flute(int d, int* x, int* y, int /*acc*/) {
    if (d <= 0) return Tree{0, 0, nullptr};
    std::vector<Pt> terminals(d);
    for (int i = 0; i < d; ++i) terminals[i] = Pt{x[i], y[i]};

    std::vector<Pt> pts = terminals;
    if (d == 3)
        pts.push_back(Pt{median3(x[0], x[1], x[2]), median3(y[0], y[1], y[2])});
    else if (d <= hananLimit)
        for (const Pt& s : hananSteinerPoints(terminals)) pts.push_back(s);
    Graph g = treeOver(pts, d);
    mergeAtMedians(g);
    return toBranches(finalTree(g), d);
}
