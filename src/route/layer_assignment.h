#pragma once
// The steps of layer assignment, for a caller that puts only some subnets on
// the layers while every other route keeps the layers it has. All of them
// work before the grids are exchanged: the layered grid under the full
// names, the planar routing grid under the ordinary ones.

#include <cstdint>
#include <vector>

#include "Tarvo.h"

// The bookkeeping of a subnet whose segments are layered edges already: its
// net's edges, gcells and counts, and (with `listUsers`) the edges' user
// lists; `usage` (one entry per layered edge) rises on every edge new to the
// net. A subnet that is never ripped up again needs no user lists.
void commitLayeredRoute(Tarvo& r, SubNetIdType id, std::vector<CapType>& usage, bool listUsers);

// Puts the planar routes of `ids`, in that order, on the layers against the
// layered `usage`, committing each as the whole assignment does. Each
// route's layers are chosen together (the least overflow, then the fewest
// layered edges new to its net), not move by move: among routes that keep
// their layers, where the free tracks are scattered, this saves vias.
void assignLayersOf(Tarvo& r, const std::vector<SubNetIdType>& ids, std::vector<CapType>& usage);

// After the grids are exchanged: the ends of the subnets `ids` that have a
// pin above layer 0 reach their pins' layers.
void assignPinLayersOf(Tarvo& r, const std::vector<SubNetIdType>& ids);
