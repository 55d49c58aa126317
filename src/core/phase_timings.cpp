// The closing table of a run: CPU time per phase.

#include "core/phase_timings.h"

#include <iomanip>
#include <iostream>

namespace {

const char* const phaseLabels[phaseCount] = {"Initialization:     ", "Initial Routing:    ",
                                             "Rip-up and Reroute: ", "Layer Assignment:   ",
                                             "Greedy Improvement: "};

// Share of the whole run; a run too short for the clock to tick counts 0%.
double percentOf(double phaseTime, double total) {
    return total > 0.0 ? phaseTime * 100.0 / total : 0.0;
}

}  // namespace

void printTimingTable(const PhaseTimings& timings, double total) {
    std::cout << std::fixed << std::setprecision(2);
    double totalAccounted = 0.0, totalAccountedPct = 0.0;
    for (int i = 0; i < phaseCount; ++i) {
        const double seconds = timings.seconds[i];
        std::cout << phaseLabels[i] << seconds / 60.0 << "m  " << percentOf(seconds, total) << "%"
                  << std::endl;
        totalAccounted += seconds;
        totalAccountedPct += percentOf(seconds, total);
    }
    std::cout << "---------------------------------------" << std::endl;
    std::cout << "Total Accounted:    " << totalAccounted / 60.0 << "m  " << totalAccountedPct << "%"
              << std::endl;
    std::cout << "Total CPU time:     " << total / 60.0 << "m" << std::endl;
}
