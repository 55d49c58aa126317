#include "steiner/rectilinear_mst.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace steiner {

namespace {

const size_t primLimit = 128;

std::vector<TreeEdge> primTree(const std::vector<Pt>& points) {
    const size_t n = points.size();
    std::vector<int64_t> reach(n, std::numeric_limits<int64_t>::max());
    std::vector<int> parent(n, 0);
    std::vector<char> inTree(n, 0);
    std::vector<TreeEdge> edges;
    size_t current = 0;
    for (size_t round = 1; round < n; ++round) {
        inTree[current] = 1;
        size_t next = 0;
        int64_t best = std::numeric_limits<int64_t>::max();
        for (size_t j = 0; j < n; ++j) {
            if (inTree[j]) continue;
            const int64_t d = manhattan(points[j], points[current]);
            if (d < reach[j]) {
                reach[j] = d;
                parent[j] = int(current);
            }
            if (reach[j] < best) {
                best = reach[j];
                next = j;
            }
        }
        edges.push_back(TreeEdge{int(next), parent[next]});
        current = next;
    }
    return edges;
}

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
            byX[i] = Keyed{-(int64_t(pts[i].x) * 4294967296 + (uint32_t(pts[i].y) ^ 0x80000000u)), i};
        std::sort(byX.begin(), byX.end());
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
    return points.size() <= primLimit ? primTree(points) : sweepTree(points);
}

}  // namespace steiner
