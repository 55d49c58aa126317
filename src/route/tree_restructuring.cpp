// Tree restructuring: a net's points joined again by a spanning tree over
// congestion estimates, kept only when its routing beats the old one.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Tarvo.h"

namespace {

const double noDistance = std::numeric_limits<double>::max();

typedef std::vector<std::pair<CoordType, CoordType>> SubNetEnds;

// Empties the net's subnets after taking every route off the grid.
void ripUpAll(Tarvo& r, IdType netId) {
    Net& net = r.nets[netId];
    for (IdType i = 0; i < net.subnets.size(); ++i) r.ripUpSubNet(SubNetIdType(netId, i));
    net.subnets.clear();
}

// Fresh, unrouted subnets joining the given point pairs.
void createSubNets(Net& net, const SubNetEnds& tree) {
    for (const auto& ends : tree) {
        SubNet snet;
        snet.one = ends.first;
        snet.two = ends.second;
        net.subnets.push_back(snet);
    }
}

// Estimated price of crossing one gcell boundary, in +x (axis 0) or +y
// (axis 1) direction from gcell (x, y), over every layer that has the edge.
// HistSum is the precision in which the history costs are summed and averaged.
template <typename HistSum>
double crossingScore(const Tarvo& r, unsigned x, unsigned y, int axis) {
    double cap = 0.0, usage = 0.0, typUsage = 0.0;
    HistSum hist = 0;
    unsigned useful = 0;
    for (size_t k = 0; k < r.tiles.size(); ++k) {
        const Tile& t = r.tiles[k][y][x];
        const IdType e = axis == 0 ? t.incX : t.incY;
        if (e >= r.edges.size()) continue;
        cap += r.edgeCaps[e];
        usage += r.edgeUsages[e];
        if (r.edgeCaps[e] == 0) continue;
        ++useful;
        hist += HistSum(r.edgeCosts[e].historyCost);
        typUsage += double(r.minWidths[k]) + double(r.minSpacings[k]);
    }
    // No capacity on any layer: the estimate is undefined and priced at the ceiling.
    if (useful == 0) return costMax;
    const double u = usage + typUsage / useful;
    const double h = HistSum(hist / HistSum(useful));
    const double ratio = u / cap;
    double score;
    if (u <= cap)
        score = h * ratio + 2.0;
    else if (!r.params.weakCostFunction)
        score = h * (std::log(ratio - 1.0) + 2.0) + 2.0;
    else if (u <= 2.0 * cap)
        score = h * ratio + 2.0;
    else
        score = h * (2.0 * u / cap - 1.0) + 2.0;
    return score < costMax ? score : costMax;
}

// The crossing scores along the rows and columns through a net's points,
// each computed the first time a segment estimate reads it. Prim's tree
// prices every pair of points, and the pairs share their rows and columns:
// on a net of a thousand points, the scores were otherwise computed again
// for every pair. The grid does not change while the tree is built, and the
// estimate sums the same scores in the same order as congEstScoreSegment.
class CrossingScores {
public:
    CrossingScores(const Tarvo& r, const std::vector<Point>& points) : r(r) {
        for (const Point& p : points) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        distinct(xs);
        distinct(ys);
        const size_t width = xs.back() - xs.front(), height = ys.back() - ys.front();
        for (Lines* lines : {&rowsSingle, &rowsDouble}) lines->size(ys.size(), width);
        for (Lines* lines : {&columnsSingle, &columnsDouble}) lines->size(xs.size(), height);
    }

    double segment(const Point& a, const Point& b) {
        const unsigned xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
        const unsigned ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
        double xFirst = addRow<float>(rowsSingle, ymin, xmin, xmax, 0.0);
        xFirst = addColumn<float>(columnsSingle, xmax, ymin, ymax, xFirst);
        double yFirst = addColumn<double>(columnsDouble, xmin, ymin, ymax, 0.0);
        yFirst = addRow<double>(rowsDouble, ymax, xmin, xmax, yFirst);
        return std::min(xFirst, yFirst);
    }

private:
    // One score per gcell boundary along each line, and whether it is known.
    struct Lines {
        size_t length = 0;
        std::vector<double> score;
        std::vector<uint8_t> known;
        void size(size_t lines, size_t len) {
            length = len;
            score.resize(lines * len);
            known.assign(lines * len, 0);
        }
        template <typename Compute>
        double at(size_t k, Compute compute) {
            if (!known[k]) {
                score[k] = compute();
                known[k] = 1;
            }
            return score[k];
        }
    };

