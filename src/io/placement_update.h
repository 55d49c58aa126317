#pragma once
// The moves of a placement update, read and checked whole before any node
// moves, for the callers that apply them their own way.

#include <string>
#include <vector>

#include "Tarvo.h"

struct NodeMove {
    IdType node;
    double x, y;  // the new lower-left corner
};

// Opens the update file (or ends the run with the message of a missing
// one), prints "reading from <file> ...", and returns the nodes whose
// position changes, in file order; an invalid file ends the run.
std::vector<NodeMove> readPlacementMoves(Tarvo& router, const std::string& filename);

// Moves the node, saying so ("node <name> has changed from x,y to x,y").
void applyNodeMove(Tarvo& router, const NodeMove& move);
