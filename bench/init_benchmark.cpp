// Initialization of a large generated design: 1000 x 1000 gcells of 40
// units, 9 layers, 2000 macro blockages and 1 million nets. Runs the steps of
// doInit one by one and reports CPU seconds and peak resident memory (VmHWM)
// after each. Usage: init_benchmark [-twoPointFiveD | -threeD]

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "Tarvo.h"

namespace {

const IdType gridSize = 1000, layers = 9, numMacros = 2000, numNets = 1000000, numCells = 1000000;
const LenType tile = 40;

// Kilobytes of a "Vm..." line of /proc/self/status.
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The key carries its colon, and the extra character skipped is the tab after it. stol passes
    // over the padding and stops before the unit. A missing line yields -1.
    while (std::getline(in, line))
        if (line.compare(0, std::strlen(key), key) == 0) return std::stol(line.substr(std::strlen(key) + 1));
    return -1;
}

Shape box(double x, double y, LenType w, LenType h) {
    Shape s;
    s.lowerLeftX = x;
    s.lowerLeftY = y;
    s.width = w;
    s.height = h;
    return s;
}

// What the readers would leave behind for such a benchmark.
void generateDesign(Tarvo& r) {
    // The fixed seed repeats the same design on every run of one build, so figures from separate
    // runs can be compared.
    std::mt19937 rng(12345);
    r.xTiles = r.yTiles = gridSize;
    r.numLayers = layers;
    r.xyTiles = gridSize * gridSize;
    r.tileWidth = r.tileHeight = tile;
    // Layer 0 carries pins only; then vertical and horizontal layers alternate.
    for (IdType z = 0; z < layers; ++z) {
        // Odd layers 1, 3, 5 and 7 get vertical capacity, even layers 2, 4, 6 and 8 horizontal,
        // and layer 0 gets neither.
        r.vertCaps.push_back(z > 0 && z % 2 == 1 ? 40 : 0);
        r.horizCaps.push_back(z > 0 && z % 2 == 0 ? 40 : 0);
        r.minWidths.push_back(1);
        r.minSpacings.push_back(1);
        r.viaSpacings.push_back(1);
    }
    const double die = double(gridSize) * tile;
    // The die is 40000 units wide, so lower-left corners stay below 39990 and the 8 by 10 cells
    // fit inside it.
    std::uniform_real_distribution<double> anywhere(0.0, die - 10.0);
    r.nodes.reserve(numCells + numMacros);
    for (IdType i = 0; i < numCells; ++i) {
        Node n;
        n.name = "c" + std::to_string(i);
        n.shapes.push_back(box(anywhere(rng), anywhere(rng), 8, 10));
        // Taken before the push, the size is the index this node is about to get. The name must
        // also be read before the node is moved away.
        r.nodeNameToIdx.emplace(n.name, IdType(r.nodes.size()));
        r.nodes.push_back(std::move(n));
    }
    // Macros measure 5 to 100 tiles a side. Their position range below shrinks by their own width
    // and height, which keeps them on the die.
    std::uniform_int_distribution<LenType> side(200, 4000);
    for (IdType i = 0; i < numMacros; ++i) {
        Node n;
        n.name = "m" + std::to_string(i);
        n.type = TERMINAL;
        const LenType w = side(rng), h = side(rng);
        n.shapes.push_back(box(std::uniform_real_distribution<double>(0, die - w)(rng),
                               std::uniform_real_distribution<double>(0, die - h)(rng), w, h));
        n.blockedLayers = {0, 1, 2, 3};
        // Macros come after the cells, so m0 has index 1000000. Pins name only cells, so no net
        // connects to a macro.
        r.nodeNameToIdx.emplace(n.name, IdType(r.nodes.size()));
        r.nodes.push_back(std::move(n));
    }
    // Nets of 2 to 10 pins, mostly small, on cells near a random first cell
    // (cells are numbered in no spatial order, so nets spread over the die).
    std::uniform_int_distribution<IdType> anyCell(0, numCells - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    r.nets.reserve(numNets);
    for (IdType i = 0; i < numNets; ++i) {
        const int p = percent(rng);
        // The last tenth, p from 90 to 99, maps to 5 through 10 pins: 90 gives 5, 95 gives 10 and
        // 96 gives 5 again. The mean is about 2.9 pins per net.
        const int degree = p < 60 ? 2 : p < 80 ? 3 : p < 90 ? 4 : 5 + p % 6;
        Net net;
        net.name = "n" + std::to_string(i);
        for (int k = 0; k < degree; ++k) {
            Pin pin;
            // Each pin draws its cell independently of the others, so a net can reach across the
            // whole die and can name the same cell twice.
            pin.nodeName = "c" + std::to_string(anyCell(rng));
            pin.type = k == 0 ? 'O' : 'I';
            pin.offsetX = -2.0;
            pin.offsetY = 1.5;
            net.pins.push_back(pin);
        }
        // Nets are appended in order of i, so i is both the id and the position in nets, netNames
        // and netIds.
        r.netNameToIdx.emplace(net.name, i);
        r.netNames.push_back(net.name);
        r.netIds.push_back(i);
        r.nets.push_back(std::move(net));
    }
    // One zeroed counter per net, sized here because the net count is now final.
    r.numSegments.assign(numNets, 0);
    r.numVias.assign(numNets, 0);
}

// The times are differences over one step, while the memory figures are absolute readings after
// it. hwmKb is a high-water mark that does not fall, so a step that stays under an earlier peak
// shows no change.
struct StepResult {
    std::string name;
    double cpu, sys;
    long hwmKb, rssKb;
};

// System CPU seconds alone (page faults of fresh memory land here).
double sysTime() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    TarvoParams params;
    params.twoD = true;
    // Two dimensions is the default. Either option clears it, so exactly one mode is set, and only
    // the first argument is looked at.
    if (argc > 1 && std::string(argv[1]) == "-threeD") params.twoD = false, params.threeD = true;
    if (argc > 1 && std::string(argv[1]) == "-twoPointFiveD")
        params.twoD = false, params.twoPointFiveD = true;
    Tarvo* router = new Tarvo(params, cpuTime());
    Tarvo& r = *router;

    std::vector<StepResult> results;
    const auto step = [&](const std::string& name, const std::function<void()>& run) {
        const double start = cpuTime(), startSys = sysTime();
        run();
        // Braced initializers are evaluated from left to right, so both clocks are read before the
        // status file is opened and its cost stays out of the step.
        results.push_back({name, cpuTime() - start, sysTime() - startSys, statusKb("VmHWM:"),
                           statusKb("VmRSS:")});
    };
    // Filled by reference in the buildNet step and read again by the report step, so they must
    // outlive both lambdas.
    IdType totalSubNets = 0, singlePointNets = 0;
    step("generate design (parsed benchmark)", [&] { generateDesign(r); });
    step("checks and node-to-net index", [&] {
        r.rejectUnsupportedInit();
        r.indexNodeNets();
    });
    step("buildGridReal", [&] { r.buildGridReal(); });
    step("addBlockagesReal", [&] { r.addBlockagesReal(); });
    step("buildGrid", [&] { r.buildGrid(true); });
    step("buildNet (all nets)", [&] { r.buildAllNets(totalSubNets, singlePointNets); });
    step("normalizeCaps", [&] { r.normalizeCaps(); });
    step("final grid and working orders", [&] {
        r.finalizeRoutingGrid();
        r.buildWorkingOrders();
    });
    step("report", [&] { r.printInitReport(totalSubNets, singlePointNets); });

    double initCpu = 0.0;
    std::printf("\n%-36s %8s %8s %10s %10s\n", "step", "CPU s", "of it sys", "VmHWM MB",
                "VmRSS MB");
    for (size_t i = 0; i < results.size(); ++i) {
        const StepResult& s = results[i];
        // Step 0 is the generation of the design, which stands in for parsing and is left out of
        // the initialization total.
        if (i > 0) initCpu += s.cpu;
        std::printf("%-36s %8.2f %8.2f %10.1f %10.1f\n", s.name.c_str(), s.cpu, s.sys,
                    s.hwmKb / 1024.0, s.rssKb / 1024.0);
    }
    // The peak comes from the last step, whose high-water mark covers the whole process,
    // generation included.
    std::printf("initialization CPU (without generation): %.2f s; peak VmHWM: %.1f MB\n", initCpu,
                results.back().hwmKb / 1024.0);
    // Each partly blocked edge block takes blockWords 64-bit words in one flat array, so dividing
    // its size by that number gives the block count.
    std::printf("real edges %zu, partly blocked %zu bit blocks (%zu bytes of bits)\n",
                r.realedges.size(), r.realGrid.bits.size() / r.realGrid.blockWords,
                r.realGrid.bits.size() * sizeof(uint64_t));
    delete router;
    return 0;
}
