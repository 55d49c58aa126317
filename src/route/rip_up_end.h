#pragma once
// How the rip-up and re-route loop of a run ended, for the run summary.

#include <cstdint>

struct RipUpEnd {
    // "not run", "no overflow", "iteration limit", "no improvement",
    // "time-out" or "stalled".
    const char* stop = "not run";
    uint32_t iterations = 0;
    uint32_t bestIteration = 0;  // the iteration whose routing was kept; 0: the one it started with
};
