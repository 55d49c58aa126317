// Congestion metrics of the routing: each gcell side's usage over its
// capacity with the layers summed, as a placer sees it, and the averages of
// its most congested shares.
//
// The top x% of N edges is the ceil(x * N / 100) most congested ones, at
// least one. Which of several equally congested edges at the cut fall inside
// does not matter: the average of the k largest values is the same.

#include "core/congestion_metrics.h"

#include <algorithm>
#include <functional>
#include <iostream>

#include "Tarvo.h"

namespace {

size_t topCount(size_t edges, unsigned perMille) {
    const size_t count = (edges * perMille + 999) / 1000;
    return std::max<size_t>(count, 1);
}

// Usage and capacity of the gcell sides, summed over the layers: per gcell,
// the side toward +x and the side toward +y.
struct SideLoads {
    std::vector<uint32_t> usage, capacity;  // [2 * (y * xTiles + x) + axis]

    explicit SideLoads(size_t gcells) : usage(2 * gcells, 0), capacity(2 * gcells, 0) {}
    void add(const Tarvo& r, size_t side, IdType edgeId) {
        if (edgeId == noId || r.edgeTypes[edgeId] == VIA) return;
        usage[side] += r.edgeUsages[edgeId];
        capacity[side] += r.edgeCaps[edgeId];
    }
};

}  // namespace

CongestionMetrics summarizeCongestion(std::vector<double>& ratios) {
    CongestionMetrics m;
    m.edges = ratios.size();
    if (ratios.empty()) return m;
    // The widest share, most congested first: the narrower ones are its prefixes.
    const size_t widest = topCount(ratios.size(), CongestionMetrics::acePerMille[3]);
    std::nth_element(ratios.begin(), ratios.begin() + (widest - 1), ratios.end(),
                     std::greater<double>());
    std::sort(ratios.begin(), ratios.begin() + widest, std::greater<double>());
    double sum = 0.0;
    size_t summed = 0;
    for (int i = 0; i < CongestionMetrics::aceCount; ++i) {
        const size_t count = topCount(ratios.size(), CongestionMetrics::acePerMille[i]);
        for (; summed < count; ++summed) sum += ratios[summed];
        m.ace[i] = sum / double(count) * 100.0;
        m.rc += m.ace[i] / CongestionMetrics::aceCount;
    }
    m.peak = ratios[0] * 100.0;
    m.edgesOver100 = uint64_t(std::count_if(ratios.begin(), ratios.end(),
                                            [](double ratio) { return ratio > 1.0; }));
    return m;
}

void printCongestionMetrics(const CongestionMetrics& m) {
    std::cout << "congestion over " << m.edges << " planar edges, layers summed:" << std::endl;
    const char* const shares[CongestionMetrics::aceCount] = {"0.5", "1", "2", "5"};
    for (int i = 0; i < CongestionMetrics::aceCount; ++i)
        std::cout << (i ? ", " : "") << "ACE(" << shares[i] << "%) " << m.ace[i] << "%";
    std::cout << std::endl;
    std::cout << "RC " << m.rc << "%, peak " << m.peak << "%, edges above 100%: " << m.edgesOver100
              << std::endl;
}

CongestionMetrics Tarvo::congestionMetrics() const {
    // Layer by layer, so that each layer's tiles are read in memory order.
    SideLoads sides(size_t(xTiles) * yTiles);
    for (const auto& layer : tiles) {
        size_t side = 0;
        for (IdType y = 0; y < yTiles; ++y) {
            for (IdType x = 0; x < xTiles; ++x, side += 2) {
                sides.add(*this, side, layer[y][x].incX);
                sides.add(*this, side + 1, layer[y][x].incY);
            }
        }
    }
    // Sides without capacity have no ratio; their usage shows as overflow.
    std::vector<double> ratios;
    ratios.reserve(sides.usage.size());
    for (size_t side = 0; side < sides.usage.size(); ++side)
        if (sides.capacity[side] != 0)
            ratios.push_back(double(sides.usage[side]) / double(sides.capacity[side]));
    return summarizeCongestion(ratios);
}
