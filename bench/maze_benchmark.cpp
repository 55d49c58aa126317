// Maze search throughput on a synthetic grid: routes random two-point nets
// once with the negotiated cost and reports heap pops per CPU second.
//
//   maze_benchmark [-twoD | -twoPointFiveD] [nets] [gcells per side]
//
// Defaults: two dimensions, 100000 nets, 300 x 300 gcells with 6 layers.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "Tarvo.h"

namespace {

const IdType numLayers = 6;
const CapType tracksPerLayer = 3;  // tight enough that some routes detour

long peakMemoryKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The offset 6 is the length of the key. atol skips the blanks after it and stops at the unit;
    // without such a line the result is 0.
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void buildSyntheticGrid(Tarvo& r, IdType side) {
    // The tile counts, layers and capacities have to be set before buildGrid, and the per-edge
    // arrays below are sized from the edges it creates.
    r.xTiles = r.yTiles = side;
    r.numLayers = numLayers;
    r.xyTiles = side * side;
    r.horizCaps.assign(numLayers, tracksPerLayer);
    r.vertCaps.assign(numLayers, tracksPerLayer);
    r.buildGrid(false);
    // Half the layers run each way, so a flattened wire edge sums three.
    for (IdType e = 0; e < r.edges.size(); ++e)
        if (r.edgeTypes[e] != VIA) r.edgeCaps[e] = tracksPerLayer * numLayers / 2;
    r.edgeUsages.assign(r.edges.size(), 0);
    r.edgeCosts.assign(r.edges.size(), EdgeCost());
}

// Mostly local nets, a few spanning much of the die.
void addRandomNets(Tarvo& r, IdType count, IdType side) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(0, int(side) - 1);
    // Short nets reach up to 12 gcells each way, long ones up to half the side, which is 150 on
    // the default grid.
    std::uniform_int_distribution<int> shortSpan(-12, 12), longSpan(-int(side) / 2, int(side) / 2);
    // The layer range comes from the tiles of the built grid, so buildSyntheticGrid must run
    // first.
    std::uniform_int_distribution<int> percent(0, 99), layer(0, int(r.tiles.size()) - 1);
    r.nets.reserve(count);
    for (IdType i = 0; i < count; ++i) {
        // The values 0, 1 and 2 out of 100 count as long, so about 3 percent of the nets are.
        const bool isLong = percent(rng) < 3;
        const int x = coord(rng), y = coord(rng);
        // Targets beyond the border are pulled back onto it: on a side of 300, 295 + 12 becomes
        // 299. With a zero span and equal layers both points can coincide.
        auto clampToGrid = [&](int v) { return CoordType(std::min(std::max(v, 0), int(side) - 1)); };
        Point a(x, y, layer(rng));
        Point b(clampToGrid(x + (isLong ? longSpan(rng) : shortSpan(rng))),
                clampToGrid(y + (isLong ? longSpan(rng) : shortSpan(rng))), layer(rng));
        // Stores the two points in ascending order by the comparison of Point, whichever was drawn
        // first.
        if (b < a) std::swap(a, b);
        Net theNet;
        theNet.name = "n" + std::to_string(i);
        theNet.points = {a, b};
        SubNet snet;
        // one and two index into points, so this single subnet joins the net's two pins.
        snet.one = 0;
        snet.two = 1;
        theNet.subnets.push_back(snet);
        r.nets.push_back(std::move(theNet));
        // Queues subnet 0 of net i; the nets are queued in the order they were generated.
        r.fullorder.push_back(SubNetIdType(i, 0));
    }
    r.numSegments.assign(count, 0);
    r.numVias.assign(count, 0);
}

}  // namespace

int main(int argc, char** argv) {
    TarvoParams params;
    params.twoD = true;
    int arg = 1;
    // The mode is recognized only as the first argument. The two numbers after it are positional,
    // so giving a side requires giving the net count too.
    if (arg < argc && std::strcmp(argv[arg], "-twoPointFiveD") == 0) {
        params.twoD = false;
        params.twoPointFiveD = true;
        ++arg;
    } else if (arg < argc && std::strcmp(argv[arg], "-twoD") == 0) {
        ++arg;
    }
    const IdType count = arg < argc ? IdType(std::atol(argv[arg++])) : 100000;
    const IdType side = arg < argc ? IdType(std::atol(argv[arg++])) : 300;

    Tarvo router(params, cpuTime());
    buildSyntheticGrid(router, side);
    addRandomNets(router, count, side);

    DLMCost cost(router);
    // Switched on before routing, because the rate per search second below divides by mazeSeconds.
    router.timeMazeSearch = true;
    // Only routeSubNets lies between the clock readings; building the grid and the nets is not
    // counted.
    const double start = cpuTime();
    router.routeSubNets(true, cost);
    const double seconds = cpuTime() - start;

    std::cout << "grid " << side << " x " << side << " x " << numLayers << " ("
              << (params.twoD ? "2-d" : "2.5-d") << "), " << count << " nets" << std::endl;
    std::cout << "routing CPU seconds: " << seconds << std::endl;
    std::cout << "heap pops: " << router.mazePops << std::endl;
    // This rate divides by all CPU time of the routing call, the later one only by the time spent
    // inside the search, so the gap between them shows the work around it.
    std::cout << "heap pops per CPU second: " << double(router.mazePops) / seconds << std::endl;
    std::cout << "maze search seconds (CLOCK_MONOTONIC inside routeMazeConstrain): "
              << router.mazeSeconds << std::endl;
    std::cout << "heap pops per search second: " << double(router.mazePops) / router.mazeSeconds
              << std::endl;
    std::cout << "wire edges: " << router.totalSegments << ", vias: " << router.totalVias
              << ", overflow: " << router.totalOverflow << std::endl;
    std::cout << "peak memory: " << peakMemoryKB() / 1024.0 << " MB" << std::endl;
    return 0;
}
