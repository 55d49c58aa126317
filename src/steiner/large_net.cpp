// Large nets: the rectilinear minimum spanning tree is improved by two kinds
// of moves.
//
// Edge substitution: a node is joined to a nearby edge at the edge's closest
// point, and the longest edge on the cycle this closes is removed.
//
// Windows: a connected piece of the tree whose terminals (its net points, and
// its nodes with edges leaving it) number at most nine is replaced by a
// shortest tree over those terminals, from the tables, when that is shorter.
// The rest of the tree meets the piece only at its terminals, so the result
// is again a tree.
//
// Both moves only ever shorten the tree.

#include "steiner/large_net.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/assertions.h"
#include "steiner/rectilinear_mst.h"

namespace steiner {

namespace {

const int maxDegree = 8;         // adjacency slots of a node
const int windowNodeLimit = 24;  // nodes grown into one window at most

struct Node {
    Pt pt{0, 0};
    int degree = 0;
    int adj[maxDegree];
    // When the node last changed, (for a net point) when its window was last
    // found optimal: a window none of whose nodes changed since is not solved
    // again, and when its substitution search last ran.
    uint64_t changedAt = 1, settledAt = 0, searchedAt = 0;
    // Scratch of the current search or window, valid while mark == stamp_.
    unsigned mark = 0;
    int outside = 0;  // a window member's neighbours outside the window
    unsigned frontierMark = 0;  // on the window's frontier while == stamp_,
    int frontierSlot = 0;       // at this place of it
    int via = -1;     // a searched node's parent towards the start
    int64_t longest = 0;  // longest edge on the path from the start, and its ends
    int longestA = -1, longestB = -1;
};

// The tree being improved: nodes 0..n-1 are the net points, the others
// Steiner points in reusable slots (a tree whose Steiner points all have
// three or more neighbours has at most n-2). A move that would give a node
// more than maxDegree neighbours is skipped.
class SteinerGraph {
public:
    SteinerGraph(const std::vector<Pt>& points, const std::vector<TreeEdge>& edges);
    SteinerGraph(const std::vector<Pt>& points, const std::vector<Pt>& steiner,
                 const std::vector<TreeEdge>& edges);

    int slots() const { return int(node_.size()); }
    int netPoints() const { return n_; }
    bool alive(int v) const { return node_[v].degree > 0; }
    // Each returns whether it changed the tree.
    bool substituteAt(int p, int searchLimit);
    bool substituteAnywhere(int p);
    // Whether p's edges changed since its last substitution search.
    bool changedSinceSearch(int p) const { return node_[p].changedAt > node_[p].searchedAt; }
    bool improveWindow(int seed);
    void limitWindows(int terminals) { windowTerminals_ = terminals; }
    int64_t longestEdgeAt(int v) const {
        int64_t longest = 0;
        for (int i = 0; i < node_[v].degree; ++i) longest = std::max(longest, length(v, neighbours(v)[i]));
        return longest;
    }
    int64_t write(GeneralTree& out) const;
    // The nodes of the window last grown.
    const std::vector<int>& lastWindow() const { return members_; }

private:
    const int* neighbours(int v) const { return node_[v].adj; }
    bool fits(int v, int extra) const { return node_[v].degree + extra <= maxDegree; }
    int64_t length(int a, int b) const { return manhattan(node_[a].pt, node_[b].pt); }
    void link(int a, int b);
    void unlink(int a, int b);
    int newSteiner(const Pt& p);
    void dropUselessSteiner(int v);
    void join(int p, int x, int y, const Pt& at);
    void substitute(int p, int x, int y, int cutA, int cutB);

    bool isTerminal(int v) const { return v < n_ || node_[v].outside > 0; }
    void grow(int seed);
    bool tryAdd(int u, int& terminalCount);
    bool replaceWindow(int64_t oldLength);

