// The process-wide globals shared by the phases.

#include "Tarvo.h"

const std::string Tarvoversion = "2.0 -- QLM1.0";
uint32_t iterations = 0;
uint32_t shapeStats[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
