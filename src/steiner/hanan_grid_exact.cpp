/*
 * Builds a table of shortest tree lengths over terminal subsets and grid nodes. Points become node
 * indices, row by row, on the grid of their distinct coordinates. For each subset, two smaller
 * trees are merged at a common node, then spread extends the result to every other node. Only
 * lengths are kept, so the tree cannot be read back.
 */
#include "steiner/hanan_grid_exact.h"

#include <algorithm>
#include <limits>

#include "core/assertions.h"

namespace steiner {

namespace {

struct HananGrid {
    std::vector<int> xs, ys;
    int size() const { return int(xs.size() * ys.size()); }
    // Both coordinates of p must be in the grid, since lower_bound gives the right index only on
    // an exact match.
    int node(const Pt& p) const {
        const int i = int(std::lower_bound(xs.begin(), xs.end(), p.x) - xs.begin());
        const int j = int(std::lower_bound(ys.begin(), ys.end(), p.y) - ys.begin());
        return j * int(xs.size()) + i;
    }
};

HananGrid hananGrid(const std::vector<Pt>& points) {
    HananGrid g;
    for (const Pt& p : points) {
        g.xs.push_back(p.x);
        g.ys.push_back(p.y);
    }
    for (std::vector<int>* v : {&g.xs, &g.ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return g;
}

// cost[v] = min over u of cost[u] + distance(u, v): the rectilinear distance
// separates, so one sweep each way along the rows, then along the columns.
void spread(const HananGrid& g, int64_t* cost) {
    const int w = int(g.xs.size()), h = int(g.ys.size());
    for (int j = 0; j < h; ++j) {
        int64_t* row = cost + j * w;
        // With xs 0, 3, 10 and costs far, 0, far, this sweep gives far, 0, 7 and the one back 3,
        // 0, 7.
        for (int i = 1; i < w; ++i) row[i] = std::min(row[i], row[i - 1] + g.xs[i] - g.xs[i - 1]);
        for (int i = w - 2; i >= 0; --i) row[i] = std::min(row[i], row[i + 1] + g.xs[i + 1] - g.xs[i]);
    }
    for (int i = 0; i < w; ++i) {
        for (int j = 1; j < h; ++j)
            cost[j * w + i] = std::min(cost[j * w + i], cost[(j - 1) * w + i] + g.ys[j] - g.ys[j - 1]);
        for (int j = h - 2; j >= 0; --j)
            cost[j * w + i] = std::min(cost[j * w + i], cost[(j + 1) * w + i] + g.ys[j + 1] - g.ys[j]);
    }
}

}  // namespace

int64_t exactSteinerLength(const std::vector<Pt>& points) {
    const HananGrid g = hananGrid(points);
    std::vector<int> terminals;
    for (const Pt& p : points) terminals.push_back(g.node(p));
    std::sort(terminals.begin(), terminals.end());
    terminals.erase(std::unique(terminals.begin(), terminals.end()), terminals.end());
    const int k = int(terminals.size()), n = g.size();
    TARVO_ASSERT(k >= 1 && k <= 12);
    // A quarter of the maximum, so that adding two unreached costs cannot overflow.
    const int64_t far = std::numeric_limits<int64_t>::max() / 4;
    // best[S * n + v]: shortest tree joining terminal set S and node v.
    std::vector<int64_t> best((size_t(1) << k) * size_t(n), far);
    // A proper subset is a smaller number, so both parts of a split are finished before they are
    // read.
    for (uint32_t set = 1; set < (1u << k); ++set) {
        int64_t* cost = &best[size_t(set) * n];
        if ((set & (set - 1)) == 0) {
            cost[terminals[__builtin_ctz(set)]] = 0;
        } else {
            for (uint32_t part = (set - 1) & set; part; part = (part - 1) & set) {
                // Set 7 is split as 6+1, 5+2 and 4+3; parts 3, 2 and 1 are skipped.
                if (part < (set ^ part)) continue;  // each split once
                const int64_t* a = &best[size_t(part) * n];
                const int64_t* b = &best[size_t(set ^ part) * n];
                for (int v = 0; v < n; ++v) cost[v] = std::min(cost[v], a[v] + b[v]);
            }
        }
        spread(g, cost);
    }
    // The full set already contains this terminal, so ending the tree there adds no length.
    return best[size_t((1u << k) - 1) * n + terminals[0]];
}

}  // namespace steiner
