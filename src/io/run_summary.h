#pragma once
// What the run driver knows at the end of a run and the router does not:
// the options as given, the phase times and where the run stopped. The
// router adds its own figures when it writes the summary.

#include <string>

#include "core/TarvoParams.h"
#include "core/phase_timings.h"

struct RunEnd {
    std::string auxFile;   // as given on the command line
    TarvoParams options;   // as the command line set them, before a phase rescaled one
    PhaseTimings timings;
    double totalSeconds = 0.0;        // CPU seconds of the whole run
    std::string stoppedAfter;         // the last step run: "greedy improvement", ...
};
