// Whole designs routed in process and put on layers: the bundled example and
// a generated design with pins above layer 0 and blockages, routed in two and
// in two and a half dimensions. After layer assignment, and again after
// greedy improvement on the layered grid, the bookkeeping is exact and every
// subnet joins its pins on their layers; greedy improvement takes no edge
// beyond its load. The fewest-vias assignment (-minVias) puts a layered
// edge over capacity only where the planar routing was.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "input/input_fixture.h"
#include "layers/layer_design.h"
#include "generated_design.h"
#include "run_tarvo.h"

using namespace layer_test;

namespace {

struct Design {
    std::string aux, pl;
};

std::unique_ptr<Tarvo> routeFlat(const Design& d, const std::string& mode, bool minVias) {
    std::vector<std::string> args = {"Tarvo", d.aux, "-plSol", d.pl, mode, "-maxRipIter", "5"};
    if (minVias) args.push_back("-minVias");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    CoutCapture quiet;
    auto router = std::make_unique<Tarvo>(int(argv.size()), argv.data(), cpuTime());
    router->parseInput(d.aux);
    router->doInit();
    router->doInitialRouting();
    router->doRRR();
    return router;
}

// Planar layered edges over capacity only where the planar routing, now
// under the full grid's names, was.
void expectOverflowOnlyWhereFlat(const Tarvo& r, const std::vector<CapType>& flatUsage) {
    const GcellGrid& flat = r.fullGrid;
    for (IdType e = 0; e < r.nonViaEdges; ++e) {
        if (r.edgeUsages[e] <= r.edgeCaps[e]) continue;
        Point a = r.tileIdToXYZ(r.edges[e].tile1), b = r.tileIdToXYZ(r.edges[e].tile2);
        a.z = b.z = flat.tiles.size() > 1 && r.edgeTypes[e] == VERT ? 1 : 0;
        const IdType f = flat.edgeBetween(a, b);
        EXPECT_GT(flatUsage[f], flat.edgeCaps[f]) << "layered edge " << e;
    }
}

void checkLayeredRun(const Design& d, const std::string& mode, bool minVias) {
    SCOPED_TRACE(d.aux + " " + mode + (minVias ? " -minVias" : ""));
    auto router = routeFlat(d, mode, minVias);
    Tarvo& r = *router;
    size_t pinsAbove = 0;  // the pin-layer step has work to do
    for (const Net& theNet : r.nets)
        for (const Point& p : theNet.points) pinsAbove += theNet.points.size() > 1 && p.z > 0;
    EXPECT_GT(pinsAbove, 0u);
    const std::vector<CapType> flatUsage = r.edgeUsages;
    {
        CoutCapture quiet;
        r.doLayerAssignment2(false);
    }
    ASSERT_EQ(r.tiles.size(), r.numLayers);
    expectBookkeepingExact(r);
    expectSubnetsJoinPins(r);
    if (minVias) expectOverflowOnlyWhereFlat(r, flatUsage);

    std::vector<CapType> load(r.edges.size());
    for (IdType e = 0; e < r.edges.size(); ++e) load[e] = std::max(r.edgeCaps[e], r.edgeUsages[e]);
    const uint32_t overflowBefore = r.totalOverflow;
    {
        CoutCapture quiet;
        r.doGreedyImprovement();
    }
    expectBookkeepingExact(r);
    expectSubnetsJoinPins(r);
    for (IdType e = 0; e < r.edges.size(); ++e) EXPECT_LE(r.edgeUsages[e], load[e]) << "edge " << e;
    EXPECT_LE(r.totalOverflow, overflowBefore);
}

TEST(LayeredRun, BundledExample) {
    const Design tiny = {examplePath("tiny/tiny.aux"), examplePath("tiny/tiny.pl")};
    for (const char* mode : {"-twoD", "-twoPointFiveD"})
        for (bool minVias : {false, true}) checkLayeredRun(tiny, mode, minVias);
}

TEST(LayeredRun, GeneratedDesignWithPinLayersAndBlockages) {
    inputtest::TempDir dir;
    const gen::WrittenDesign generated = congestedDesign(dir.path(), 2500);
    const Design gen = {generated.aux, generated.solution};
    for (const char* mode : {"-twoD", "-twoPointFiveD"})
        for (bool minVias : {false, true}) checkLayeredRun(gen, mode, minVias);
}

}  // namespace
