#pragma once
// Where a movable node may stand: with every pin on the routing grid, its
// borders included. The placement solution and the placement update are
// held to this one rule. Pins of fixed nodes may lie beyond the grid (pads
// at the die's edge, for one); they are taken to its border gcells.

#include <string>

#include "Tarvo.h"
#include "nets/pin_position.h"

bool onRoutingGrid(const Tarvo& router, DiePoint p);

// The message for a movable node whose outline `outline' puts a pin at `pin',
// off the grid.
std::string offGridPinFault(const Tarvo& router, const Node& node, const Shape& outline,
                            DiePoint pin);