    int n_;
    std::vector<Node> node_;
    std::vector<int> freeSlots_;
    uint64_t clock_ = 1;
    unsigned stamp_ = 0;
    int windowTerminals_ = maxTableDegree;  // terminals of a window at most
    std::vector<int> members_, terminals_, frontier_, reached_;
    std::vector<int64_t> frontierDistance_;
    int frontierCount_ = 0;
    int64_t windowLength_ = 0;  // of the edges inside the window
    // Whole-tree substitution searches read the tree hung from point 0, in
    // preorder, rebuilt when the tree has changed since: per place the node,
    // its parent's place, its point and the edge up. Per search, the places
    // on the start's path to the root, and per place the longest edge on
    // its path from the start and the place below that edge.
    void hangFromRoot();
    uint64_t hungAt_ = 0;
    int hungCount_ = 0;
    std::vector<int> placeNode_, placeParent_, placeOf_, cameFrom_, stack_, cutBelow_;
    std::vector<Pt> placePt_;
    std::vector<int64_t> edgeUp_, longest_;
    std::vector<char> onPath_;
};

SteinerGraph::SteinerGraph(const std::vector<Pt>& points, const std::vector<TreeEdge>& edges)
    : SteinerGraph(points, {}, edges) {}

SteinerGraph::SteinerGraph(const std::vector<Pt>& points, const std::vector<Pt>& steiner,
                           const std::vector<TreeEdge>& edges)
    : n_(int(points.size())), node_(2 * points.size() + 16) {
    for (int v = 0; v < n_; ++v) node_[v].pt = points[v];
    for (size_t s = 0; s < steiner.size(); ++s) node_[n_ + s].pt = steiner[s];
    for (int s = slots() - 1; s >= n_ + int(steiner.size()); --s) freeSlots_.push_back(s);
    for (const TreeEdge& e : edges) link(e.a, e.b);
    members_.reserve(windowNodeLimit);
    frontier_.resize(slots());
    frontierDistance_.resize(slots());
    for (std::vector<int>* a : {&placeNode_, &placeParent_, &placeOf_, &cameFrom_, &cutBelow_})
        a->resize(slots());
    placePt_.resize(slots());
    edgeUp_.resize(slots());
    longest_.resize(slots());
    onPath_.assign(slots(), 0);
}

void SteinerGraph::link(int a, int b) {
    TARVO_ASSERT(fits(a, 1) && fits(b, 1));
    node_[a].adj[node_[a].degree++] = b;
    node_[b].adj[node_[b].degree++] = a;
    node_[a].changedAt = node_[b].changedAt = ++clock_;
}

void SteinerGraph::unlink(int a, int b) {
    for (int v : {a, b}) {
        Node& nv = node_[v];
        int* at = std::find(nv.adj, nv.adj + nv.degree, v == a ? b : a);
        TARVO_ASSERT(at != nv.adj + nv.degree);
        *at = nv.adj[--nv.degree];
        nv.changedAt = ++clock_;
    }
}

int SteinerGraph::newSteiner(const Pt& p) {
    TARVO_ASSERT(!freeSlots_.empty());
    const int s = freeSlots_.back();
    freeSlots_.pop_back();
    node_[s].pt = p;
    return s;
}

// A Steiner point left with one neighbour goes; with two, it is bridged by
// one edge, which is never longer.
void SteinerGraph::dropUselessSteiner(int v) {
    while (v >= n_ && node_[v].degree > 0 && node_[v].degree <= 2) {
        const int a = neighbours(v)[0];
        if (node_[v].degree == 2) {
            const int b = neighbours(v)[1];
            unlink(v, a);
            unlink(v, b);
            link(a, b);
            freeSlots_.push_back(v);
            return;
        }
        unlink(v, a);
        freeSlots_.push_back(v);
        v = a;
    }
}

// Joins p to edge (x, y) at point `at` of its box: at an end, at p itself
// (p splits the edge), or at a new Steiner point.
void SteinerGraph::join(int p, int x, int y, const Pt& at) {
    int joint = at == node_[x].pt ? x : at == node_[y].pt ? y : -1;
    if (joint >= 0) {
        link(p, joint);
        return;
    }
    unlink(x, y);
    if (at == node_[p].pt) {
        link(x, p);
        link(p, y);
        return;
    }
    joint = newSteiner(at);
    link(x, joint);
    link(joint, y);
    link(p, joint);
}

// Looks at the edges among the searchLimit nodes nearest p in the tree (p and
// its neighbours when searchLimit is 0): joining p to edge (x, y), x the end
// nearer p, closes a cycle through p's path to x, whose longest edge then
// goes. Applies the best such move.
bool SteinerGraph::substituteAt(int p, int searchLimit) {
    if (!fits(p, 2)) return false;
    const int limit = searchLimit > 0 ? searchLimit : 1 + node_[p].degree;
    ++stamp_;
    reached_.assign(1, p);
    Node& start = node_[p];
    start.mark = stamp_;
    start.via = p;
    start.longest = -1;
    int64_t bestGain = 0;
    int bestX = -1, bestY = -1;
    for (size_t head = 0; head < reached_.size(); ++head) {
        const int x = reached_[head];
        const Node& nx = node_[x];
        for (int i = 0; i < nx.degree; ++i) {
            const int y = nx.adj[i];
            if (y == nx.via) continue;
            if (nx.longest > bestGain && x != p) {  // else no gain can beat the best
                const int64_t gain = nx.longest - distanceToBox(start.pt, nx.pt, node_[y].pt);
                if (gain > bestGain && fits(y, 1)) {
                    bestGain = gain;
                    bestX = x;
                    bestY = y;
                }
            }
            if (int(reached_.size()) == limit) continue;
            Node& ny = node_[y];
            const int64_t edge = length(x, y);
            ny.mark = stamp_;
            ny.via = x;
            const bool longer = edge > nx.longest;
            ny.longest = longer ? edge : nx.longest;
            ny.longestA = longer ? x : nx.longestA;
            ny.longestB = longer ? y : nx.longestB;
            reached_.push_back(y);
        }
    }
    node_[p].searchedAt = clock_;
    if (bestX < 0 || !fits(bestX, 1)) return false;
    substitute(p, bestX, bestY, node_[bestX].longestA, node_[bestX].longestB);
    return true;
}

// Joins p to edge (x, y) at the edge's point closest to p and removes edge
// (cutA, cutB) of the cycle this closes.
void SteinerGraph::substitute(int p, int x, int y, int cutA, int cutB) {
    const Pt at = closestInBox(node_[p].pt, node_[x].pt, node_[y].pt);
    unlink(cutA, cutB);
    join(p, x, y, at);
    dropUselessSteiner(cutA);
    dropUselessSteiner(cutB);
}

void SteinerGraph::hangFromRoot() {
    if (hungAt_ == clock_) return;
    hungAt_ = clock_;
    int count = 0;
    cameFrom_[0] = -1;
    stack_.assign(1, 0);
    while (!stack_.empty()) {
        const int v = stack_.back(), up = cameFrom_[v];
        stack_.pop_back();
        placeOf_[v] = count;
        placeNode_[count] = v;
        placePt_[count] = node_[v].pt;
        placeParent_[count] = up < 0 ? 0 : placeOf_[up];
        edgeUp_[count++] = up < 0 ? 0 : length(v, up);
        for (int i = 0; i < node_[v].degree; ++i) {
            const int u = neighbours(v)[i];
            if (u == up) continue;
            cameFrom_[u] = v;
            stack_.push_back(u);
        }
    }
    hungCount_ = count;
}

// substituteAt over the whole tree, on flat arrays with little branching:
// the start's path to the root first, then every place in preorder takes
// its longest edge from its parent's and prices its edge up. An edge
// (place i, its parent) is reached from the start through its nearer end:
// i itself when i is on the start's path to the root, else the parent.
bool SteinerGraph::substituteAnywhere(int p) {
    node_[p].searchedAt = clock_;
    if (!fits(p, 2)) return false;
    hangFromRoot();
    const int count = hungCount_, start = placeOf_[p];
    int at = start, cut = -1;
    int64_t longest = -1;
    onPath_[at] = 1;
    longest_[at] = -1;
    cutBelow_[at] = -1;
    while (at != 0) {
        const bool longer = edgeUp_[at] > longest;
        cut = longer ? at : cut;
        longest = longer ? edgeUp_[at] : longest;
        at = placeParent_[at];
        onPath_[at] = 1;
        longest_[at] = longest;
        cutBelow_[at] = cut;
    }
    // Edges at the start close no cycle worth having.
    const Pt s = node_[p].pt;
    int64_t bestGain = 0;
    int best = -1;
    for (int i = 1; i < count; ++i) {
        const int up = placeParent_[i];
        const bool onPath = onPath_[i], longer = edgeUp_[i] > longest_[up];
        longest_[i] = onPath ? longest_[i] : longer ? edgeUp_[i] : longest_[up];
        cutBelow_[i] = onPath ? cutBelow_[i] : longer ? i : cutBelow_[up];
        const int64_t gain = longest_[onPath ? i : up] - distanceToBox(s, placePt_[i], placePt_[up]);
        const bool better = (gain > bestGain) & (i != start) & (up != start);
        bestGain = better ? gain : bestGain;
        best = better ? i : best;
    }
    int nearer = -1, farther = -1;
    if (best >= 0) {
        const bool bestOnPath = onPath_[best];
        nearer = bestOnPath ? best : placeParent_[best];
        farther = bestOnPath ? placeParent_[best] : best;
    }
    for (at = start; at != 0; at = placeParent_[at]) onPath_[at] = 0;
    onPath_[0] = 0;
    if (best < 0) return false;
    const int x = placeNode_[nearer], y = placeNode_[farther], c = cutBelow_[nearer];
    if (!fits(x, 1) || !fits(y, 1)) return false;
    substitute(p, x, y, placeNode_[placeParent_[c]], placeNode_[c]);
    return true;
}

// Adds u to the window unless that makes too many terminals: u counts if it
// is a net point or keeps an edge outside, and members whose last outside
// edge led to u stop counting.
bool SteinerGraph::tryAdd(int u, int& terminalCount) {
    Node& nu = node_[u];
    int inside = 0, released = 0;
    for (int i = 0; i < nu.degree; ++i) {
        const Node& nv = node_[nu.adj[i]];
        if (nv.mark != stamp_) continue;
        ++inside;
        if (nu.adj[i] >= n_ && nv.outside == 1) ++released;
    }
    const int out = nu.degree - inside;
    const int count = terminalCount + ((u < n_ || out > 0) ? 1 : 0) - released;
    if (count > windowTerminals_) return false;
    terminalCount = count;
    nu.mark = stamp_;
    nu.outside = out;
    for (int i = 0; i < nu.degree; ++i) {
        Node& nv = node_[nu.adj[i]];
        if (nv.mark != stamp_ || nu.adj[i] == u) continue;
        --nv.outside;
        windowLength_ += manhattan(nu.pt, nv.pt);
    }
    members_.push_back(u);
    return true;
}

// Grows from the seed, always taking next the frontier node whose edge into
// the window passes closest to the seed, while the terminals allow. A node
// that does not fit leaves the frontier, and comes back only through a
// later member.
void SteinerGraph::grow(int seed) {
    ++stamp_;
    members_.assign(1, seed);
    node_[seed].mark = stamp_;
    node_[seed].outside = node_[seed].degree;
    int terminalCount = 1;
    frontierCount_ = 0;
    windowLength_ = 0;
    int* frontier = frontier_.data();
    int64_t* distance = frontierDistance_.data();
    const Pt s = node_[seed].pt;
    for (size_t added = 0; added < members_.size();) {
        const int v = members_[added++];
        for (int i = 0; i < node_[v].degree; ++i) {
            const int u = neighbours(v)[i];
            Node& nu = node_[u];
            if (nu.mark == stamp_) continue;
            const int64_t d = manhattan(s, closestInBox(s, nu.pt, node_[v].pt));
            if (nu.frontierMark == stamp_) {
                distance[nu.frontierSlot] = std::min(distance[nu.frontierSlot], d);
                continue;
            }
            nu.frontierMark = stamp_;
            nu.frontierSlot = frontierCount_;
            frontier[frontierCount_] = u;
            distance[frontierCount_++] = d;
        }
        while (frontierCount_ > 0 && int(members_.size()) < windowNodeLimit) {
            int best = 0;
            for (int i = 1; i < frontierCount_; ++i)
                if (distance[i] < distance[best] || (distance[i] == distance[best] && frontier[i] < frontier[best]))
                    best = i;
            const int u = frontier[best];
            const int last = --frontierCount_;
            frontier[best] = frontier[last];
            distance[best] = distance[last];
            node_[frontier[best]].frontierSlot = best;
            node_[u].frontierMark = 0;
            if (tryAdd(u, terminalCount)) break;  // look at u's neighbours first
        }
    }
    terminals_.clear();
    for (int v : members_)
        if (isTerminal(v)) terminals_.push_back(v);
}

bool SteinerGraph::improveWindow(int seed) {
    grow(seed);
    if (terminals_.size() < 3 || members_.size() < 3) return false;
    bool changed = false;
    for (int v : members_) changed = changed || node_[v].changedAt > node_[seed].settledAt;
    if (!changed) return false;
    if (replaceWindow(windowLength_)) return true;
    node_[seed].settledAt = clock_;
    return false;
}

// Replaces the window's edges by a shortest tree over its terminals; its
// other Steiner points go. Terminals at one spot are chained by zero edges.
bool SteinerGraph::replaceWindow(int64_t oldLength) {
    const int count = int(terminals_.size());
    int byPlace[maxTableDegree], representative[maxTableDegree], chain[maxTableDegree][2];
    for (int i = 0; i < count; ++i) {  // insertion sort by place, then number
        int j = i;
        for (; j > 0; --j) {
            const int prev = byPlace[j - 1];
            const Pt &a = node_[prev].pt, &b = node_[terminals_[i]].pt;
            if (a < b || (a == b && prev < terminals_[i])) break;
            byPlace[j] = prev;
        }
        byPlace[j] = terminals_[i];
    }
    Pt distinct[maxTableDegree];
    int m = 0, chained = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && node_[byPlace[i]].pt == node_[byPlace[i - 1]].pt) {
            chain[chained][0] = byPlace[i];
            chain[chained++][1] = byPlace[i - 1];
            continue;
        }
        distinct[m] = node_[byPlace[i]].pt;
        representative[m++] = byPlace[i];
    }
    SmallTree small;
    if (shortestSmallTree(m, distinct, small) >= oldLength) return false;

