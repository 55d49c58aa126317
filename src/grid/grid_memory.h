#pragma once
// The memory a grid takes, estimated from its size alone, so that a grid no
// machine could hold is refused before anything is allocated rather than
// ending in an allocation failure half-way through building it.

#include <cstdint>
#include <string>

class Tarvo;

// Bytes of the per-gcell and per-edge records of the real, layered and
// routing grids and of the search's per-gcell tables, for the grid read and
// the grid mode chosen: what the run needs at the least.
uint64_t gridMemoryBytes(const Tarvo& router);
// The machine's physical memory in bytes (the limit a grid is held to).
uint64_t physicalMemoryBytes();
// Bytes as a figure for a message, e.g. "2.5 GiB".
std::string gibibytes(uint64_t bytes);
