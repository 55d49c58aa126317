#pragma once
// The potential topologies of every net of 4 to 9 points, written at build
// time by the table generator (generator/) as text: for each degree, and for
// each symmetry class in order (see symmetryClasses), the number of
// topologies in two digits, then each topology's code (encodeTopology) in
// three. Digits are base 64, least significant first, over tableDigits.

#include <cstddef>

namespace steiner {

const int firstTableDegree = 4;
inline constexpr char tableDigits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

extern const char topologyTableText[];
extern const std::size_t topologyTableTextSize;
// Where the classes of each degree from firstTableDegree on start in the
// text, and after the last degree its end.
extern const std::size_t topologyTableDegreeStart[];

}  // namespace steiner
