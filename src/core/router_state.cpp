// Construction of the router object: empty grids, zero totals, parameters
// from the command line; the clock of the run.

#include <iostream>
#include <limits>
#include <string>

#include "Tarvo.h"

// Both constructors run the same two steps and differ only in whether params is parsed from the
// command line or copied from a ready object.
Tarvo::Tarvo(int argc, char** argv, double startTime)
    : lb(*this), params(argc, argv) {
    initTotals();
    // Must follow initTotals, which sets startTime to 0; in the other order the caller's reading
    // would be lost.
    this->startTime = startTime;
}

Tarvo::Tarvo(const TarvoParams& params, double startTime) : lb(*this), params(params) {
    initTotals();
    this->startTime = startTime;
}

// With cpuClock set, the result is CPU seconds since startTime; otherwise workClock supplies it
// and startTime plays no part.
double Tarvo::clockSeconds() const {
    return params.cpuClock ? cpuTime() - startTime : workClock.seconds();
}

void Tarvo::initTotals() {
    xTiles = yTiles = numLayers = 0;
    xyTiles = 0;
    routableNets = 0;
    minX = minY = 0;
    tileWidth = tileHeight = 0;
    blockPorosity = 0.0;
    totalOverflow = 0;
    // Starts at the type's largest value, so no overflow compares as greater than it.
    savedOverflow = std::numeric_limits<uint32_t>::max();
    inevitableOverflow = 0;
    overfullEdges = 0;
    totalSegments = totalVias = 0;
    savedWL = std::numeric_limits<CostType>::max();
    startTime = 0.0;
    timeOffset = 0.0;
}

void Tarvo::printLegal() const {
    const std::string frame(65, '*');
    std::cout << frame << "\n"
              << "* Tarvo global router for placed standard-cell designs.\n"
              << "* Provided as is, without warranty of any kind. Results are\n"
              << "* estimates of routability, not a sign-off of any design.\n"
              << frame << std::endl;
}
