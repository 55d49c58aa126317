// The full and the short statistics report of the current routing, and
// the figures behind the full one.

#include <iostream>
#include <string>

#include "Tarvo.h"
#include "core/statistics.h"

namespace {

// A ratio in percent; an empty base gives 0 rather than NaN.
double percentOf(double part, double base) { return base == 0.0 ? 0.0 : part * 100.0 / base; }

double perEdge(double total, double edgeCount) { return edgeCount == 0.0 ? 0.0 : total / edgeCount; }

// Stops at the first unrouted subnet; a net without subnets counts as routed.
bool allSubNetsRouted(const Net& theNet) {
    for (const SubNet& snet : theNet.subnets)
        if (!snet.routed) return false;
    return true;
}

// startTime must be an earlier reading of cpuTime(), since the two are subtracted.
void printCpuTime(double startTime) {
    const double minutes = (cpuTime() - startTime) / 60.0;
    const double seconds = cpuTime() - startTime;
    std::cout << "CPU time: " << seconds << " seconds, " << minutes << " minutes" << std::endl;
}

}  // namespace

// Comparing before subtracting keeps spare capacity from showing up as overflow: usage 7 on
// capacity 5 gives 2, usage 5 on capacity 7 gives 0.
CapType Tarvo::edgeOverflow(IdType edgeId) const {
    const CapType usage = edgeUsages[edgeId], cap = edgeCaps[edgeId];
    return usage > cap ? CapType(usage - cap) : CapType(0);
}

IdType Tarvo::edgeResourceLayer(IdType edgeId) const {
    // With an empty list, size() - 1 below would wrap around and the clamp would let any index
    // through.
    TARVO_ASSERT(!minWidths.empty());
    // A flattened grid may have more layers than the resources list; the
    // last listed layer stands in for the missing ones.
    const IdType z = edges[edgeId].tile1 / xyTiles;
    // With three listed layers, z = 5 becomes 2.
    return std::min(z, IdType(minWidths.size() - 1));
}

// Turns overflow into occupied width: each excess unit costs one wire width plus one spacing of
// the edge's layer, so overflow 3 with width 2 and spacing 1 gives 9. The factors are widened to
// 64 bits before multiplying. The layer index is clamped by minWidths alone, so minSpacings must
// be at least as long.
uint64_t Tarvo::realOverflow(IdType edgeId) const {
    const IdType z = edgeResourceLayer(edgeId);
    return uint64_t(edgeOverflow(edgeId)) * (uint64_t(minWidths[z]) + minSpacings[z]);
}

// Counts the tiles where the net uses both a horizontal and a vertical edge. An L-shaped route
// gives 1, a straight one 0, and a tile where several branches cross still counts once.
uint32_t Tarvo::countTwoDVias(const Net& theNet) const {
    uint32_t vias = 0;
    for (const auto& cell : theNet.gCells) {
        const IdType id = cell.first;
        const EdgesAround a = routingGrid.edgesAround(tileIdToXYZ(id));
        const auto uses = [&](IdType edgeId) {
            // The noId test comes first so that a missing neighbour edge is never looked up in the
            // net's segments.
            return edgeId != noId && theNet.hashedSegments.contains(edgeId);
        };
        const bool horiz = uses(a.plusX) || uses(a.minusX);
        const bool vert = uses(a.plusY) || uses(a.minusY);
        if (horiz && vert) ++vias;
    }
    return vias;
}

// Without checkRouted, each net of two or more points is taken as routed. The per-net figures are
// summed here, while the overflow totals mix fresh sums with counters the router already holds.
RoutingStatistics Tarvo::routingStatistics(bool checkRouted, bool final) const {
    RoutingStatistics s;
    for (IdType i = 0; i < nets.size(); ++i) {
        const Net& theNet = nets[i];
        // A net with fewer than two points has nothing to connect, so it stays out of the routed
        // percentage altogether.
        if (theNet.points.size() < 2) continue;
        ++s.netsCounted;
        // The net is already in netsCounted, so skipping it here lowers the percentage and leaves
        // its partial length and vias out of the sums.
        if (checkRouted && !allSubNetsRouted(theNet)) continue;
        ++s.netsRouted;
        s.routedLen += numSegments[i];
        s.viasUsed += numVias[i];
        if (numLayers == 1) s.twoDVias += countTwoDVias(theNet);
    }
    for (IdType e = 0; e < edges.size(); ++e) {
        const CapType curOF = edgeOverflow(e);
        if (curOF == 0) continue;
        const uint64_t curOFReal = realOverflow(e);
        // The two maxima are tracked separately because they may come from different edges: a
        // smaller overflow on a layer with wide wires can have the larger real value.
        s.maxOverfill = std::max(s.maxOverfill, curOF);
        s.maxOverfillReal = std::max(s.maxOverfillReal, curOFReal);
        s.totOverfill += curOF;
        s.totalOverfillReal += curOFReal;
    }
    // These come from the router's counters, not from the loop above; the report prints
    // totalOverflow with the freshly summed totOverfill in brackets beside it.
    s.overfullEdges = overfullEdges;
    s.totalOverflow = totalOverflow;
    s.inevitableOverflow = inevitableOverflow;
    // With 100 segments, 10 vias and a viaFactor of 3, this gives 130.
    s.wirelength = double(s.routedLen) + double(s.viasUsed) * params.viaFactor;
    if (final) s.hpwl = calcHPWL();
    return s;
}

