// The run driver defines the router's globals next to main, outside the
// library; the in-process tests need them too. Weak, so that a definition in
// the library, if one moves there, takes precedence.

#include "Tarvo.h"

__attribute__((weak)) uint32_t iterations = 0;
__attribute__((weak)) uint32_t shapeStats[4][4] = {};
