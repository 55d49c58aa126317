// Building the corridor of a greedy re-route: a breadth-first walk of the
// planar grid from the gcells of the subnet's route, `radius` steps deep, so
// that building it costs about what it marks.

#include "route/greedy_corridor.h"

#include <utility>

#include "Tarvo.h"

void GreedyCorridor::seed(uint32_t planarCell) {
    if (marked.isBitSet(planarCell)) return;
    marked.setBit(planarCell);
    frontier.push_back(planarCell);
}

void GreedyCorridor::build(const Tarvo& router, const std::vector<IdType>& route,
                           IdType endTile1, IdType endTile2, unsigned radius) {
    const IdType xTiles = router.xTiles, yTiles = router.yTiles, plane = xTiles * yTiles;
    if (boardSize != plane) {
        marked.resize(plane);
        boardSize = plane;
    }
    marked.clear();
    frontier.clear();
    seed(endTile1 % plane);
    seed(endTile2 % plane);
    for (IdType e : route) {
        seed(router.edges[e].tile1 % plane);
        seed(router.edges[e].tile2 % plane);
    }
    for (unsigned step = 0; step < radius && !frontier.empty(); ++step) {
        next.clear();
        for (IdType cell : frontier) {
            const IdType x = cell % xTiles, y = cell / xTiles;
            auto reach = [&](IdType c) {
                if (marked.isBitSet(c)) return;
                marked.setBit(c);
                next.push_back(c);
            };
            if (x > 0) reach(cell - 1);
            if (x + 1 < xTiles) reach(cell + 1);
            if (y > 0) reach(cell - xTiles);
            if (y + 1 < yTiles) reach(cell + xTiles);
        }
        std::swap(frontier, next);
    }
}
