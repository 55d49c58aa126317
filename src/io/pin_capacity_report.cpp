// The pin-capacity report: for every gcell, row by row, the pins in it
// against the capacity of the planar edges around it, summed over the
// routing grid's layers. A gcell with fewer tracks than pins is trivially
// unroutable and is listed on standard output.

#include <iostream>
#include <vector>

#include "Tarvo.h"
#include "io/output_file.h"

namespace {

// Pins and planar capacity around gcell (x, y), over all routing layers.
void gcellDemand(const Tarvo& r, IdType x, IdType y, uint64_t& pins, uint64_t& capacity) {
    pins = capacity = 0;
    for (const auto& layer : r.tiles) {
        const Tile& t = layer[y][x];
        pins += t.numPoints;
        const IdType around[4] = {t.incX, t.incY, x > 0 ? layer[y][x - 1].incX : noId,
                                  y > 0 ? layer[y - 1][x].incY : noId};
        for (IdType e : around)
            if (e != noId) capacity += r.edgeCaps[e];
    }
}

void printPointCounts(const Tarvo& r) {
    uint64_t fromNets = 0, fromTiles = 0;
    for (const Net& theNet : r.nets)
        if (theNet.points.size() >= 2) fromNets += theNet.points.size();
    for (const auto& layer : r.tiles)
        for (const auto& row : layer)
            for (const Tile& t : row) fromTiles += t.numPoints;
    std::cout << "Total Point count from nets: " << fromNets << std::endl;
    std::cout << "Total points from tiles: " << fromTiles << std::endl;
    TARVO_ASSERT(fromNets == fromTiles);
}

}  // namespace

void Tarvo::writePinCapacities(const std::string& filename) {
    OutputFile file(filename);
    if (!file.isOpen()) {
        std::cout << "Cannot open `" << filename << "' for writing" << std::endl;
        return;
    }
    std::cout << "Writing `" << filename << "' ..." << std::endl;
    std::vector<std::pair<IdType, IdType>> unroutable;
    {
        TextChunks out(file);
        for (IdType y = 0; y < yTiles; ++y)
            for (IdType x = 0; x < xTiles; ++x) {
                uint64_t pins, capacity;
                gcellDemand(*this, x, y, pins, capacity);
                out << '(' << x << '-' << y << ") " << pins << ' ' << capacity << '\n';
                out.endRecord();
                if (capacity < pins) unroutable.emplace_back(x, y);
            }
    }
    std::cout << "Done writing to `" << filename << "' " << std::endl;
    file.finishOrReport();
    if (!unroutable.empty()) {
        std::cout << "Found " << unroutable.size() << " gcells that are trivially unroutable"
                  << std::endl;
        for (const auto& g : unroutable) std::cout << "(" << g.first << "-" << g.second << ")" << std::endl;
    }
    printPointCounts(*this);
    std::cout << "Total HPWL = " << calcHPWL() << std::endl;
}