    static void distinct(std::vector<unsigned>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    static size_t lineOf(const std::vector<unsigned>& coords, unsigned c) {
        return size_t(std::lower_bound(coords.begin(), coords.end(), c) - coords.begin());
    }

    // `sum` plus the scores of row y from x0 up to x1, added in that order.
    template <typename HistSum>
    double addRow(Lines& lines, unsigned y, unsigned x0, unsigned x1, double sum) {
        const size_t base = lineOf(ys, y) * lines.length;
        for (unsigned x = x0; x < x1; ++x) sum += lines.at(base + (x - xs.front()), [&] {
            return crossingScore<HistSum>(r, x, y, 0);
        });
        return sum;
    }
    template <typename HistSum>
    double addColumn(Lines& lines, unsigned x, unsigned y0, unsigned y1, double sum) {
        const size_t base = lineOf(xs, x) * lines.length;
        for (unsigned y = y0; y < y1; ++y) sum += lines.at(base + (y - ys.front()), [&] {
            return crossingScore<HistSum>(r, x, y, 1);
        });
        return sum;
    }

    const Tarvo& r;
    std::vector<unsigned> xs, ys;  // the points' distinct coordinates, ascending
    Lines rowsSingle, rowsDouble, columnsSingle, columnsDouble;
};

// Prim's tree over the net's points, edges priced by the congestion estimate.
SubNetEnds congestionSpanningTree(Tarvo& r, IdType netId) {
    const std::vector<Point>& points = r.nets[netId].points;
    const size_t n = points.size();
    SubNetEnds tree;
    if (n < 2) return tree;
    std::vector<double> distanceToTree(n, noDistance);
    std::vector<bool> inTree(n, false);
    std::vector<unsigned> parent(n, noId);
    CrossingScores scores(r, points);
    unsigned currentPin = 0, nextPin = 0;
    while (true) {
        inTree[currentPin] = true;
        double bestDistance = noDistance;
        for (unsigned k = 0; k < n; ++k) {
            if (inTree[k]) continue;
            const double d = scores.segment(points[k], points[currentPin]);
            if (d < distanceToTree[k]) {
                distanceToTree[k] = d;
                parent[k] = currentPin;
            }
            if (distanceToTree[k] < bestDistance) {
                nextPin = k;
                bestDistance = distanceToTree[k];
            }
        }
        // Every estimate is finite, so each round finds a point to join.
        TARVO_ASSERT(parent[nextPin] != noId);
        tree.emplace_back(CoordType(nextPin), CoordType(parent[nextPin]));
        if (tree.size() == n - 1) return tree;
        currentPin = nextPin;
    }
}

}  // namespace

double Tarvo::congEstScoreSegment(IdType, const Point& a, const Point& b) {
    const unsigned xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
    const unsigned ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
    double xFirst = 0.0, yFirst = 0.0;
    for (unsigned x = xmin; x < xmax; ++x) xFirst += crossingScore<float>(*this, x, ymin, 0);
    for (unsigned y = ymin; y < ymax; ++y) xFirst += crossingScore<float>(*this, xmax, y, 1);
    for (unsigned y = ymin; y < ymax; ++y) yFirst += crossingScore<double>(*this, xmin, y, 1);
    for (unsigned x = xmin; x < xmax; ++x) yFirst += crossingScore<double>(*this, x, ymax, 0);
    return std::min(xFirst, yFirst);
}

void Tarvo::redoTree(IdType netId, bool allowOverflow, bool bboxConstrain, bool forceEpsilon,
                     const CostFunction& f) {
    Net& net = nets[netId];
    if (net.subnets.size() < 2) return;

    SubNetEnds origTree;
    std::vector<std::vector<IdType>> origTreeSegs;
    std::vector<RouteShape> origTreeShapes;
    for (const SubNet& snet : net.subnets) {
        origTree.emplace_back(snet.one, snet.two);
        origTreeSegs.push_back(snet.segments);
        origTreeShapes.push_back(snet.shape);
    }
    ripUpAll(*this, netId);

    const SubNetEnds mstTree = congestionSpanningTree(*this, netId);

    // The old routing, each edge priced once for the net as if being added.
    createSubNets(net, origTree);
    double origTreeScore = 0.0;
    for (IdType i = 0; i < origTreeSegs.size(); ++i) {
        for (IdType e : origTreeSegs[i]) {
            if (!net.hashedSegments.contains(e))
                origTreeScore += f(edgeTypes[e], edgeCosts[e].factor, edgeCaps[e],
                                   CapType(edgeUsages[e] + 1), edgeCosts[e].historyCost,
                                   edges[e].BFSCost);
            addSegment(SubNetIdType(netId, i), e);
        }
    }
    std::vector<std::vector<IdType>> bestTreeSegs = std::move(origTreeSegs);
    std::vector<RouteShape> bestTreeShapes = std::move(origTreeShapes);
    const double bestTreeScore = origTreeScore;

    // The new tree, routed; an edge shared by several subnets is paid once.
    ripUpAll(*this, netId);
    createSubNets(net, mstTree);
    SearchRequest request = noExtraBox();
    request.allowOverflow = allowOverflow;
    request.bboxConstrain = bboxConstrain;
    request.forceEpsilon = forceEpsilon;
    double mstScore = 0.0;
    for (IdType i = 0; i < net.subnets.size(); ++i)
        mstScore += routeSubNet(SubNetIdType(netId, i), request, f);
    for (const auto& entry : net.hashedSegments)
        if (entry.second > 1) mstScore -= double(entry.second - 1) * params.epsilon;

    if (mstScore < bestTreeScore) {
        bestTreeSegs.clear();
        bestTreeShapes.clear();
        for (const SubNet& snet : net.subnets) {
            bestTreeSegs.push_back(snet.segments);
            bestTreeShapes.push_back(snet.shape);
        }
    }
    const SubNetEnds& bestTree = mstScore < bestTreeScore ? mstTree : origTree;

    ripUpAll(*this, netId);
    createSubNets(net, bestTree);
    for (IdType i = 0; i < bestTreeSegs.size(); ++i)
        for (IdType e : bestTreeSegs[i]) addSegment(SubNetIdType(netId, i), e);
    for (IdType i = 0; i < net.subnets.size(); ++i) {
        net.subnets[i].routed = 1;
        net.subnets[i].shape = bestTreeShapes[i];
    }
}
