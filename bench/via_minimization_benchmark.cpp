// The two layer assignments side by side on one design: the design is
// routed once (initial routing and rip-up and re-route with the options
// given), then the same planar routes are put on the layers by the default
// walk and by -minVias, each followed by greedy improvement. Printed per
// assignment: wire edges, vias and their sum (over the nets the route file
// holds, as Tarvo-check counts them), final overflow, the vias of nets by
// their number of pin gcells, and the CPU seconds of layer assignment and
// of greedy improvement (the least of the repeats).
//
// Usage: via_minimization_benchmark <design.aux> [router options] [-repeat N]
//   e.g. via_minimization_benchmark picorv32.aux -plSol picorv32.solution.pl -repeat 5

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Tarvo.h"

namespace {

// The routes' figures at one moment of the flow.
struct Counts {
    uint64_t wires = 0, vias = 0, overflow = 0;
    uint64_t viasByPoints[5] = {0, 0, 0, 0, 0};  // 2, 3, 4-5, 6-10, 11+ pin gcells
    uint64_t netsByPoints[5] = {0, 0, 0, 0, 0};
};

struct Figures {
    Counts assigned, improved;  // after layer assignment, after greedy improvement
    double layerSeconds = 1e300, greedySeconds = 1e300;
    uint64_t greedyPops = 0;  // heap pops of greedy improvement's searches
};

const char* const pointClasses[5] = {"2", "3", "4-5", "6-10", "11+"};

int pointClass(size_t points) {
    return points == 2 ? 0 : points == 3 ? 1 : points <= 5 ? 2 : points <= 10 ? 3 : 4;
}

std::unique_ptr<Tarvo> makeRouter(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    auto router = std::make_unique<Tarvo>(int(argv.size()), argv.data(), cpuTime());
    router->parseInput(args[1]);
    router->doInit();
    return router;
}

// The nets a route file holds: every subnet routed, pins in two gcells or more.
bool written(const Net& theNet) {
    if (theNet.points.size() < 2) return false;
    if (theNet.points.size() == 2 && theNet.points[0].x == theNet.points[1].x &&
        theNet.points[0].y == theNet.points[1].y)
        return false;
    for (const SubNet& snet : theNet.subnets)
        if (!snet.routed) return false;
    return true;
}

// The planar routes of a routed design, and the via factor routing left.
// Rip-up and re-route may have rebuilt a net's tree, so each subnet's ends
// go with its route.
struct PlanarRoutes {
    std::vector<std::vector<std::vector<IdType>>> segments;  // [net][subnet]
    std::vector<std::vector<std::pair<CoordType, CoordType>>> ends;  // [net][subnet]
    double viaFactor = 1.0;
};

PlanarRoutes route(const std::vector<std::string>& args) {
    auto router = makeRouter(args);
    router->doInitialRouting();
    router->doRRR();
    PlanarRoutes routes;
    routes.viaFactor = router->params.viaFactor;
    for (const Net& theNet : router->nets) {
        routes.segments.emplace_back();
        routes.ends.emplace_back();
        for (const SubNet& snet : theNet.subnets) {
            routes.segments.back().push_back(snet.segments);
            routes.ends.back().emplace_back(snet.one, snet.two);
        }
    }
    return routes;
}

Counts count(const Tarvo& r) {
    Counts c;
    c.overflow = r.totalOverflow;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        if (!written(r.nets[n])) continue;
        c.wires += r.numSegments[n];
        c.vias += r.numVias[n];
        const int k = pointClass(r.nets[n].points.size());
        c.viasByPoints[k] += r.numVias[n];
        ++c.netsByPoints[k];
    }
    return c;
}

void assignAndImprove(const std::vector<std::string>& args, const PlanarRoutes& routes,
                      Figures& f) {
    auto router = makeRouter(args);
    Tarvo& r = *router;
    r.params.viaFactor = routes.viaFactor;
    for (IdType n = 0; n < r.nets.size(); ++n) {
        TARVO_ASSERT(r.nets[n].subnets.size() == routes.ends[n].size());
        for (IdType j = 0; j < r.nets[n].subnets.size(); ++j) {
            SubNet& snet = r.nets[n].subnets[j];
            snet.one = routes.ends[n][j].first;
            snet.two = routes.ends[n][j].second;
            for (IdType e : routes.segments[n][j]) r.addSegment(SubNetIdType(n, j), e);
            snet.routed = 1;
        }
    }
    const double start = cpuTime();
    r.doLayerAssignment2(false);
    const double assigned = cpuTime();
    f.assigned = count(r);
    const uint64_t popsBefore = r.mazePops;
    r.doGreedyImprovement();
    const double improved = cpuTime();
    f.improved = count(r);
    f.layerSeconds = std::min(f.layerSeconds, assigned - start);
    f.greedySeconds = std::min(f.greedySeconds, improved - assigned);
    f.greedyPops = r.mazePops - popsBefore;
}

