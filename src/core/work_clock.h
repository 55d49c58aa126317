#pragma once
// The router's own clock for the time term of the negotiated cost. It counts
// work, not time: every subnet the router routes moves it on by an amount
// fixed by the subnet alone, so that the same input gives the same prices,
// and so the same routes, on any machine, under any load and with any faster
// search. The amounts are the CPU time such routings took on average on the
// designs they were measured on (README), so the term still grows with the
// run as a clock of CPU seconds would make it grow. With -cpuClock the term
// reads the CPU time of the run instead.

#include <cstdint>

struct WorkClock {
    uint64_t subnetsRouted = 0;  // every routing of a subnet, in every phase
    uint64_t boxGcells = 0;      // the gcells of their bounding boxes, summed

    // A routing of a subnet between gcell columns x1, x2 and rows y1, y2.
    void countRouting(unsigned x1, unsigned y1, unsigned x2, unsigned y2) {
        ++subnetsRouted;
        boxGcells += uint64_t((x1 < x2 ? x2 - x1 : x1 - x2) + 1) *
                     uint64_t((y1 < y2 ? y2 - y1 : y1 - y2) + 1);
    }
    // The clock's reading in seconds.
    double seconds() const;
};