    // Every terminal keeps its outside edges: the new ones must fit beside them.
    int added[maxTableDegree] = {};
    auto addEdgeAt = [&](int v) {
        ++added[std::find(terminals_.begin(), terminals_.end(), v) - terminals_.begin()];
    };
    for (int i = 0; i < small.nodes; ++i) {
        if (i == small.root) continue;
        if (i < m) addEdgeAt(representative[i]);
        if (small.parent[i] < m) addEdgeAt(representative[small.parent[i]]);
    }
    for (int c = 0; c < chained; ++c) addEdgeAt(chain[c][0]), addEdgeAt(chain[c][1]);
    for (int t = 0; t < count; ++t)
        if (node_[terminals_[t]].outside + added[t] > maxDegree) return false;

    for (int v : members_)
        for (int i = node_[v].degree - 1; i >= 0; --i) {
            const int u = neighbours(v)[i];
            if (node_[u].mark == stamp_ && u < v) unlink(u, v);
        }
    for (int v : members_)
        if (v >= n_ && node_[v].degree == 0) freeSlots_.push_back(v);
    int id[maxSmallNodes];
    for (int i = 0; i < small.nodes; ++i) id[i] = i < m ? representative[i] : newSteiner(small.pt[i]);
    for (int i = 0; i < small.nodes; ++i)
        if (i != small.root) link(id[i], id[small.parent[i]]);
    for (int c = 0; c < chained; ++c) link(chain[c][0], chain[c][1]);
    for (int t : terminals_) dropUselessSteiner(t);
    return true;
}

