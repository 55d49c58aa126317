// The rip-up loop's default stop: the best total overflow, iteration by
// iteration, and the test of its gain over the last window.

#include "route/stall_watch.h"

#include <algorithm>
#include <cmath>

void StallWatch::start(uint32_t overflow) { best.assign(1, overflow); }

void StallWatch::record(uint32_t overflow) { best.push_back(std::min(best.back(), overflow)); }

uint32_t StallWatch::window() const { return std::max(minWindow, iterations() / 2); }

bool StallWatch::stalled() const {
    if (iterations() < window()) return false;
    const uint32_t then = bestWindowAgo();
    const double needed = std::max(1.0, std::ceil(minGain * double(then)));
    return double(then - bestNow()) < needed;
}
