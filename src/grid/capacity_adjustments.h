#pragma once
// Capacities set edge by edge, as global-routing designs in the .gr form give
// them: the capacity of one layer's edge between two neighbouring gcells, in
// the die units of the layer capacities (one track takes the layer's minimum
// width plus minimum spacing). Capacity normalization applies them in place
// of the layer's capacity; a Bookshelf design has none.

#include <cstdint>

struct EdgeCapacityAdjustment {
    uint16_t x = 0, y = 0, z = 0;  // the edge's left or lower gcell, 0-based layer
    bool vertical = false;         // to (x, y + 1) rather than to (x + 1, y)
    uint16_t capacity = 0;         // die units, as the layer capacities
};
