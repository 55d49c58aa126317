#pragma once
// CPU seconds per phase of a run, filled by scoped timers and printed as
// the run's closing table.

double cpuTime();

enum Phase { Initialization, InitialRouting, RipUpReroute, LayerAssignment, GreedyImprovement };
const int phaseCount = 5;

struct PhaseTimings {
    double seconds[phaseCount] = {};
};

// Adds the CPU seconds of its own lifetime to one phase.
class PhaseTimer {
public:
    PhaseTimer(PhaseTimings& timings, Phase phase)
        : slot(timings.seconds[phase]), start(cpuTime()) {}
    ~PhaseTimer() { slot += cpuTime() - start; }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    double& slot;
    double start;
};

// The table of the run's end: each phase in minutes and as a share of
// `total` CPU seconds, then the accounted sum and the total.
void printTimingTable(const PhaseTimings& timings, double total);
