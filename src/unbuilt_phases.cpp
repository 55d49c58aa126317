// Phases not built yet. Each is a no-op that leaves the router unchanged and
// prints nothing; a phase moves to its subsystem folder when it is built.

#include "Tarvo.h"

// Later phases: the route, congestion-estimate and pin-capacity writers,
// the placement update
void Tarvo::writeRoutesAll(const std::string&) {}
void Tarvo::writeCongestionEst(const std::string&) {}
void Tarvo::writePinCapacities(const std::string&) {}
void Tarvo::readPLUpdate(const std::string&) {}
