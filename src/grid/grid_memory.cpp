#include "grid/grid_memory.h"

#include <unistd.h>

#include <cstdio>

#include "Tarvo.h"

// The records that grid construction and the first search allocate, by the
// same counts: real-grid corners with two boundary pieces each, the layered
// grid's tiles and edges (directions without tracks left out, a via between
// neighbouring layers), the flattened routing grid unless routing is
// three-dimensional, a usage and a cost per routing edge, and the search's
// queue entry and tile record per gcell. Routing adds more (routes, layer
// assignment), so the figure is a floor of what a run needs, never above it.
uint64_t gridMemoryBytes(const Tarvo& r) {
    const TarvoParams& p = r.params;
    const uint64_t planar = uint64_t(r.xTiles) * r.yTiles, layers = r.numLayers;
    const uint64_t corners = uint64_t(r.xTiles + 1) * (r.yTiles + 1) * layers;
    uint64_t wireLayers = 0;
    for (IdType z = 0; z < layers; ++z) wireLayers += (r.horizCaps[z] != 0) + (r.vertCaps[z] != 0);
    const uint64_t layeredEdges = planar * (wireLayers + layers - 1);
    const uint64_t flatLayers = p.threeD ? 0 : p.twoPointFiveD ? 2 : 1;
    const uint64_t flatEdges = p.threeD ? 0 : planar * (p.twoPointFiveD ? 3 : 2);
    const uint64_t routingEdges = p.threeD ? layeredEdges : flatEdges;
    const uint64_t routingTiles = planar * (p.threeD ? layers : flatLayers);

    const uint64_t edgeBytes = sizeof(Edge) + sizeof(EdgeType) + sizeof(CapType);
    return corners * (sizeof(Tile) + 2 * (sizeof(RealEdge) + sizeof(CapType) + sizeof(EdgeType))) +
           planar * (layers + flatLayers) * sizeof(Tile) + (layeredEdges + flatEdges) * edgeBytes +
           routingEdges * (sizeof(CapType) + sizeof(EdgeCost)) +
           planar * layers * sizeof(crazyPQueue::tileData) + routingTiles * sizeof(Tarvo::MazeTile);
}

uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX;  // unknown: no limit
    return uint64_t(pages) * uint64_t(pageSize);
}

std::string gibibytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / double(uint64_t(1) << 30));
    return text;
}
