#pragma once
// Global-routing designs in the .gr form: a gcell grid with per-layer
// capacities, nets given as pin positions with layers, and capacities set
// edge by edge. Such a file is known by its content (its first line starts
// with the word "grid"), and is read into the same records the Bookshelf
// readers fill: the grid and its resources, the nets with their pins, and
// one fixed node per layer that carries the pins of that layer at their die
// positions. A .gr design has no placement.

#include <string>

class Tarvo;
class TarvoParams;

// True when the file's first line that is neither empty nor a '#' comment
// starts with the word "grid". A file that cannot be read is none.
bool isGrFile(const std::string& path);

// The options a .gr design cannot take, as a message naming them; empty
// when none is given.
std::string grPlacementOptionsProblem(const TarvoParams& params);

// Reads the design into `router` (whose records are still empty); a broken
// file ends the run with one message naming the file and the line.
void readGrDesign(Tarvo& router, const std::string& path);
