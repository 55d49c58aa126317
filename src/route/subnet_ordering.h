#pragma once
// Comparison objects of the rip-up and re-route loop: the order in which it
// works its clusters of overfull edges, the filtering of its candidate list,
// and the three re-route orders of one cluster's subnets.

#include <cstdlib>
#include <utility>
#include <vector>

#include "Tarvo.h"

typedef std::pair<SubNetIdType, bool> RipCandidate;

// Smallest clusters first.
struct CompareBySize {
    template <typename Cluster>
    bool operator()(const Cluster& a, const Cluster& b) const {
        return a.size() < b.size();
    }
};

// Candidates by net alone; subnet id and flag do not enter.
struct CompareByNetId {
    bool operator()(const RipCandidate& a, const RipCandidate& b) const {
        return a.first.netId < b.first.netId;
    }
};

// True for a candidate to drop: one that was not taken along with a sibling.
struct ShouldRR {
    bool operator()(const RipCandidate& a) const { return !a.second; }
};

// The bounding box of a subnet in gcells (z ignored).
struct SubNetBox {
    double width, height;

    SubNetBox(const std::vector<Net>& nets, SubNetIdType s) {
        const Net& net = nets[s.netId];
        const SubNet& snet = net.subnets[s.subId];
        const Point& p1 = net.points[snet.one];
        const Point& p2 = net.points[snet.two];
        width = std::abs(double(p1.x) - double(p2.x));
        height = std::abs(double(p1.y) - double(p2.y));
    }
    double halfPerimeter() const { return width + height; }
    // Between 0 (straight) and 1 (square). A box of one gcell counts as
    // straight: a ratio of 0/0 would tie with boxes that are themselves
    // ordered, which no sort may be given.
    double aspectRatio() const {
        const double longer = std::max(width, height);
        return longer == 0.0 ? 0.0 : std::min(width, height) / longer;
    }
};

// Small boxes first; among equal half-perimeters the more elongated first.
struct CompareByBox {
    explicit CompareByBox(const std::vector<Net>& nets) : nets(nets) {}
    bool operator()(SubNetIdType a, SubNetIdType b) const {
        const SubNetBox boxA(nets, a), boxB(nets, b);
        if (boxA.halfPerimeter() != boxB.halfPerimeter())
            return boxA.halfPerimeter() < boxB.halfPerimeter();
        return boxA.aspectRatio() < boxB.aspectRatio();
    }
    const std::vector<Net>& nets;
};

// Boxes closest in half-perimeter to medLen first; among equally close ones
// the more elongated first.
struct CompareByMedianBox {
    CompareByMedianBox(const std::vector<Net>& nets, int medLen) : nets(nets), medLen(medLen) {}
    bool operator()(SubNetIdType a, SubNetIdType b) const {
        const SubNetBox boxA(nets, a), boxB(nets, b);
        const double distA = std::abs(medLen - boxA.halfPerimeter());
        const double distB = std::abs(medLen - boxB.halfPerimeter());
        if (distA != distB) return distA < distB;
        return boxA.aspectRatio() < boxB.aspectRatio();
    }
    const std::vector<Net>& nets;
    int medLen;
};

// Fewest net points inside the box's strict interior first (read on layer 0).
struct CompareByInternalPins {
    CompareByInternalPins(const std::vector<Net>& nets, const TileGrid& tiles)
        : nets(nets), tiles(tiles) {}
    bool operator()(SubNetIdType a, SubNetIdType b) const {
        return internalPins(a) < internalPins(b);
    }
    uint64_t internalPins(SubNetIdType s) const {
        const Net& net = nets[s.netId];
        const SubNet& snet = net.subnets[s.subId];
        const Point& p1 = net.points[snet.one];
        const Point& p2 = net.points[snet.two];
        const unsigned xmin = std::min(p1.x, p2.x), xmax = std::max(p1.x, p2.x);
        const unsigned ymin = std::min(p1.y, p2.y), ymax = std::max(p1.y, p2.y);
        uint64_t pins = 0;
        for (unsigned y = ymin + 1; y < ymax; ++y)
            for (unsigned x = xmin + 1; x < xmax; ++x) pins += tiles[0][y][x].numPoints;
        return pins;
    }
    const std::vector<Net>& nets;
    const TileGrid& tiles;
};
