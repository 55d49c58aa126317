#include "steiner/rectilinear_mst.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>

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

// One sweep finds, for every point, its nearest neighbour in one octant. The
// four sweeps see the points turned so that each covers two opposite octants.
void octantNeighbours(std::vector<Pt> pts, std::vector<Candidate>& out) {
    const int n = int(pts.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    for (int turn = 0; turn < 4; ++turn) {
        std::sort(order.begin(), order.end(), [&](int i, int j) {
            const int64_t di = int64_t(pts[i].x) + pts[i].y, dj = int64_t(pts[j].x) + pts[j].y;
            return di != dj ? di < dj : i < j;
        });
        // Points not yet given a neighbour, keyed by -y.
        std::map<int64_t, int> open;
        for (int i : order) {
            for (auto it = open.lower_bound(-int64_t(pts[i].y)); it != open.end(); it = open.erase(it)) {
                const int j = it->second;
                const int64_t dx = int64_t(pts[i].x) - pts[j].x, dy = int64_t(pts[i].y) - pts[j].y;
                if (dy > dx) break;
                out.push_back(Candidate{dx + dy, std::min(i, j), std::max(i, j)});
            }
            open[-int64_t(pts[i].y)] = i;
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