// The result has one entry per grid layer, indexed by layer; a layer without overflow keeps its
// default entry.
std::vector<LayerOverflow> Tarvo::layerOverflows() const {
    std::vector<LayerOverflow> layers(tiles.size());
    for (IdType e = 0; e < edges.size(); ++e) {
        const CapType curOF = edgeOverflow(e);
        // Via edges are left out here, although the sums in routingStatistics include them.
        if (curOF == 0 || edgeTypes[e] == VIA) continue;
        // Tile ids run layer by layer, so with xyTiles = 100 tile 250 lies on layer 2.
        LayerOverflow& layer = layers[edges[e].tile1 / xyTiles];
        layer.overflow += curOF;
        ++layer.overfullEdges;
    }
    return layers;
}

void Tarvo::printStatistics(bool checkRouted, bool final) {
    // Both calls need the same final flag, because HPWL is computed only when it is set and
    // printed only then.
    printStatistics(routingStatistics(checkRouted, final), final);
}

// Not everything comes from s: the edge count behind the percentages, the layer count and the
// start time are read from the router itself.
void Tarvo::printStatistics(const RoutingStatistics& s, bool final) const {
    const std::string prefix = final ? "final " : "";

    std::cout << prefix << "nets routed " << s.netsRouted << " ("
              << percentOf(s.netsRouted, s.netsCounted) << "%)" << std::endl;
    std::cout << prefix << "total length for routed nets " << s.routedLen << std::endl;
    // Reals use 5 significant digits from the first full report on.
    std::cout.precision(5);
    if (numLayers == 1) {
        std::cout << prefix << "total number of 2d vias " << s.twoDVias << std::endl;
    } else {
        std::cout << prefix << "total number of vias " << s.viasUsed << std::endl;
        std::cout << prefix << "total wirelength " << s.wirelength << std::endl;
    }
    if (final) std::cout << "total HPWL is " << s.hpwl << std::endl;
    std::cout << prefix << "number of edges overfull is " << s.overfullEdges << " ("
              << percentOf(s.overfullEdges, nonViaEdges) << "%)" << std::endl;
    std::cout << prefix << "max normalized overfill is " << s.maxOverfill << ", real is "
              << s.maxOverfillReal << std::endl;
    std::cout << prefix << "total normalized overfill is " << s.totalOverflow << " ("
              << s.totOverfill << "), real is " << s.totalOverfillReal;
    // The bracket shows the sum, not the inevitable part alone: inevitable 20 and total 5 print
    // 25. The line is ended afterwards because the bracket is optional.
    if (s.inevitableOverflow != 0)
        std::cout << " ( with inevitable " << uint64_t(s.inevitableOverflow) + s.totalOverflow
                  << " )";
    std::cout << std::endl;
    std::cout << prefix << "avg overfill is " << perEdge(s.totalOverflow, nonViaEdges) << std::endl;
    std::cout << prefix << "VM usage: " << vmUsage() << " MB" << std::endl;
    std::cout << prefix;
    printCpuTime(startTime);
}

// Cheaper than the full report: it takes length and vias from the running totals without visiting
// the nets or checking that they are routed, and passes over the edges only for the maximum.
void Tarvo::printStatisticsLight() {
    CapType maxOverfill = 0;
    for (IdType e = 0; e < edges.size(); ++e) maxOverfill = std::max(maxOverfill, edgeOverflow(e));

    std::cout << "total length for routed nets " << totalSegments << std::endl;
    if (tiles.size() > 1) {
        std::cout << "total number of vias " << totalVias << std::endl;
        std::cout << "total wirelength " << double(totalSegments) + double(totalVias) * params.viaFactor
                  << std::endl;
    }
    // Integer arithmetic drops the fraction, so 3 of 40 edges print 7% where the full report shows
    // 7.5%. Multiplying before dividing keeps small shares from becoming 0, and the 64-bit type
    // gives the product room.
    const uint64_t overfullPct = nonViaEdges == 0 ? 0 : uint64_t(overfullEdges) * 100 / nonViaEdges;
    std::cout << "number of edges overfull is " << overfullEdges << " (" << overfullPct << "%)"
              << std::endl;
    std::cout << "total overfill is " << totalOverflow;
    if (inevitableOverflow != 0)
        std::cout << " ( with inevitable " << uint64_t(inevitableOverflow) + totalOverflow << " )";
    std::cout << std::endl;
    std::cout << "max overfill is " << maxOverfill << std::endl;
    std::cout << "avg overfill is " << perEdge(totalOverflow, nonViaEdges) << std::endl;
    std::cout << "VM usage: " << vmUsage() << " MB" << std::endl;
    printCpuTime(startTime);
}
