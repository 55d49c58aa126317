// The routing grid (what the searches walk) and the full layered grid (what
// layer assignment walks), with their fixed edge numbering. Planar edges
// start with no capacity; normalizeCaps fills them in.

#include <iostream>

#include "Tarvo.h"
#include "grid/edge_layers.h"

namespace {

// Appends one layer's edges of one type (numbered from the current end) and
// links the tiles of that layer to them.
template <IdType Tile::*link>
void addEdgeLayer(GcellGrid& grid, EdgeLayer layer, EdgeType type, CapType cap) {
    layer.first = IdType(grid.edges.size());
    const size_t count = size_t(layer.columns) * layer.rows;
    grid.edges.resize(grid.edges.size() + count);
    grid.edgeTypes.insert(grid.edgeTypes.end(), count, type);
    grid.edgeCaps.insert(grid.edgeCaps.end(), count, cap);
    setEdgeEnds(grid.edges, layer);
    linkTiles<link>(grid.tiles, layer);
}

void reserveEdges(GcellGrid& grid, size_t count) {
    reserveOnHugePages(grid.edges, grid.edges.size() + count);
    reserveOnHugePages(grid.edgeTypes, grid.edgeTypes.size() + count);
    reserveOnHugePages(grid.edgeCaps, grid.edgeCaps.size() + count);
}

void resizeTiles(TileGrid& grid, IdType layers, IdType rows, IdType columns) {
    grid.resize(layers);
    for (auto& layer : grid) {
        layer.resize(rows);
        for (auto& row : layer) row.resize(columns);
    }
}

}  // namespace

void Tarvo::buildGrid(bool skipEmpty) {
    TARVO_ASSERT(params.twoD + params.twoPointFiveD + params.threeD == 1);
    std::cout << "VM usage: " << vmUsage() << " MB" << std::endl;
    std::cout << "building routing tiles..." << std::endl;
    if (params.twoPointFiveD)
        resizeTiles(tiles, 2, yTiles, xTiles);
    else if (params.twoD)
        resizeTiles(tiles, 1, yTiles, xTiles);
    resizeTiles(fulltiles, numLayers, yTiles, xTiles);
    pQ.resize(numLayers * yTiles * xTiles);
    std::cout << "VM usage: " << vmUsage() << " MB" << std::endl;
    std::cout << "adding routing edges..." << std::endl;
    if (!params.threeD) buildRoutingEdges();
    buildFullEdges(skipEmpty);
    routingGrid.linksChanged();
    fullGrid.linksChanged();
}

// Two dimensions: both directions on layer 0. Two and a half: horizontal
// edges on layer 0, vertical on layer 1, one via per gcell between them.
void Tarvo::buildRoutingEdges() {
    const IdType vertLayer = params.twoPointFiveD ? 1 : 0;
    const IdType xEdges = xTiles > 0 ? xTiles - 1 : 0, yEdges = yTiles > 0 ? yTiles - 1 : 0;
    size_t count = size_t(xEdges) * yTiles + size_t(xTiles) * yEdges;
    if (params.twoPointFiveD) count += size_t(xTiles) * yTiles;
    reserveEdges(routingGrid, count);
    addEdgeLayer<&Tile::incX>(routingGrid, {0, xEdges, yTiles, 0, xTiles, yTiles, 1, true}, HORIZ,
                              0);
    addEdgeLayer<&Tile::incY>(routingGrid,
                              {0, xTiles, yEdges, vertLayer, xTiles, yTiles, xTiles, false}, VERT,
                              0);
    nonViaEdges = IdType(edges.size());
    if (!params.twoPointFiveD) return;
    addEdgeLayer<&Tile::incZ>(routingGrid,
                              {0, xTiles, yTiles, 0, xTiles, yTiles, xTiles * yTiles, false}, VIA,
                              viaCapacity);
}

// Every layer, with skipEmpty leaving out the directions a layer has no
// capacity in; vias between every pair of neighbouring layers.
void Tarvo::buildFullEdges(bool skipEmpty) {
    std::vector<IdType> hLayers, vLayers;
    for (IdType z = 0; z < numLayers; ++z) {
        if (!skipEmpty || horizCaps[z] != 0) hLayers.push_back(z);
        if (!skipEmpty || vertCaps[z] != 0) vLayers.push_back(z);
    }
    const IdType xEdges = xTiles > 0 ? xTiles - 1 : 0, yEdges = yTiles > 0 ? yTiles - 1 : 0;
    const IdType layerTiles = xTiles * yTiles;
    const size_t count = size_t(numLayers > 0 ? numLayers - 1 : 0) * layerTiles +
                         size_t(xEdges) * yTiles * hLayers.size() +
                         size_t(xTiles) * yEdges * vLayers.size();
    reserveEdges(fullGrid, count);
    for (IdType z : hLayers)
        addEdgeLayer<&Tile::incX>(fullGrid, {0, xEdges, yTiles, z, xTiles, yTiles, 1, true}, HORIZ,
                                  0);
    for (IdType z : vLayers)
        addEdgeLayer<&Tile::incY>(fullGrid, {0, xTiles, yEdges, z, xTiles, yTiles, xTiles, false},
                                  VERT, 0);
    nonViaFullEdges = IdType(fulledges.size());
    for (IdType z = 0; z + 1 < numLayers; ++z)
        addEdgeLayer<&Tile::incZ>(fullGrid,
                                  {0, xTiles, yTiles, z, xTiles, yTiles, layerTiles, false}, VIA,
                                  viaCapacity);
}
