#pragma once
// What the run driver knows at the end of a run: the options as given, the
// phase times, where the run stopped, and the final report's figures,
// gathered once for the report and the summary.

#include <string>

#include "core/TarvoParams.h"
#include "core/congestion_metrics.h"
#include "core/phase_timings.h"
#include "core/statistics.h"

struct RunEnd {
    std::string auxFile;   // as given on the command line
    TarvoParams options;   // as the command line set them, before a phase rescaled one
    PhaseTimings timings;
    double totalSeconds = 0.0;        // CPU seconds of the whole run
    std::string stoppedAfter;         // the last step run: "greedy improvement", ...
    bool historyCostsRead = false;    // a -ReadHistoryCostsChange file that could not be opened leaves it false
    RoutingStatistics statistics;     // routingStatistics(true, true)
    CongestionMetrics metrics;
};
