// The work clock's reading. A routing costs a fixed part and a part that
// grows with its box. The two rates were fitted to whole runs' CPU time (user
// plus system) on a congested 200 x 200 generated design of 40,000 nets
// (about 79 gcells a box, 44 microseconds a routing) and on picorv32 with
// its capacities at 45 % (about 3 gcells a box, 7 microseconds a routing).

#include "core/work_clock.h"

namespace {

const double secondsPerRouting = 6e-6;
const double secondsPerBoxGcell = 0.5e-6;

}  // namespace

double WorkClock::seconds() const {
    return double(subnetsRouted) * secondsPerRouting + double(boxGcells) * secondsPerBoxGcell;
}