// Renumbers the live Steiner points after the net points and hangs the tree
// from point 0.
int64_t SteinerGraph::write(GeneralTree& out) const {
    std::vector<int> number(node_.size(), -1);
    out.pt.clear();
    for (int v = 0; v < slots(); ++v)
        if (v < n_ || alive(v)) {
            number[v] = int(out.pt.size());
            out.pt.push_back(node_[v].pt);
        }
    TARVO_ASSERT(int(out.pt.size()) <= 2 * n_ - 2);
    out.root = 0;
    out.parent.assign(out.pt.size(), -1);
    out.parent[0] = 0;
    std::vector<int> queue{0};
    int64_t total = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int v = queue[head];
        for (int i = 0; i < node_[v].degree; ++i) {
            const int u = neighbours(v)[i];
            if (out.parent[number[u]] != -1) continue;
            out.parent[number[u]] = number[v];
            total += length(u, v);
            queue.push_back(u);
        }
    }
    TARVO_ASSERT(queue.size() == out.pt.size());
    return total;
}

// The spanning tree itself, when some point has too many neighbours in it to
// be worked on (possible only with many points at equal distances).
int64_t spanningTreeOnly(const std::vector<Pt>& points, const std::vector<TreeEdge>& edges,
                         GeneralTree& tree) {
    std::vector<std::vector<int>> adj(points.size());
    for (const TreeEdge& e : edges) {
        adj[e.a].push_back(e.b);
        adj[e.b].push_back(e.a);
    }
    tree.pt = points;
    tree.root = 0;
    tree.parent.assign(points.size(), -1);
    tree.parent[0] = 0;
    std::vector<int> queue{0};
    int64_t total = 0;
    for (size_t head = 0; head < queue.size(); ++head)
        for (int u : adj[queue[head]])
            if (tree.parent[u] == -1) {
                tree.parent[u] = queue[head];
                total += manhattan(points[u], points[queue[head]]);
                queue.push_back(u);
            }
    return total;
}

