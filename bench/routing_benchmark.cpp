// Initialization and initial routing of a generated design: 300 x 300
// gcells, 6 layers, 100k nets of 2 to 5 pins, mostly local with a tail of
// long nets. Reports CPU seconds per phase, maze heap pops per CPU second of
// the whole initial routing (search plus bookkeeping) and per CPU second
// inside the maze search (its monotonic-clock share of the phase), the routing's totals,
// the peak resident memory, and what an overfull edge's price costs once the
// CPU clock enters it.
//
// Usage: routing_benchmark [nets] [gcells per side] [seed]

#include <iostream>
#include <sstream>
#include <string>

#include "Tarvo.h"
#include "synthetic_design.h"

namespace {

using namespace bench;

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

}  // namespace

int main(int argc, char** argv) {
    const DesignSize size = designSizeFromArgs(argc, argv);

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
