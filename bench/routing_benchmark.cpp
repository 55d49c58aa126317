// Initialization and initial routing of a generated design: 300 x 300
// gcells, 6 layers, 100k nets of 2 to 5 pins, mostly local with a tail of
// long nets. Reports CPU seconds per phase, maze heap pops per CPU second of
// the whole initial routing (search plus bookkeeping) and per CPU second
// inside the maze search (its monotonic-clock share of the phase), the routing's totals,
// the peak resident memory, and what an overfull edge's price costs once the
// CPU clock enters it.
//
// Usage: routing_benchmark [nets] [gcells per side] [seed]

#include <time.h>

#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "Tarvo.h"

namespace {

struct DesignSize {
    IdType nets = 100000;
    IdType side = 300;
    unsigned seed = 1;
};

const LenType tileSize = 40;
const LenType cellSize = 4;

// ISPD-like resources: alternating preferred directions, 10 die units of
// free length per gcell side on each layer, wires of width and spacing 1.
void setResources(Tarvo& r, const DesignSize& size) {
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

IdType addCell(Tarvo& r, double x, double y) {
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
void addNets(Tarvo& r, const DesignSize& size) {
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

// CPU nanoseconds per call of `price`, over `calls` calls.
template <typename Price>
double nanosPerCall(unsigned calls, Price price) {
    volatile double sink = 0.0;
    const double start = cpuTime();
    for (unsigned i = 0; i < calls; ++i) sink = sink + price(i);
    return (cpuTime() - start) * 1e9 / calls;
}

// The price of an overfull edge after the first routing reads the CPU clock;
// compare it with the price of a free edge and with one clock read.
void measureTimeTerm(const Tarvo& router) {
    const uint32_t savedIterations = iterations;
    iterations = 1;
    const DLMCost cost(router);
    const unsigned calls = 10000000;
    const double overfull = nanosPerCall(calls, [&](unsigned i) {
        return cost(HORIZ, 2.0f, 4, CapType(5 + (i & 7)), 1.0f, 1);
    });
    const double free = nanosPerCall(calls, [&](unsigned i) {
        return cost(HORIZ, 2.0f, 40, CapType(1 + (i & 7)), 1.0f, 1);
    });
    const double clockRead = nanosPerCall(calls / 100, [](unsigned) { return cpuTime(); });
    iterations = savedIterations;
    std::cout << "overfull edge price:   " << overfull << " ns (free edge " << free
              << " ns, one CPU-time read " << clockRead << " ns)\n";
}

double monotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Peak resident memory of this process in kB (VmHWM), 0 when unknown.
long peakResidentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    DesignSize size;
    if (argc > 1) size.nets = IdType(std::stoul(argv[1]));
    if (argc > 2) size.side = IdType(std::stoul(argv[2]));
    if (argc > 3) size.seed = unsigned(std::stoul(argv[3]));

    TarvoParams params;
    params.twoD = true;
    Tarvo router(params, cpuTime());
    setResources(router, size);

    const double genStart = cpuTime();
    addNets(router, size);
    const double genEnd = cpuTime();

    // The phases' progress goes to a sink; the figures are printed below.
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    const double initStart = cpuTime();
    router.doInit();
    router.timeMazeSearch = true;
    const double initEnd = cpuTime();
    const double wallStart = monotonicSeconds();
    router.doInitialRouting();
    const double routeEnd = cpuTime();
    const double routeWall = monotonicSeconds() - wallStart;
    std::cout.rdbuf(console);

    const double routeSeconds = routeEnd - initEnd;
    const uint64_t pops = router.mazePops;
    // A shared machine deschedules the process: the monotonic clock counts
    // that too, so the search's share is scaled by the phase's CPU / wall.
    const double searchCpu = routeWall > 0 ? router.mazeSeconds * routeSeconds / routeWall : 0.0;
    std::cout << "design: " << size.side << " x " << size.side << " gcells, 6 layers, "
              << router.nets.size() << " nets, " << router.fullorder.size() << " subnets\n"
              << "generation CPU s:      " << genEnd - genStart << "\n"
              << "initialization CPU s:  " << initEnd - initStart << "\n"
              << "initial routing CPU s: " << routeSeconds << "\n"
              << "maze heap pops:        " << pops << "\n"
              << "pops per CPU second:   " << (routeSeconds > 0 ? double(pops) / routeSeconds : 0.0)
              << " (whole phase)\n"
              << "maze search wall s:    " << router.mazeSeconds << " of " << routeWall
              << " (CLOCK_MONOTONIC inside routeMazeConstrain, of the phase)\n"
              << "maze search CPU s:     " << searchCpu
              << " (wall share scaled by the phase's CPU / wall)\n"
              << "pops per search CPU s: " << (searchCpu > 0 ? double(pops) / searchCpu : 0.0)
              << "\n"
              << "wire edges, vias:      " << router.totalSegments << ", " << router.totalVias << "\n"
              << "overflow, overfull:    " << router.totalOverflow << ", " << router.overfullEdges
              << "\n"
              << "peak memory (VmHWM):   " << peakResidentKB() / 1024.0 << " MB" << std::endl;
    measureTimeTerm(router);
    return 0;
}
