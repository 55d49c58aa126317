#pragma once
// What the run driver knows at the end of a run: the options it started
// with, the phase times, where the run stopped, its exit status, and the
// final report's figures, gathered once for the report and the summary.

#include <string>
#include <vector>

#include "core/TarvoParams.h"
#include "core/congestion_metrics.h"
#include "core/phase_timings.h"
#include "core/statistics.h"

struct RunEnd {
    std::string auxFile;   // as given on the command line
    TarvoParams options;   // as reconciled from the command line, before a phase rescaled one
    PhaseTimings timings;
    double totalSeconds = 0.0;        // CPU seconds of the whole run
    std::string stoppedAfter;         // the last step run: "greedy improvement", ...
    bool historyCostsRead = false;    // a -ReadHistoryCostsChange file that could not be opened leaves it false
    int status = 0;                   // the exit status, unless the summary itself fails
    std::vector<std::string> failedOutputs;  // "`name': reason", written so far
    RoutingStatistics statistics;     // routingStatistics(true, true)
    CongestionMetrics metrics;
};
