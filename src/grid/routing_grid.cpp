// The routing grid (what the searches walk) and the full layered grid (what
// layer assignment walks), with their fixed edge numbering. Planar edges
// start with no capacity; normalizeCaps fills them in.

#include <iostream>

#include "Tarvo.h"

namespace {

void appendEdge(std::vector<Edge>& edgeList, std::vector<EdgeType>& types,
                std::vector<CapType>& caps, IdType tile1, IdType tile2, EdgeType type, CapType cap) {
    edgeList.emplace_back();
    edgeList.back().tile1 = tile1;
    edgeList.back().tile2 = tile2;
    types.push_back(type);
    caps.push_back(cap);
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
}

// Two dimensions: both directions on layer 0. Two and a half: horizontal
// edges on layer 0, vertical on layer 1, one via per gcell between them.
void Tarvo::buildRoutingEdges() {
    const IdType vertLayer = params.twoPointFiveD ? 1 : 0;
    IdType count = (xTiles - 1) * yTiles + xTiles * (yTiles - 1);
    if (params.twoPointFiveD) count += xTiles * yTiles;
    edges.reserve(count);
    edgeTypes.reserve(count);
    edgeCaps.reserve(count);
    for (IdType y = 0; y < yTiles; ++y)
        for (IdType x = 0; x + 1 < xTiles; ++x) {
            tiles[0][y][x].incX = IdType(edges.size());
            appendEdge(edges, edgeTypes, edgeCaps, xyzToTileId(x, y, 0), xyzToTileId(x + 1, y, 0),
                       HORIZ, 0);
        }
    for (IdType x = 0; x < xTiles; ++x)
        for (IdType y = 0; y + 1 < yTiles; ++y) {
            tiles[vertLayer][y][x].incY = IdType(edges.size());
            appendEdge(edges, edgeTypes, edgeCaps, xyzToTileId(x, y, vertLayer),
                       xyzToTileId(x, y + 1, vertLayer), VERT, 0);
        }
    nonViaEdges = IdType(edges.size());
    if (!params.twoPointFiveD) return;
    for (IdType x = 0; x < xTiles; ++x)
        for (IdType y = 0; y < yTiles; ++y) {
            tiles[0][y][x].incZ = IdType(edges.size());
            appendEdge(edges, edgeTypes, edgeCaps, xyzToTileId(x, y, 0), xyzToTileId(x, y, 1), VIA,
                       viaCapacity);
        }
}

// Every layer, with skipEmpty leaving out the directions a layer has no
// capacity in; vias between every pair of neighbouring layers.
void Tarvo::buildFullEdges(bool skipEmpty) {
    std::vector<IdType> hLayers, vLayers;
    for (IdType z = 0; z < numLayers; ++z) {
        if (!skipEmpty || horizCaps[z] != 0) hLayers.push_back(z);
        if (!skipEmpty || vertCaps[z] != 0) vLayers.push_back(z);
    }
    const IdType count = (numLayers - 1) * xTiles * yTiles +
                         (xTiles - 1) * yTiles * IdType(hLayers.size()) +
                         xTiles * (yTiles - 1) * IdType(vLayers.size());
    fulledges.reserve(count);
    fulledgeTypes.reserve(count);
    fulledgeCaps.reserve(count);
    for (IdType z : hLayers)
        for (IdType y = 0; y < yTiles; ++y)
            for (IdType x = 0; x + 1 < xTiles; ++x) {
                fulltiles[z][y][x].incX = IdType(fulledges.size());
                appendEdge(fulledges, fulledgeTypes, fulledgeCaps, xyzToTileId(x, y, z),
                           xyzToTileId(x + 1, y, z), HORIZ, 0);
            }
    for (IdType z : vLayers)
        for (IdType x = 0; x < xTiles; ++x)
            for (IdType y = 0; y + 1 < yTiles; ++y) {
                fulltiles[z][y][x].incY = IdType(fulledges.size());
                appendEdge(fulledges, fulledgeTypes, fulledgeCaps, xyzToTileId(x, y, z),
                           xyzToTileId(x, y + 1, z), VERT, 0);
            }
    nonViaFullEdges = IdType(fulledges.size());
    for (IdType z = 0; z + 1 < numLayers; ++z)
        for (IdType x = 0; x < xTiles; ++x)
            for (IdType y = 0; y < yTiles; ++y) {
                fulltiles[z][y][x].incZ = IdType(fulledges.size());
                appendEdge(fulledges, fulledgeTypes, fulledgeCaps, xyzToTileId(x, y, z),
                           xyzToTileId(x, y, z + 1), VIA, viaCapacity);
            }
}