double change(uint64_t from, uint64_t to) {
    return from ? 100.0 * (double(to) / double(from) - 1.0) : 0.0;
}

void printTables(const Figures& walked, const Figures& trees) {
    std::cout << "| layer assignment | step | wire edges | vias | wirelength | overflow |\n"
                 "|---|---|---|---|---|---|\n";
    for (const auto& row : {std::make_pair("default", &walked), std::make_pair("-minVias", &trees)})
        for (const auto& step : {std::make_pair("assigned", &row.second->assigned),
                                 std::make_pair("greedy", &row.second->improved)}) {
            const Counts& c = *step.second;
            std::cout << "| " << row.first << " | " << step.first << " | " << c.wires << " | "
                      << c.vias << " | " << c.wires + c.vias << " | " << c.overflow << " |\n";
        }
    std::cout << "\n| layer assignment | layer assignment s | greedy s | together s | greedy search pops |\n"
                 "|---|---|---|---|---|\n";
    for (const auto& row : {std::make_pair("default", &walked), std::make_pair("-minVias", &trees)}) {
        const Figures& f = *row.second;
        std::cout << "| " << row.first << " | " << std::fixed << std::setprecision(3)
                  << f.layerSeconds << " | " << f.greedySeconds << " | "
                  << f.layerSeconds + f.greedySeconds << " | " << f.greedyPops << " |\n"
                  << std::defaultfloat;
    }
    std::cout << "\nVias by pin gcells per net, after layer assignment and after greedy improvement:\n\n"
                 "| pin gcells | nets | default assigned | -minVias assigned | change | default greedy "
                 "| -minVias greedy | change |\n|---|---|---|---|---|---|---|---|\n"
              << std::fixed << std::setprecision(1);
    for (int k = 0; k < 5; ++k) {
        const uint64_t wa = walked.assigned.viasByPoints[k], ta = trees.assigned.viasByPoints[k];
        const uint64_t wi = walked.improved.viasByPoints[k], ti = trees.improved.viasByPoints[k];
        std::cout << "| " << pointClasses[k] << " | " << walked.improved.netsByPoints[k] << " | " << wa
                  << " | " << ta << " | " << change(wa, ta) << "% | " << wi << " | " << ti << " | "
                  << change(wi, ti) << "% |\n";
    }
    const Counts &wa = walked.assigned, &ta = trees.assigned;
    const Counts &wi = walked.improved, &ti = trees.improved;
    std::cout << "\nafter layer assignment: vias " << change(wa.vias, ta.vias) << "%, wirelength "
              << change(wa.wires + wa.vias, ta.wires + ta.vias) << "%\n"
              << "after greedy improvement: vias " << change(wi.vias, ti.vias) << "%, wirelength "
              << change(wi.wires + wi.vias, ti.wires + ti.vias) << "%\n"
              << std::defaultfloat;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: via_minimization_benchmark <design.aux> [router options] [-repeat N]\n";
        return 1;
    }
    std::vector<std::string> args = {"Tarvo"};
    unsigned repeats = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-repeat" && i + 1 < argc) {
            repeats = unsigned(std::stoul(argv[++i]));
            continue;
        }
        args.push_back(argv[i]);
    }
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    const double routeStart = cpuTime();
    const PlanarRoutes routes = route(args);
    const double routeSeconds = cpuTime() - routeStart;
    Figures walked, trees;
    std::vector<std::string> minVias = args;
    minVias.push_back("-minVias");
    for (unsigned k = 0; k < repeats; ++k) {
        assignAndImprove(args, routes, walked);
        assignAndImprove(minVias, routes, trees);
        sink.str("");
    }
    std::cout.rdbuf(console);

    std::cout << "design " << args[1] << ", routed in " << routeSeconds << " CPU s; "
              << repeats << " repeat(s)\n\n";
    printTables(walked, trees);
    return 0;
}
