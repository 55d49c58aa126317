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
// each line computed the first time a segment estimate reads it. Prim's
// tree prices every pair of points, and the pairs share their rows and
// columns: on a net of a thousand points, the scores were otherwise computed
// again for every pair. The grid does not change while the tree is built,
// and each estimate adds the same scores in the same order as
// congEstScoreSegment, so the sums are the same to the last bit.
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
        const size_t dx = xmax - xmin, dy = ymax - ymin;
        // x first: along row ymin, then up column xmax; y first: up column
        // xmin, then along row ymax.
        const double* xRow = row<float>(rowsSingle, ymin) + (xmin - xs.front());
        const double* xColumn = column<float>(columnsSingle, xmax) + (ymin - ys.front());
        const double* yColumn = column<double>(columnsDouble, xmin) + (ymin - ys.front());
        const double* yRow = row<double>(rowsDouble, ymax) + (xmin - xs.front());
        // The two sums advance together, each in its own order: two chains
        // of additions in flight instead of one.
        double xFirst = 0.0, yFirst = 0.0;
        const size_t both = std::min(dx, dy);
        size_t i = 0;
        for (; i < both; ++i) {
            xFirst += xRow[i];
            yFirst += yColumn[i];
        }
        for (; i < dx; ++i) {  // dy < dx: y first is along its row
            xFirst += xRow[i];
            yFirst += yRow[i - dy];
        }
        for (; i < dy; ++i) {  // dx < dy: x first is up its column
            xFirst += xColumn[i - dx];
            yFirst += yColumn[i];
        }
        for (; i < dx + dy; ++i) {
            xFirst += xColumn[i - dx];
            yFirst += yRow[i - dy];
        }
        return std::min(xFirst, yFirst);
    }

private:
    // One score per gcell boundary along each line; a line is computed whole.
    struct Lines {
        size_t length = 0;
        std::vector<double> score;
        std::vector<uint8_t> known;  // per line
        void size(size_t lines, size_t len) {
            length = len;
            score.resize(lines * len);
            known.assign(lines, 0);
        }
        template <typename Compute>
        const double* line(size_t k, Compute compute) {
            double* first = score.data() + k * length;
            if (!known[k]) {
                for (size_t i = 0; i < length; ++i) first[i] = compute(i);
                known[k] = 1;
            }
            return first;
        }
    };

    static void distinct(std::vector<unsigned>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    static size_t lineOf(const std::vector<unsigned>& coords, unsigned c) {
        return size_t(std::lower_bound(coords.begin(), coords.end(), c) - coords.begin());
    }

    // The scores of row y (or column x) across the points' box.
    template <typename HistSum>
    const double* row(Lines& lines, unsigned y) {
        return lines.line(lineOf(ys, y), [&](size_t i) {
            return crossingScore<HistSum>(r, unsigned(xs.front() + i), y, 0);
        });
    }
    template <typename HistSum>
    const double* column(Lines& lines, unsigned x) {
        return lines.line(lineOf(xs, x), [&](size_t i) {
            return crossingScore<HistSum>(r, x, unsigned(ys.front() + i), 1);
        });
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