// How hard to work: rounds of moves (a round with no change ends the work)
// and the nodes a substitution looks at (0: a point and its neighbours).
struct Schedule {
    int upTo;  // the largest net it is for
    int rounds;
    int searchLimit;
    bool longestFirst;  // search at points in searchOrder, else by number
    int windowTerminals;
};

const int wholeTree = -1;

// The schedules were chosen on random nets to be as fast as possible while
// keeping the mean length below its target, which rises with the net size,
// at every size. Up to 24 points the length is kept with two rounds of
// whole-tree substitutions; then one round is enough, and from 33 points
// the searches can stop at the nearest nodes, fewer the larger the net: the
// windows that follow do most of the shortening there. From 25 to 45 points
// windows of eight terminals keep the length, and their exact trees come
// from tables a ninth the size of the nine-terminal ones.
// The last, for large nets, searches by number: when each search sees only
// a point's neighbours, ordering them did not pay for its sort.
const Schedule schedules[] = {{24, 2, wholeTree, true, 9}, {32, 1, wholeTree, true, 8},
                              {39, 1, 24, true, 8},        {41, 1, 16, true, 8},
                              {45, 1, 8, true, 8},         {0, 1, 0, false, 9}};

const Schedule& scheduleFor(int n) {
    const Schedule* s = schedules;
    while (s->upTo > 0 && n > s->upTo) ++s;
    return *s;
}

