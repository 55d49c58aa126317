#pragma once
// An in-memory synthetic design for the routing benchmarks: a square grid of
// 40-unit gcells with 6 layers of alternating direction (10 units of free
// length per gcell side), nets of 2 to 5 pins, mostly local with a tail of
// long nets, every pin on a 4-unit cell of its own inside the net's box.
// Also the clocks and the memory reading the benchmarks report.

#include <time.h>

#include <fstream>
#include <random>
#include <string>

#include "Tarvo.h"

namespace bench {

struct DesignSize {
    IdType nets = 100000;
    IdType side = 300;
    unsigned seed = 1;
};

// [nets] [gcells per side] [seed] from the command line, the defaults otherwise.
inline DesignSize designSizeFromArgs(int argc, char** argv) {
    DesignSize size;
    if (argc > 1) size.nets = IdType(std::stoul(argv[1]));
    if (argc > 2) size.side = IdType(std::stoul(argv[2]));
    if (argc > 3) size.seed = unsigned(std::stoul(argv[3]));
    return size;
}

inline const LenType tileSize = 40;
inline const LenType cellSize = 4;

// ISPD-like resources: alternating preferred directions, 10 die units of
// free length per gcell side on each layer, wires of width and spacing 1.
inline void setResources(Tarvo& r, const DesignSize& size) {
    r.xTiles = r.yTiles = size.side;
    r.numLayers = 6;
    r.xyTiles = r.xTiles * r.yTiles;
    r.vertCaps = {0, 10, 0, 10, 0, 10};
    r.horizCaps = {10, 0, 10, 0, 10, 0};
    r.minWidths.assign(6, 1);
    r.minSpacings.assign(6, 1);
    r.viaSpacings.assign(6, 1);
    r.minX = r.minY = 0;
    r.tileWidth = r.tileHeight = tileSize;
    r.blockPorosity = 0.0;
}

inline IdType addCell(Tarvo& r, double x, double y) {
    Node node;
    node.name = "o" + std::to_string(r.nodes.size());
    Shape outline;
    outline.lowerLeftX = x;
    outline.lowerLeftY = y;
    outline.width = outline.height = cellSize;
    node.shapes.push_back(outline);
    r.nodeNameToIdx[node.name] = IdType(r.nodes.size());
    r.nodes.push_back(node);
    return IdType(r.nodes.size() - 1);
}

// Every pin sits on a cell of its own, placed inside the net's box.
inline void addNets(Tarvo& r, const DesignSize& size) {
    std::mt19937 rng(size.seed);
    const double die = double(size.side) * tileSize - cellSize;
    std::uniform_real_distribution<double> anywhere(0.0, die);
    std::uniform_int_distribution<int> pinCount(2, 5);
    std::geometric_distribution<int> localSpan(1.0 / 8.0);
    std::uniform_int_distribution<int> longSpan(30, 150);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    r.nets.reserve(size.nets);
    for (IdType i = 0; i < size.nets; ++i) {
        Net theNet;
        theNet.name = "n" + std::to_string(i);
        const double span = (unit(rng) < 0.05 ? longSpan(rng) : 1 + localSpan(rng)) * double(tileSize);
        const double x0 = std::min(anywhere(rng), die - span > 0 ? die - span : 0.0);
        const double y0 = std::min(anywhere(rng), die - span > 0 ? die - span : 0.0);
        const int pins = pinCount(rng);
        for (int p = 0; p < pins; ++p) {
            Pin pin;
            pin.nodeName = r.nodes[addCell(r, x0 + unit(rng) * span, y0 + unit(rng) * span)].name;
            pin.type = 'O';
            theNet.pins.push_back(pin);
        }
        r.netNameToIdx[theNet.name] = i;
        r.netNames.push_back(theNet.name);
        r.netIds.push_back(i);
        r.nets.push_back(std::move(theNet));
    }
    r.numSegments.assign(r.nets.size(), 0);
    r.numVias.assign(r.nets.size(), 0);
}

inline double monotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Peak resident memory of this process in kB (VmHWM), 0 when unknown.
inline long peakResidentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace bench
