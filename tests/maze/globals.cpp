// The router's two globals are defined next to main, which the tests do not
// link. Weak here, so a definition inside the library wins once it has one.

#include "Tarvo.h"

__attribute__((weak)) uint32_t iterations = 0;
__attribute__((weak)) uint32_t shapeStats[4][4] = {};
