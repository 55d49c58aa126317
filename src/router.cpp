// Entry point: banner, router construction, the fixed sequence of phases,
// outputs and the CPU-time table.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Tarvo.h"
#include "core/fatal_error.h"
#include "core/congestion_metrics.h"
#include "core/phase_timings.h"
#include "io/output_file.h"
#include "io/run_files.h"
#include "io/run_state_file.h"
#include "io/run_summary.h"
#include "route/incremental_route.h"

// The time this file was compiled; the banner names the build.
#define TARVO_BUILD_STAMP __DATE__ " " __TIME__

namespace {

void printBanner() {
    std::cout << "Tarvo " << Tarvoversion << " (" << sizeof(void*) * 8 << "-bit)" << std::endl;
    std::cout << " Compiled on " << TARVO_BUILD_STAMP << std::endl;
#if defined(__clang__)
    std::cout << " Compiled with clang " << __clang_major__ << "." << __clang_minor__ << "."
              << __clang_patchlevel__ << std::endl;
#elif defined(__GNUC__)
    std::cout << " Compiled with GNU " << __GNUC__ << "." << __GNUC_MINOR__ << "."
              << __GNUC_PATCHLEVEL__ << std::endl;
#else
    std::cout << " Compiled with unknown 0.0.0" << std::endl;
#endif
}

// Imports an earlier run's state; returns true when the subnet routes were
// read, so that the initial routing is skipped. Notes in `end` whether
// history costs were read.
bool importState(Tarvo& router, RunEnd& end) {
    const TarvoParams& params = router.getParams();
    if (!params.readHistoryCostsChange && !params.readSubNetState) return false;
    std::cout << "***Importing initial state***" << std::endl;
    if (params.readHistoryCostsChange) {
        std::cout << std::endl << "reading history costs state file..." << std::endl;
        end.historyCostsRead = router.readHistoryCostsChange(params.readHistoryCostsChangeFile);
    }
    if (!params.readSubNetState) return false;
    std::cout << std::endl << "reading subnet state file..." << std::endl;
    router.readSubNetState(params.readSubNetFile);
    router.printStatistics(true, false);
    if (params.readNewPL) {
        std::cout << std::endl << "reading updated placement file..." << std::endl;
        router.readPLUpdate(params.readNewPLFile);
        router.printStatistics(true, false);
    }
    std::cout << "***Imported initial state***" << std::endl;
    return true;
}

// `viaFactor` is the via factor of the run's negotiation, for the run state.
void writeOutputs(Tarvo& router, double viaFactor) {
    const TarvoParams& params = router.getParams();
    if (!params.congestionFile.empty()) {
        std::cout << std::endl << "writing congestion estimation file..." << std::endl;
        router.writeCongestionEst(params.congestionFile);
    }
    if (params.writeHistoryCostsChange) {
        std::cout << std::endl << "writing history costs change file..." << std::endl;
        router.writeHistoryCostsChange(params.writeHistoryCostsChangeFile);
    }
    if (params.writeSubNetState) {
        std::cout << std::endl << "writing subnet state file..." << std::endl;
        router.writeSubNetState(params.writeSubNetFile);
    }
    if (!params.writeRunStateFile.empty()) {
        std::cout << std::endl << "writing run state file..." << std::endl;
        writeRunState(router, viaFactor, params.writeRunStateFile);
    }
    if (!params.outputFile.empty()) {
        std::cout << std::endl << "writing output route solution file..." << std::endl;
        router.writeRoutesAll(params.outputFile);
    }
    if (!params.congMapFile.empty()) router.plotXPM(params.congMapFile);
    if (params.writeNewPL) router.writePLSOLFile(params.writeNewPLFile);
    if (!params.hotNetsFile.empty()) router.writeHotNets(params.hotNetsFile);
}

// The final report's figures, for the report and the summary.
void gatherFinalFigures(const Tarvo& router, RunEnd& end) {
    end.statistics = router.routingStatistics(true, true);
    end.metrics = router.congestionMetrics();
}

// A run whose routing completed but one of whose output files could not be
// written ends with status 1, so that a caller never trusts a missing file.
int outputStatus() {
    const std::vector<std::string>& failures = OutputFile::failures();
    if (failures.empty()) return 0;
    std::cout << "Error: " << failures.size() << " output file(s) could not be written:";
    for (const std::string& failure : failures) std::cout << std::endl << "  " << failure;
    std::cout << std::endl;
    return 1;
}

// Writes the run summary when one was asked for; returns the exit status.
// The summary is the last output, so the status it records is the run's,
// unless the summary itself cannot be written (then there is none to read).
// A run that stopped early has no final report, so its figures are gathered
// here, and only for the summary.
int finishRun(const Tarvo& router, RunEnd& end, const PhaseTimings& timings, double totalSeconds,
              const char* stoppedAfter, bool stoppedEarly) {
    const std::string& summaryFile = router.getParams().summaryFile;
    if (!summaryFile.empty()) {
        if (stoppedEarly) gatherFinalFigures(router, end);
        end.timings = timings;
        end.totalSeconds = totalSeconds;
        end.stoppedAfter = stoppedAfter;
        end.failedOutputs = OutputFile::failures();
        end.status = end.failedOutputs.empty() ? 0 : 1;
        router.writeRunSummary(summaryFile, end);
    }
    return outputStatus();
}

// A design larger than the memory of the machine ends the run like any
// other input it cannot handle. Nothing here may allocate: the message goes
// out through the C stream that standard output shares, and the process ends
// without unwinding the phase that ran out.
[[noreturn]] void outOfMemory() {
    tarvo::fatalError("Error: out of memory: the design needs more memory than this machine can give");
}

// Rip-up and re-route, layer assignment and greedy improvement, timed and
// reported alike whether they work on the whole design or, in an
// incremental call, on the subnets it changed.
template <typename Negotiate, typename AssignLayers, typename Improve>
void runPhases(Tarvo& router, PhaseTimings& timings, Negotiate negotiate, AssignLayers assignLayers,
               Improve improve) {
    {
        PhaseTimer timer(timings, RipUpReroute);
        std::cout << "** RRR step***" << std::endl;
        negotiate();
    }
    std::cout << "RRR CPU time: " << timings.seconds[RipUpReroute] << " seconds " << std::endl;
    router.listEdgeUsers = !router.getParams().hotNetsFile.empty();
    {
        PhaseTimer timer(timings, LayerAssignment);
        assignLayers();
    }
    std::cout << std::endl << "greedy improvement phase" << std::endl;
    {
        PhaseTimer timer(timings, GreedyImprovement);
        improve();
        std::cout << std::endl << "after greedy improvement phase" << std::endl;
        router.printStatistics(true, false);
    }
    std::cout << "greedy CPU time: " << timings.seconds[GreedyImprovement] << " seconds "
              << std::endl;
}

// The phases after the first routing; returns the via factor rip-up and
// re-route used, for the run state.
double runAfterRouting(Tarvo& router, IncrementalRoute* incremental, PhaseTimings& timings) {
    if (incremental) {
        runPhases(
            router, timings, [&] { incremental->negotiate(); },
            [&] { incremental->assignLayers(); }, [&] { incremental->improve(); });
        return incremental->negotiatedViaFactor();
    }
    double viaFactor = 0.0;
    runPhases(
        router, timings,
        [&] {
            router.doRRR();
            std::cout << std::endl << "after all rip-up iterations" << std::endl;
            router.printStatistics(true, false);
            viaFactor = router.getParams().viaFactor;
        },
        [&] { router.doLayerAssignment2(false); }, [&] { router.doGreedyImprovement(); });
    return viaFactor;
}

// The whole run, from the banner to the timing table.
int run(int argc, char** argv) {
    const double startTime = cpuTime();
    printBanner();
    PhaseTimings timings;
    std::unique_ptr<Tarvo> router;
    RunEnd end;
    {
        PhaseTimer timer(timings, Initialization);
        router = std::make_unique<Tarvo>(argc, argv, cpuTime());
        // The options the run starts with, before any phase rescales one.
        end.auxFile = argv[1];
        end.options = router->getParams();
        router->printLegal();
        std::cout << "***Printing parameters***" << std::endl;
        router->getParams().print();
        std::cout << "***Parsing the input file***" << std::endl;
        checkRunFiles(router->getParams(), argv[1], router->parseInput(argv[1]));
        std::cout << "***Initializing the router***" << std::endl;
        router->doInit();
        std::cout << "***Tarvo Initialized***" << std::endl;
    }
    const TarvoParams& params = router->getParams();
    if (params.debugCapMode)
        return finishRun(*router, end, timings, cpuTime() - startTime, "initialization", true);
    if (params.writePinCaps) {
        router->writePinCapacities(params.writePinCapsFile);
        return finishRun(*router, end, timings, cpuTime() - startTime, "pin capacity report", true);
    }

    std::unique_ptr<IncrementalRoute> incremental;
    {
        PhaseTimer timer(timings, InitialRouting);
        if (!params.readRunStateFile.empty()) {
            // Null after a large move: the design was routed from scratch.
            incremental = IncrementalRoute::start(*router);
            if (incremental) incremental->routeChanges();
        } else if (!importState(*router, end)) {
            std::cout << "***Initial routing***" << std::endl;
            router->doInitialRouting();
        }
    }
    const double viaFactor = runAfterRouting(*router, incremental.get(), timings);

    writeOutputs(*router, viaFactor);

    std::cout << std::endl;
    gatherFinalFigures(*router, end);
    router->printStatistics(end.statistics, true);
    printCongestionMetrics(end.metrics);
    std::cout << "*********" << std::endl;
    const double totalSeconds = cpuTime() - startTime;
    printTimingTable(timings, totalSeconds);
    std::cout << "*********" << std::endl;
    return finishRun(*router, end, timings, totalSeconds, "greedy improvement", false);
}

}  // namespace

int main(int argc, char** argv) {
    OutputFile::ignoreFileSizeSignal();
    // Failed allocations end in outOfMemory: through the handler for
    // ordinary ones, through the catch for array sizes beyond any memory.
    std::set_new_handler(outOfMemory);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}
