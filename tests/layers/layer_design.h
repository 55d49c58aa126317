#pragma once
// Small in-process designs for the layer assignment tests: a flattened
// routing grid (two or two and a half dimensions) over a full grid whose
// layers carry the capacities each test chooses, nets given by their points
// and subnets, routes laid on the routing grid, and checks that recount the
// bookkeeping from the subnets' own edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Tarvo.h"
#include "routing/small_design.h"

namespace layer_test {

using routing_test::CoutCapture;

struct LayerSetup {
    IdType xTiles = 4, yTiles = 4;
    // Tracks per layer, layer 0 first; a 0 leaves the direction out of that layer.
    std::vector<CapType> horizCaps = {0, 0, 4, 0, 4};
    std::vector<CapType> vertCaps = {0, 4, 0, 4, 0};
    bool twoPointFiveD = false;
};

// Every planar edge of the full grid gets its layer's capacity; every planar
// edge of the routing grid the sum over the layers of its direction.
inline std::unique_ptr<Tarvo> makeRouter(const LayerSetup& s) {
    TarvoParams params;
    params.twoD = !s.twoPointFiveD;
    params.twoPointFiveD = s.twoPointFiveD;
    params.threeD = false;
    auto router = std::make_unique<Tarvo>(params, cpuTime());
    Tarvo& r = *router;
    r.xTiles = s.xTiles;
    r.yTiles = s.yTiles;
    r.numLayers = IdType(s.horizCaps.size());
    r.xyTiles = s.xTiles * s.yTiles;
    r.tileWidth = r.tileHeight = 10;
    r.horizCaps = s.horizCaps;
    r.vertCaps = s.vertCaps;
    r.minWidths.assign(r.numLayers, 1);
    r.minSpacings.assign(r.numLayers, 1);
    r.viaSpacings.assign(r.numLayers, 1);
    {
        CoutCapture quiet;
        r.buildGrid(true);
    }
    CapType horizSum = 0, vertSum = 0;
    for (IdType z = 0; z < r.numLayers; ++z) {
        horizSum += s.horizCaps[z];
        vertSum += s.vertCaps[z];
    }
    for (IdType e = 0; e < r.fulledges.size(); ++e) {
        const IdType z = r.fulledges[e].tile1 / r.xyTiles;
        if (r.fulledgeTypes[e] == HORIZ) r.fulledgeCaps[e] = s.horizCaps[z];
        if (r.fulledgeTypes[e] == VERT) r.fulledgeCaps[e] = s.vertCaps[z];
    }
    for (IdType e = 0; e < r.edges.size(); ++e) {
        if (r.edgeTypes[e] == HORIZ) r.edgeCaps[e] = horizSum;
        if (r.edgeTypes[e] == VERT) r.edgeCaps[e] = vertSum;
    }
    r.edgeUsages.assign(r.edges.size(), 0);
    r.edgeCosts.assign(r.edges.size(), EdgeCost());
    return router;
}

// What reading and initialization add once the nets are in: the ids
// written for the nets (net i has id i) and every subnet in net order.
inline void finishDesign(Tarvo& r) {
    r.netIds.clear();
    r.fullorder.clear();
    for (IdType n = 0; n < r.nets.size(); ++n) {
        r.netIds.push_back(n);
        for (IdType j = 0; j < r.nets[n].subnets.size(); ++j) r.fullorder.emplace_back(n, j);
    }
}

// The layered edge of the full grid between two neighbouring gcells, read
// before layer assignment (from fulltiles) or after it (from tiles).
inline IdType layeredEdge(const TileGrid& grid, Point a, Point b) {
    if (b < a) std::swap(a, b);
    const Tile& t = grid[a.z][a.y][a.x];
    if (a.x != b.x) return t.incX;
    if (a.y != b.y) return t.incY;
    return t.incZ;
}

// The via edges at (x, y) from layer `from` up to layer `to`.
inline std::vector<IdType> viaStack(const TileGrid& grid, CoordType x, CoordType y,
                                    CoordType from, CoordType to) {
    std::vector<IdType> vias;
    for (CoordType k = from; k < to; ++k) vias.push_back(grid[k][y][x].incZ);
    return vias;
}

inline std::vector<IdType> sorted(std::vector<IdType> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}


// Recounts usages, per-net counts, totals and edge user lists from the
// subnets' own edges and compares them with what the router keeps.
inline void expectBookkeepingExact(const Tarvo& r) {
    std::vector<CapType> usage(r.edges.size(), 0);
    std::map<IdType, std::vector<SubNetIdType>> users;
    uint32_t wires = 0, vias = 0, overflow = 0, overfull = 0;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        std::map<IdType, uint64_t> counts;
        for (IdType j = 0; j < r.nets[n].subnets.size(); ++j)
            for (IdType e : r.nets[n].subnets[j].segments) {
                ++counts[e];
                users[e].emplace_back(n, j);
            }
        uint32_t netWires = 0, netVias = 0;
        for (const auto& c : counts) {
            ASSERT_LT(c.first, r.edges.size());
            EXPECT_EQ(r.nets[n].hashedSegments.getCount(c.first), c.second);
            ++usage[c.first];
            (r.edgeTypes[c.first] == VIA ? netVias : netWires) += 1;
        }
        EXPECT_EQ(r.nets[n].hashedSegments.size(), counts.size());
        EXPECT_EQ(r.numSegments[n], netWires);
        EXPECT_EQ(r.numVias[n], netVias);
        wires += netWires;
        vias += netVias;
    }
    for (IdType e = 0; e < r.edges.size(); ++e) {
        EXPECT_EQ(r.edgeUsages[e], usage[e]) << "edge " << e;
        const std::vector<SubNetIdType> expected = users.count(e) ? users[e] : std::vector<SubNetIdType>();
        EXPECT_EQ(r.edges[e].subnets, expected) << "edge " << e;
        if (usage[e] > r.edgeCaps[e]) {
            overflow += usage[e] - r.edgeCaps[e];
            ++overfull;
        }
    }
    EXPECT_EQ(r.totalSegments, wires);
    EXPECT_EQ(r.totalVias, vias);
    EXPECT_EQ(r.totalOverflow, overflow);
    EXPECT_EQ(r.overfullEdges, overfull);
}

// Every subnet whose ends differ joins its ends on their pin layers.
inline void expectSubnetsJoinPins(const Tarvo& r) {
    for (IdType n = 0; n < r.nets.size(); ++n)
        for (const SubNet& snet : r.nets[n].subnets) {
            const Point p1 = r.nets[n].points[snet.one], p2 = r.nets[n].points[snet.two];
            EXPECT_TRUE(routing_test::connects(r, snet.segments, r.pointToTileId(p1), r.pointToTileId(p2)))
                << "net " << n << " subnet " << snet.one << "-" << snet.two;
        }
}

}  // namespace layer_test
