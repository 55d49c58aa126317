// A net's rectilinear Steiner tree, kept as gcell pairs for Steiner-guided
// initial routing.

#include <cstdlib>
#include <utility>
#include <vector>

#include "Tarvo.h"
#include "steiner/steiner_tree.h"

unsigned Tarvo::buildSubNetsSteiner(IdType netId) {
    Net& theNet = nets[netId];
    const int d = int(theNet.points.size());
    std::vector<int> x(d), y(d);
    for (int i = 0; i < d; ++i) {
        x[i] = theNet.points[i].x;
        y[i] = theNet.points[i].y;
    }
    Tree tree = flute(d, x.data(), y.data(), 3);

    std::vector<std::pair<Point, Point>> pairs;
    for (int i = 0; i < 2 * tree.deg - 2; ++i) {
        const int m = tree.branch[i].n;
        if (m == i) continue;
        const Point a(CoordType(tree.branch[i].x), CoordType(tree.branch[i].y), 0);
        const Point b(CoordType(tree.branch[m].x), CoordType(tree.branch[m].y), 0);
        if (a == b) continue;
        if (a.x < b.x || (a.x == b.x && a.y < b.y))
            pairs.emplace_back(a, b);
        else
            pairs.emplace_back(b, a);
    }
    std::free(tree.branch);

    // A tree that branches nowhere but at terminals gains nothing over the
    // spanning tree; the net then keeps whatever it had.
    if (pairs.size() < theNet.pins.size()) return 0;
    theNet.steinerTree = std::move(pairs);
    return 1;
}
