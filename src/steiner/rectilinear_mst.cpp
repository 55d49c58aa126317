#include "steiner/rectilinear_mst.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <utility>

#include "core/assertions.h"

namespace steiner {

namespace {

const int idBits = 7;  // a point's number fits below its distance in a key
static_assert(size_t(primLimit) <= (size_t(1) << idBits), "numbers of a Prim net fit in idBits");

// The points not yet in the tree are kept packed at the front of the arrays
// (the one joined is replaced by the last). Each carries a key: its distance
// to the tree above its number, so the nearest point (the lowest numbered
// among equals) is the least key, kept by a running minimum with no load
// that waits on the last comparison. Without edges to write, ties need no
// order and the numbers are not kept.
template <bool writeEdges>
int64_t prim(int n, const Pt* points, TreeEdge* edges) {
    TARVO_ASSERT(n >= 1 && n <= primLimit);
    int64_t x[primLimit], y[primLimit], key[primLimit];
    int id[primLimit], parent[primLimit];
    for (int i = 0; i < n; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
        key[i] = std::numeric_limits<int64_t>::max();
        id[i] = i;
        parent[i] = 0;
    }
    int64_t total = 0, curX = x[0], curY = y[0];
    int current = 0;
    for (int left = n - 1; left > 0; --left) {
        // Slot 0 held the point just joined: move the last one there.
        x[0] = x[left];
        y[0] = y[left];
        key[0] = key[left];
        if constexpr (writeEdges) {
            parent[0] = parent[left];
            id[0] = id[left];
        }
        int best = 0;
        int64_t bestKey = std::numeric_limits<int64_t>::max();
        for (int k = 0; k < left; ++k) {
            const int64_t d = std::abs(x[k] - curX) + std::abs(y[k] - curY);
            const int64_t through = writeEdges ? d << idBits | id[k] : d << idBits;
            const bool closer = through < key[k];
            key[k] = closer ? through : key[k];
            if constexpr (writeEdges) parent[k] = closer ? current : parent[k];
            const bool least = key[k] < bestKey;
            bestKey = least ? key[k] : bestKey;
            best = least ? k : best;
        }
        total += bestKey >> idBits;
        curX = x[best];
        curY = y[best];
        std::swap(x[best], x[0]);
        std::swap(y[best], y[0]);
        std::swap(key[best], key[0]);
        if constexpr (writeEdges) {
            edges[n - 1 - left] = TreeEdge{id[best], parent[best]};
            current = id[best];
            std::swap(parent[best], parent[0]);
            std::swap(id[best], id[0]);
        }
    }
    return total;
}

}  // namespace

int64_t spanningTreeLength(int n, const Pt* points) { return prim<false>(n, points, nullptr); }

namespace {

struct Candidate {
    int64_t length;
    int a, b;
    bool operator<(const Candidate& o) const {
        if (length != o.length) return length < o.length;
        return a != o.a ? a < o.a : b < o.b;
    }
};

// One sweep finds, for every point i, its nearest neighbour j in the octant
// x_j >= x_i, y_j - x_j >= y_i - x_i, where the distance is
// (x_j + y_j) - (x_i + y_i): points come by decreasing x (then y), and a
// Fenwick tree over the ranks of y - x keeps the least x + y at or above
// each rank. The four sweeps see the points turned so that, with each edge
// found from either end, they cover all eight octants.
void octantNeighbours(std::vector<Pt> pts, std::vector<Candidate>& out) {
    const int n = int(pts.size());
    typedef std::pair<int64_t, int> Keyed;  // sorted whole, without indirection
    std::vector<Keyed> byDiagonal(n), byX(n);
    std::vector<int> rankOf(n);
    struct Best {
        int64_t sum;
        int point;
    };
    std::vector<Best> fenwick(n + 1);
    for (int turn = 0; turn < 4; ++turn) {
        // Rank 1 is the largest y - x, so "at or above" is a prefix.
        for (int i = 0; i < n; ++i) byDiagonal[i] = Keyed{int64_t(pts[i].x) - pts[i].y, i};
        std::sort(byDiagonal.begin(), byDiagonal.end());
        for (int r = 0, k = 0; k < n; ++k) {
            if (k == 0 || byDiagonal[k].first != byDiagonal[k - 1].first) ++r;
            rankOf[byDiagonal[k].second] = r;
        }
        for (int i = 0; i < n; ++i)
            byX[i] = Keyed{int64_t(pts[i].x) * 4294967296 + (uint32_t(pts[i].y) ^ 0x80000000u), i};
        std::sort(byX.begin(), byX.end());
        std::reverse(byX.begin(), byX.end());  // by decreasing x, then y
        std::fill(fenwick.begin(), fenwick.end(), Best{std::numeric_limits<int64_t>::max(), -1});
        for (const Keyed& k : byX) {
            const int i = k.second;
            const int64_t sum = int64_t(pts[i].x) + pts[i].y;
            Best best{std::numeric_limits<int64_t>::max(), -1};
            for (int r = rankOf[i]; r > 0; r -= r & -r)
                if (fenwick[r].sum < best.sum) best = fenwick[r];
            if (best.point >= 0)
                out.push_back(Candidate{best.sum - sum, std::min(i, best.point), std::max(i, best.point)});
            for (int r = rankOf[i]; r <= n; r += r & -r)
                if (sum < fenwick[r].sum) fenwick[r] = Best{sum, i};
        }
        for (Pt& p : pts) {
            if (turn & 1)
                p.x = -p.x;
            else
                std::swap(p.x, p.y);
        }
    }
}

int findRoot(std::vector<int>& up, int v) {
    while (up[v] != v) v = up[v] = up[up[v]];
    return v;
}

std::vector<TreeEdge> sweepTree(const std::vector<Pt>& points) {
    std::vector<Candidate> candidates;
    octantNeighbours(points, candidates);
    std::sort(candidates.begin(), candidates.end());
    std::vector<int> up(points.size());
    std::iota(up.begin(), up.end(), 0);
    std::vector<TreeEdge> edges;
    for (const Candidate& c : candidates) {
        const int ra = findRoot(up, c.a), rb = findRoot(up, c.b);
        if (ra == rb) continue;
        up[ra] = rb;
        edges.push_back(TreeEdge{c.a, c.b});
    }
    return edges;
}

}  // namespace

std::vector<TreeEdge> rectilinearSpanningTree(const std::vector<Pt>& points) {
    if (points.size() < 2) return {};
    if (points.size() > size_t(primLimit)) return sweepTree(points);
    std::vector<TreeEdge> edges(points.size() - 1);
    prim<true>(int(points.size()), points.data(), edges.data());
    return edges;
}

}  // namespace steiner
