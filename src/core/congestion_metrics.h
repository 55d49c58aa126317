#pragma once
// Congestion figures a placer is judged by, over the planar edges of the
// routing grid with the layers of each gcell side summed: the average
// congestion of the most congested 0.5, 1, 2 and 5 percent of the edges
// (ACE), their mean (RC), the peak, and how many edges are above 100%.

#include <cstdint>
#include <vector>

struct CongestionMetrics {
    static const int aceCount = 4;
    // The shares of the ACE figures, in tenths of a percent: 0.5, 1, 2, 5 %.
    static constexpr unsigned acePerMille[aceCount] = {5, 10, 20, 50};

    uint64_t edges = 0;            // gcell sides with capacity
    double ace[aceCount] = {};     // percent
    double rc = 0.0;               // percent, the mean of the four ACE values
    double peak = 0.0;             // percent
    uint64_t edgesOver100 = 0;     // usage above capacity
};

// The metrics of the given congestion ratios (usage / capacity, one per
// edge). The ratios are reordered.
CongestionMetrics summarizeCongestion(std::vector<double>& ratios);

// Prints the metrics as a short block on standard output.
void printCongestionMetrics(const CongestionMetrics& metrics);
