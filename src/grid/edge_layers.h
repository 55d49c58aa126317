// Filling the large edge arrays of the grids: one layer's edges of one
// direction written in id order while the tiles are linked row by row, so
// that both arrays are walked sequentially.

#ifndef TARVO_GRID_EDGE_LAYERS_H
#define TARVO_GRID_EDGE_LAYERS_H

#include <cstdint>
#include <vector>

#include "Tarvo.h"
#include "core/memory.h"

// `columns` x `rows` edges of layer z, numbered from `first` along rows
// (horizontal edges) or along columns (the others). Tile ids count
// `gridColumns` per row and `gridRows` rows per layer; an edge's far tile is
// `reach` ids past its near tile.
struct EdgeLayer {
    IdType first, columns, rows, z;
    IdType gridColumns, gridRows, reach;
    bool alongRows;

    IdType id(IdType x, IdType y) const {
        return first + (alongRows ? y * columns + x : x * rows + y);
    }
    IdType nearTile(IdType x, IdType y) const { return x + gridColumns * (y + gridRows * z); }
};

template <typename E>
void setEdgeEnds(std::vector<E>& list, const EdgeLayer& l) {
    E* edge = list.data() + l.first;
    const IdType outer = l.alongRows ? l.rows : l.columns, inner = l.alongRows ? l.columns : l.rows;
    for (IdType i = 0; i < outer; ++i)
        for (IdType j = 0; j < inner; ++j, ++edge) {
            edge->tile1 = l.alongRows ? l.nearTile(j, i) : l.nearTile(i, j);
            edge->tile2 = edge->tile1 + l.reach;
        }
}

template <IdType Tile::*link>
void linkTiles(TileGrid& grid, const EdgeLayer& l) {
    for (IdType y = 0; y < l.rows; ++y) {
        Tile* row = grid[l.z][y].data();
        for (IdType x = 0; x < l.columns; ++x) row[x].*link = l.id(x, y);
    }
}

#endif
