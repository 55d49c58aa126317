#pragma once
// The rip-up loop's default stop. A run given no iteration, progress or time
// limit stops once its best routing has stopped gaining: when over the last
// window of iterations its best total overflow fell by less than a hundredth
// (and, for a small overflow, by less than 1). The window is half the
// iterations run so far, and at least minWindow: a loop that needed many
// iterations for its gains so far is given as many for the next one, and a
// congested design that goes some tens of iterations between two gains on
// its way to no overflow is never cut short.

#include <cstdint>
#include <vector>

class StallWatch {
public:
    static constexpr uint32_t minWindow = 150;
    static constexpr double minGain = 0.01;  // of the best overflow a window ago

    // Starts a loop whose routing has this total overflow.
    void start(uint32_t overflow);
    // The total overflow at the end of the next iteration.
    void record(uint32_t overflow);
    // Whether the best overflow of the last window fell by too little.
    bool stalled() const;

    uint32_t iterations() const { return uint32_t(best.size() - 1); }
    uint32_t window() const;
    uint32_t bestNow() const { return best.back(); }
    uint32_t bestWindowAgo() const { return best[iterations() - window()]; }

private:
    std::vector<uint32_t> best;  // best total overflow after each iteration; [0] at the start
};