// Net points by their longest edge, longest first (ties by number): a long
// edge is the one a substitution most likely removes, and removing it early
// leaves the later searches a shorter tree to improve.
void searchOrder(const SteinerGraph& graph, bool longestFirst, std::vector<int>& order,
                 std::vector<std::pair<int64_t, int>>& keyed) {
    const int n = graph.netPoints();
    for (int v = 0; v < n; ++v) order[v] = v;
    if (!longestFirst) return;
    for (int v = 0; v < n; ++v) keyed[v] = {-graph.longestEdgeAt(v), v};
    std::sort(keyed.begin(), keyed.end());
    for (int k = 0; k < n; ++k) order[k] = keyed[k].second;
}

// Each round substitutes at net points in searchOrder, then seeds windows
// only at net points in no window of the round yet; odd rounds take the
// points in reverse order, so that their windows straddle the seams of the
// last round's. After the first round only points whose own edges changed are
// searched again: elsewhere new moves are rare and the search is the
// dearest part of the work.
void improve(SteinerGraph& graph, const Schedule& s) {
    const int n = graph.netPoints();
    graph.limitWindows(s.windowTerminals);
    std::vector<char> covered(n);
    std::vector<int> order(n);
    std::vector<std::pair<int64_t, int>> keyed(n);
    for (int round = 0; round < s.rounds; ++round) {
        bool changed = false;
        searchOrder(graph, s.longestFirst, order, keyed);
        for (int v : order) {
            if (round > 0 && !graph.changedSinceSearch(v)) continue;
            changed = (s.searchLimit == wholeTree ? graph.substituteAnywhere(v)
                                                  : graph.substituteAt(v, s.searchLimit)) ||
                      changed;
        }
        std::fill(covered.begin(), covered.end(), 0);
        for (int k = 0; k < n; ++k) {
            const int v = round % 2 ? n - 1 - k : k;
            if (covered[v]) continue;
            changed = graph.improveWindow(v) || changed;
            for (int u : graph.lastWindow())
                if (u < n) covered[u] = 1;
        }
        if (!changed) break;
    }
}

}  // namespace

int64_t improvedTree(const std::vector<Pt>& points, const std::vector<Pt>& steiner,
                     const std::vector<TreeEdge>& edges, GeneralTree& tree) {
    SteinerGraph graph(points, steiner, edges);
    improve(graph, scheduleFor(int(points.size())));
    return graph.write(tree);
}

int64_t shortTreeOfLargeNet(const std::vector<Pt>& points, GeneralTree& tree) {
    const Schedule& schedule = scheduleFor(int(points.size()));
    const std::vector<TreeEdge> edges = rectilinearSpanningTree(points);
    std::vector<int> degree(points.size(), 0);
    for (const TreeEdge& e : edges)
        if (++degree[e.a] > maxDegree || ++degree[e.b] > maxDegree)
            return spanningTreeOnly(points, edges, tree);
    SteinerGraph graph(points, edges);
    improve(graph, schedule);
    return graph.write(tree);
}

}  // namespace steiner
