#pragma once
// The planar gcells near a subnet's route: greedy improvement may confine a
// re-route to them, so that a long subnet's search pops tiles in proportion
// to its route's length rather than to the area of its bounding box.

#include <cstdint>
#include <vector>

#include "search/search_containers.h"

class Tarvo;

class GreedyCorridor {
public:
    // Marks every gcell within `radius` steps (along x and y) of a tile of
    // `route` or of the two end tiles. Forgets the last corridor first, at
    // the cost of what it marked.
    void build(const Tarvo& router, const std::vector<uint32_t>& route, uint32_t endTile1,
               uint32_t endTile2, unsigned radius);
    const BitBoard& cells() const { return marked; }

private:
    void seed(uint32_t planarCell);

    BitBoard marked;                       // one bit per planar gcell, x + xTiles * y
    uint32_t boardSize = 0;                // the grid the board was sized for
    std::vector<uint32_t> frontier, next;  // the cells last marked, reused
};
