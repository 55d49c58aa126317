// Phases not built yet. Each is a no-op that leaves the router unchanged and
// prints nothing; a phase moves to its subsystem folder when it is built.

#include "Tarvo.h"

// Later phases: the placement update
void Tarvo::readPLUpdate(const std::string&) {}
