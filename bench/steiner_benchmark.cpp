// Rectilinear Steiner trees on random nets: per degree, the mean ratio of
// tree length to rectilinear minimum spanning tree length and the nets built
// per CPU second; the CPU time of single nets of 1,000 and 10,000 points; and
// every tree of up to nine points checked against the Dreyfus-Wagner optimum.
//
//   steiner_benchmark [CPU seconds per degree] [nets checked per degree] [degree...]
//
// Defaults: 0.5 seconds, 500 nets, degrees 3 to 300 and the large nets; given
// degrees, only those are measured. A net has integer points drawn uniformly
// from an s x s square, s chosen among 10, 30, 100 and 300 for each net,
// repeated points allowed.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "steiner/hanan_grid_exact.h"
#include "steiner/steiner_tree.h"
#include "steiner/topology_tables.h"

namespace {

using steiner::Pt;

struct Net {
    std::vector<int> x, y;
};

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

Net randomNet(std::mt19937& rng, int degree, int side) {
    std::uniform_int_distribution<int> coord(0, side - 1);
    Net net;
    for (int i = 0; i < degree; ++i) {
        net.x.push_back(coord(rng));
        net.y.push_back(coord(rng));
    }
    return net;
}

Net issueNet(std::mt19937& rng, int degree) {
    static const int sides[] = {10, 30, 100, 300};
    return randomNet(rng, degree, sides[std::uniform_int_distribution<int>(0, 3)(rng)]);
}

// Prim's algorithm with linear scans.
long long spanningLength(const Net& net) {
    const size_t n = net.x.size();
    std::vector<long long> reach(n, -1);
    std::vector<char> in(n, 0);
    long long length = 0;
    size_t cur = 0;
    for (size_t round = 1; round < n; ++round) {
        in[cur] = 1;
        size_t next = n;
        for (size_t j = 0; j < n; ++j) {
            if (in[j]) continue;
            const long long d = std::llabs(net.x[j] - net.x[cur]) + std::llabs(net.y[j] - net.y[cur]);
            if (reach[j] < 0 || d < reach[j]) reach[j] = d;
            if (next == n || reach[j] < reach[next]) next = j;
        }
        length += reach[next];
        cur = next;
    }
    return length;
}

long long treeLength(Net& net) {
    Tree t = flute(int(net.x.size()), net.x.data(), net.y.data(), 3);
    std::free(t.branch);
    return t.length;
}

// A fixed set of nets per degree gives the ratio; the calls are then timed
// over the set, repeated until the CPU time reaches the budget.
int netsForDegree(int degree) { return degree <= 50 ? 5000 : degree <= 100 ? 2000 : 1000; }

void measureDegree(int degree, double budget) {
    std::mt19937 rng{unsigned(degree)};
    std::vector<Net> nets;
    for (int i = 0; i < netsForDegree(degree); ++i) nets.push_back(issueNet(rng, degree));
    double treeSum = 0, spanningSum = 0;
    for (Net& net : nets) {
        treeSum += double(treeLength(net));
        spanningSum += double(spanningLength(net));
    }
    long calls = 0;
    double spent = 0;
    while (spent < budget) {
        const double start = cpuSeconds();
        for (Net& net : nets) treeLength(net);
        spent += cpuSeconds() - start;
        calls += long(nets.size());
    }
    std::printf("%6d %7zu %10.4f %14.0f\n", degree, nets.size(), treeSum / spanningSum,
                double(calls) / spent);
}

void measureLargeNet(int points) {
    std::mt19937 rng{unsigned(points)};
    const int runs = points >= 10000 ? 3 : 20;
    double spent = 0, ratio = 0;
    for (int run = 0; run < runs; ++run) {
        Net net = randomNet(rng, points, 100000);
        const double start = cpuSeconds();
        const long long length = treeLength(net);
        spent += cpuSeconds() - start;
        ratio += double(length) / double(spanningLength(net));
    }
    std::printf("%6d points: %8.2f ms per net, ratio %.4f (points in a 100000 square)\n", points,
                1000 * spent / runs, ratio / runs);
}

void checkExactness(int perDegree) {
    long checked = 0, longer = 0, shorter = 0;
    for (int degree = 2; degree <= 9; ++degree) {
        std::mt19937 rng{unsigned(1000 + degree)};
        for (int i = 0; i < perDegree; ++i) {
            Net net = issueNet(rng, degree);
            std::vector<Pt> pts;
            for (int j = 0; j < degree; ++j) pts.push_back(Pt{net.x[j], net.y[j]});
            const long long exact = steiner::exactSteinerLength(pts), got = treeLength(net);
            ++checked;
            if (got > exact) ++longer;
            if (got < exact) ++shorter;  // impossible unless the tree is malformed
        }
    }
    std::printf("exactness: %ld nets of degree 2 to 9 against Dreyfus-Wagner: %ld longer, %ld shorter\n",
                checked, longer, shorter);
}

}  // namespace

int main(int argc, char** argv) {
    const double budget = argc > 1 ? std::atof(argv[1]) : 0.5;
    const int perDegree = argc > 2 ? std::atoi(argv[2]) : 500;
    const double start = cpuSeconds();
    // Decoded up front, so that the figures below time trees alone.
    steiner::decodeAllTopologyTables();
    std::printf("decoding every topology table: %.3f s CPU\n\n", cpuSeconds() - start);
    std::printf("%6s %7s %10s %14s\n", "degree", "nets", "len/RMST", "nets/CPU s");
    if (argc > 3) {
        for (int i = 3; i < argc; ++i) measureDegree(std::atoi(argv[i]), budget);
        return 0;
    }
    for (int degree : {3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 30, 50, 100, 300}) measureDegree(degree, budget);
    std::printf("\n");
    measureLargeNet(1000);
    measureLargeNet(10000);
    std::printf("\n");
    checkExactness(perDegree);
    return 0;
}
