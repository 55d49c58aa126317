#pragma once
// The length of a shortest rectilinear Steiner tree by the Dreyfus-Wagner
// dynamic program on the Hanan grid: exact, and exponential in the number of
// points (3^n steps per grid node). For checking the fast module on small
// nets; up to 12 distinct points.

#include <cstdint>
#include <vector>

#include "steiner/small_net.h"

namespace steiner {

int64_t exactSteinerLength(const std::vector<Pt>& points);

}  // namespace steiner
