// Layer assignment and the route file of the routing benchmark's generated
// design (300 x 300 gcells, 6 layers, 100k nets by default): initial routing
// in two dimensions, then the CPU seconds of layer assignment and the speed
// of writing the layered route solution file (MB per CPU second and per
// wall second, the file on the temporary folder), and the CPU seconds of
// the placer reports (congestion metrics, run summary, hot-net list) as a
// share of the run up to them.
//
// Usage: layer_assignment_benchmark [nets] [gcells per side] [seed]

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "Tarvo.h"
#include "core/congestion_metrics.h"
#include "io/run_summary.h"
#include "synthetic_design.h"

using namespace bench;

int main(int argc, char** argv) {
    const DesignSize size = designSizeFromArgs(argc, argv);

    TarvoParams params;
    params.twoD = true;
    Tarvo router(params, cpuTime());
    setResources(router, size);
    addNets(router, size);
    const std::string routeFile = "/tmp/tarvo_la_bench_" + std::to_string(getpid()) + ".route";

    // The phases' progress goes to a sink; the figures are printed below.
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    const double runStart = cpuTime();
    router.doInit();
    router.doInitialRouting();
    const uint32_t flatWires = router.totalSegments;
    const double laStart = cpuTime();
    router.doLayerAssignment2(false);
    const double laEnd = cpuTime();
    const double wallStart = monotonicSeconds();
    router.writeRoutesAll(routeFile);
    const double writeEnd = cpuTime();
    const double writeWall = monotonicSeconds() - wallStart;
    // What the placer reports add to a run: the metrics and their block, the
    // summary and the hot-net list. The final statistics they reuse are
    // gathered by the final report in any run.
    const std::string summaryFile = routeFile + ".json", hotFile = routeFile + ".hot";
    RunEnd end;
    end.options = params;
    const double statisticsStart = cpuTime();
    end.statistics = router.routingStatistics(true, true);
    const double reportsStart = cpuTime();
    end.metrics = router.congestionMetrics();
    printCongestionMetrics(end.metrics);
    router.writeRunSummary(summaryFile, end);
    const double summaryEnd = cpuTime();
    router.writeHotNets(hotFile);
    const double reportsEnd = cpuTime();
    std::cout.rdbuf(console);
    std::remove(summaryFile.c_str());
    std::remove(hotFile.c_str());

    struct stat info;
    const double megabytes = stat(routeFile.c_str(), &info) == 0 ? double(info.st_size) / 1e6 : 0.0;
    std::remove(routeFile.c_str());
    const double writeCpu = writeEnd - laEnd;
    std::cout << "design: " << size.side << " x " << size.side << " gcells, 6 layers, "
              << router.nets.size() << " nets, " << router.fullorder.size() << " subnets\n"
              << "wire edges before, after: " << flatWires << ", " << router.totalSegments
              << " (vias after " << router.totalVias << ")\n"
              << "layer assignment CPU s: " << laEnd - laStart << "\n"
              << "route file:             " << megabytes << " MB\n"
              << "route file write CPU s: " << writeCpu << " ("
              << (writeCpu > 0 ? megabytes / writeCpu : 0.0) << " MB/s)\n"
              << "route file write wall s: " << writeWall << " ("
              << (writeWall > 0 ? megabytes / writeWall : 0.0) << " MB/s)\n"
              << "metrics + summary CPU s: " << summaryEnd - reportsStart << " ("
              << 100.0 * (summaryEnd - reportsStart) / (reportsStart - runStart)
              << "% of initialization to route file)\n"
              << "final statistics CPU s: " << reportsStart - statisticsStart
              << " (the final report's, reused)\n"
              << "hot nets CPU s:         " << reportsEnd - summaryEnd << " (overflow "
              << router.totalOverflow << ")\n"
              << "peak memory (VmHWM):    " << peakResidentKB() / 1024.0 << " MB" << std::endl;
    return 0;
}
