#pragma once
// An independent check of a route solution file against its design, for
// users who want to trust a route file without trusting the router. It
// reads only the design (through the benchmark readers and the grid
// construction) and the file; none of the routing code or its bookkeeping.
//
// A valid file names every net whose pins span two or more gcells exactly
// once, by name and id, and no other net; its segments are axis-parallel
// between gcell centres, planar ones on a layer that has edges in their
// direction, vias between layers of the design; and each net's segments
// join all its pins' gcells on their pin layers. The check also recounts the
// usage of every edge (nets per edge, each net once) into the overflow,
// length and via figures.

#include <cstdint>
#include <string>

class BookshelfReader;
class Tarvo;

struct RouteCheckReport {
    bool valid = false;
    std::string fault;   // the first fault found, with its line and net
    bool layered = true; // false for the two-dimensional form without layers
    uint64_t netsWritten = 0, netsRequired = 0;
    uint64_t length = 0, vias = 0;  // wire and via edges, each net counted once per edge
    uint64_t totalOverflow = 0, maxOverflow = 0, overfullEdges = 0;
};

// `design` has been read and initialized in three dimensions, so that its
// routing grid is the layered grid with every layer's capacities; it is
// only read. The file is checked up to its first fault.
RouteCheckReport checkRouteFile(const Tarvo& design, BookshelfReader& routes);

// Reads and initializes the design for checkRouteFile, with the router's own
// progress messages and diagnostics kept off the standard streams. An input
// error ends the process with its message, as in the router.
void loadDesignForCheck(Tarvo& design, const std::string& auxFile);
