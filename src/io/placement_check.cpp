/*
 * Tests a die position against the rectangle the routing grid covers and words the message for a
 * pin outside it. Both functions take the upper-right corner from the same helpers, so the message
 * prints the very bounds that were tested.
 */
#include "io/placement_check.h"

#include <sstream>

#include "io/bookshelf_reader.h"

namespace {

// The grid's upper-right corner in die units.
uint64_t gridRight(const Tarvo& r) { return uint64_t(r.minX) + uint64_t(r.xTiles) * r.tileWidth; }
uint64_t gridTop(const Tarvo& r) { return uint64_t(r.minY) + uint64_t(r.yTiles) * r.tileHeight; }

}  // namespace

bool onRoutingGrid(const Tarvo& router, DiePoint p) {
    // Both borders count as inside: with origin 0 and 10 tiles of width 40, x = 400 passes and
    // 400.5 does not.
    return p.x >= router.minX && p.x <= double(gridRight(router)) && p.y >= router.minY &&
           p.y <= double(gridTop(router));
}

std::string offGridPinFault(const Tarvo& router, const Node& node, const Shape& outline,
                            DiePoint pin) {
    std::ostringstream what;
    // The default of six digits would turn 1234567 into 1.23457e+06.
    what.precision(15);  // whole die units in full
    what << "movable node " << quoted(node.name) << " at (" << outline.lowerLeftX << ", "
         << outline.lowerLeftY << ") has a pin at (" << pin.x << ", " << pin.y
         << "), off the routing grid (" << router.minX << ", " << router.minY << ") to ("
         << gridRight(router) << ", " << gridTop(router) << ")";
    return what.str();
}
