// Rip-up and re-route on a congested design that is known to be routable: a
// synthetic design (200 x 200 gcells, 6 layers, 40k nets) is routed once
// with ample capacity, in a child process, and every planar edge of the
// routing grid then gets that routing's usage plus a small margin as its
// capacity. Initial routing on these capacities leaves many overfull edges;
// a routing without overflow exists (the first one), so the loop should end
// at zero. Reports the overflow, wirelength and CPU seconds after every
// rip-up iteration, the CPU seconds of every phase, and the peak memory of
// the routing process (the child's memory is not counted).
//
// Usage: congested_benchmark [nets] [gcells per side] [margin] [seed] [max iterations]

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Tarvo.h"
#include "synthetic_design.h"

namespace {

using namespace bench;

struct Setup {
    DesignSize size;
    CapType margin = 1;
    uint32_t maxRipIter = std::numeric_limits<uint32_t>::max();  // the default: no limit
};

void buildDesign(Tarvo& router, const DesignSize& size) {
    setResources(router, size);
    addNets(router, size);
    router.doInit();
}

// The usages of a first routing with the generated (ample) capacities,
// computed in a child process so that its memory stays out of the figures.
std::vector<CapType> ampleRoutingUsages(const DesignSize& size) {
    std::FILE* file = std::tmpfile();
    if (!file) throw std::runtime_error("no temporary file");
    const pid_t child = fork();
    if (child == 0) {
        TarvoParams params;
        params.twoD = true;
        Tarvo router(params, cpuTime());
        std::ostringstream sink;
        std::cout.rdbuf(sink.rdbuf());
        buildDesign(router, size);
        router.doInitialRouting();
        const uint64_t count = router.edgeUsages.size();
        std::fwrite(&count, sizeof count, 1, file);
        std::fwrite(router.edgeUsages.data(), sizeof(CapType), count, file);
        std::fflush(file);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    uint64_t count = 0;
    std::rewind(file);
    std::vector<CapType> usages;
    if (std::fread(&count, sizeof count, 1, file) == 1) {
        usages.resize(count);
        if (std::fread(usages.data(), sizeof(CapType), count, file) != count) usages.clear();
    }
    std::fclose(file);
    if (usages.empty()) throw std::runtime_error("the first routing failed");
    return usages;
}

// Figures of one "after rip-up iteration" block of the loop's report.
struct IterationFigures {
    std::string iteration, wirelength, overflow, cpu;
};

std::string after(const std::string& line, const std::string& label) {
    return line.compare(0, label.size(), label) == 0 ? line.substr(label.size()) : std::string();
}

std::vector<IterationFigures> parseIterations(const std::string& report) {
    std::vector<IterationFigures> figures;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        std::string value;
        if (!(value = after(line, "after rip-up iteration ")).empty())
            figures.push_back({value, "", "", ""});
        else if (figures.empty())
            continue;
        else if (!(value = after(line, "total wirelength ")).empty())
            figures.back().wirelength = value;
        else if (!(value = after(line, "total length for routed nets ")).empty())
            figures.back().wirelength = value;
        else if (!(value = after(line, "total overfill is ")).empty() && figures.back().overflow.empty())
            figures.back().overflow = value;
        else if (!(value = after(line, "CPU time: ")).empty() && figures.back().cpu.empty())
            figures.back().cpu = value.substr(0, value.find(' '));
    }
    return figures;
}

void printIterations(const std::string& report) {
    std::cout << "| iteration | total overflow | wirelength | CPU s (run) |\n|---|---|---|---|\n";
    for (const IterationFigures& f : parseIterations(report))
        std::cout << "| " << f.iteration << " | " << f.overflow << " | " << f.wirelength << " | "
                  << f.cpu << " |\n";
}

}  // namespace

int main(int argc, char** argv) {
    Setup setup;
    setup.size.nets = 40000;
    setup.size.side = 200;
    if (argc > 1) setup.size.nets = IdType(std::stoul(argv[1]));
    if (argc > 2) setup.size.side = IdType(std::stoul(argv[2]));
    if (argc > 3) setup.margin = CapType(std::stoul(argv[3]));
    if (argc > 4) setup.size.seed = unsigned(std::stoul(argv[4]));
    if (argc > 5) setup.maxRipIter = uint32_t(std::stoul(argv[5]));

    const std::vector<CapType> usages = ampleRoutingUsages(setup.size);

    const double start = cpuTime();
    TarvoParams params;
    params.twoD = true;
    params.maxRipIter = setup.maxRipIter;
    Tarvo router(params, start);
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    buildDesign(router, setup.size);
    for (IdType e = 0; e < router.nonViaEdges; ++e)
        router.edgeCaps[e] = CapType(usages[e] + setup.margin);
    const double initEnd = cpuTime();
    router.doInitialRouting();
    const double routeEnd = cpuTime();
    const uint32_t initialOverflow = router.totalOverflow, initialOverfull = router.overfullEdges;
    const std::string beforeLoop = sink.str();
    router.doRRR();
    const double rrrEnd = cpuTime();
    const uint32_t loopIterations = iterations;
    const std::string loopReport = sink.str().substr(beforeLoop.size());
    router.doGreedyImprovement();
    const double greedyEnd = cpuTime();
    std::cout.rdbuf(console);

    std::cout << "design: " << setup.size.side << " x " << setup.size.side << " gcells, 6 layers, "
              << router.nets.size() << " nets, " << router.fullorder.size()
              << " subnets; capacity = first routing's usage + " << setup.margin << "\n\n";
    printIterations(loopReport);
    std::cout << "\ninitial routing:  overflow " << initialOverflow << " on " << initialOverfull
              << " overfull edges\n"
              << "after the loop:   overflow " << router.totalOverflow << " on "
              << router.overfullEdges << " overfull edges, after " << loopIterations
              << " iteration(s)\n"
              << "wire edges:       " << router.totalSegments << "\n"
              << "CPU s: initialization " << initEnd - start << ", initial routing "
              << routeEnd - initEnd << ", rip-up and re-route " << rrrEnd - routeEnd
              << ", greedy " << greedyEnd - rrrEnd << ", total " << greedyEnd - start << "\n"
              << "peak memory (VmHWM): " << peakResidentKB() / 1024.0 << " MB" << std::endl;
    return 0;
}
