#pragma once
// A grid of gcells as the searches and writers see it: tiles [z][y][x]
// linked to their edges, and one flat array per edge attribute. The router
// keeps two (the routing grid and the full layered grid); exchanging them
// is one swap. Tile links change only while a grid is built, when an edge is
// unlinked, and when grids are exchanged; each of these gives the grid a new
// version number, so that a cache derived from the links (the maze search's
// tile table) sees that it is stale.

#include <cstdint>
#include <utility>
#include <vector>

// The edges around one gcell, by direction; noId where there is none.
struct EdgesAround {
    IdType minusX, plusX, minusY, plusY, minusZ, plusZ;
};

struct GcellGrid {
    TileGrid tiles;                    // [z][y][x]
    std::vector<Edge> edges;
    std::vector<EdgeType> edgeTypes;
    std::vector<CapType> edgeCaps;
    std::vector<CapType> edgeUsages;   // the routing grid's only
    std::vector<EdgeCost> edgeCosts;   // the routing grid's only
    IdType nonViaEdges = 0;            // planar edges take the ids below

    uint64_t version() const { return linkVersion; }
    // Called by whatever changed tile links wholesale (grid construction).
    void linksChanged() { linkVersion = ++lastVersion(); }

    // The edge between two gcells that differ by one in exactly one
    // coordinate; noId when the grid has none there.
    IdType edgeBetween(Point a, Point b) const {
        if (b < a) std::swap(a, b);
        const Tile& t = tiles[a.z][a.y][a.x];
        if (a.x != b.x) return t.incX;
        if (a.y != b.y) return t.incY;
        return t.incZ;
    }

    EdgesAround edgesAround(const Point& p) const {
        const Tile& t = tiles[p.z][p.y][p.x];
        return {p.x > 0 ? tiles[p.z][p.y][p.x - 1].incX : noId, t.incX,
                p.y > 0 ? tiles[p.z][p.y - 1][p.x].incY : noId, t.incY,
                p.z > 0 ? tiles[p.z - 1][p.y][p.x].incZ : noId, t.incZ};
    }

    // Takes the edge from gcell p toward the next higher coordinate on `axis`
    // (0 x, 1 y, 2 z) out of the tile links; the edge record stays.
    void unlinkEdge(const Point& p, int axis) {
        Tile& t = tiles[p.z][p.y][p.x];
        (axis == 0 ? t.incX : axis == 1 ? t.incY : t.incZ) = noId;
        linksChanged();
    }

    // Exchanges two grids whole; both get new versions.
    void exchange(GcellGrid& other) {
        std::swap(*this, other);
        linksChanged();
        other.linksChanged();
    }

private:
    static uint64_t& lastVersion() {
        static uint64_t last = 0;
        return last;
    }
    uint64_t linkVersion = 0;
};
