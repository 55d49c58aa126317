// One generated design in both forms: its Bookshelf files (blockages as
// blocking nodes, pins as offsets from placed nodes) and its .gr file
// (blockages as capacity adjustments, pins as positions). Read by their two
// readers they are one routing problem: the same track capacity in all,
// and routed in each grid mode, the same overflow and wirelength. Both
// checks catch a reader or a writer that maps a pin or a blocked edge
// differently from the other.

#include <gtest/gtest.h>

#include "../../tools/design_generator.h"
#include "../../tools/design_writer.h"
#include "../../tools/gr_writer.h"
#include "input/input_fixture.h"
#include "run_tarvo.h"

using namespace inputtest;

namespace {

// Congested enough for rip-up to work, small enough to route in a moment;
// with macros over the lower layers, stripes on the top two and I/O pins
// on the upper layers.
gen::Options roundTripDesign(const std::string& dir) {
    gen::Options opt;
    opt.dir = dir;
    opt.name = "g";
    opt.nets = 1000;
    opt.xTiles = opt.yTiles = 24;
    opt.layers = 6;
    opt.congestion = 0.6;
    opt.seed = 3;
    return opt;
}

std::string lineStarting(const std::string& text, const std::string& head) {
    const size_t at = text.find("\n" + head);
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

uint64_t figure(const std::string& checkerOut, const std::string& name) {
    const std::string line = lineStarting("\n" + checkerOut, name + ": ");
    return line.empty() ? UINT64_MAX : std::stoull(line.substr(name.size() + 2));
}

TEST(GrRoundTrip, BothFormsOfAGeneratedDesignRouteAlike) {
    TempDir dir;
    gen::Design design(roundTripDesign(dir.path()));
    design.generate();
    ASSERT_FALSE(design.macros.empty());
    const std::string aux = gen::Writer(design).write();
    const std::string gr = gen::GrWriter(design).write();
    const std::string pl = dir.file("g.solution.pl");
    for (const std::string mode : {"-twoD", "-twoPointFiveD", "-threeD"}) {
        SCOPED_TRACE(mode);
        const std::vector<std::string> options = {mode, "-maxRipIter", "5", "-o"};
        std::vector<std::string> fromAux = {aux, "-plSol", pl}, fromGr = {gr};
        fromAux.insert(fromAux.end(), options.begin(), options.end());
        fromGr.insert(fromGr.end(), options.begin(), options.end());
        fromAux.push_back(dir.file("aux" + mode));
        fromGr.push_back(dir.file("gr" + mode));
        const TarvoRun a = runTarvo(fromAux), g = runTarvo(fromGr);
        ASSERT_EQ(a.status, 0) << a.out;
        ASSERT_EQ(g.status, 0) << g.out;
        const std::string capacity = "Total normalized edge capacity: ";
        EXPECT_NE(lineStarting(a.out, capacity), "");
        EXPECT_EQ(lineStarting(a.out, capacity), lineStarting(g.out, capacity));
        EXPECT_EQ(lineStarting(a.out, "Total HPWL"), lineStarting(g.out, "Total HPWL"));

        const TarvoRun checkA = runTarvoCheck({aux, "-plSol", pl, dir.file("aux" + mode)});
        const TarvoRun checkG = runTarvoCheck({gr, dir.file("gr" + mode)});
        ASSERT_EQ(checkA.status, 0) << checkA.out;
        ASSERT_EQ(checkG.status, 0) << checkG.out;
        EXPECT_GT(figure(checkA.out, "total overflow"), 0u) << "the design should need rip-up";
        EXPECT_EQ(figure(checkA.out, "total overflow"), figure(checkG.out, "total overflow"));
        const double lengthA = double(figure(checkA.out, "length"));
        EXPECT_NEAR(double(figure(checkG.out, "length")), lengthA, 0.005 * lengthA);
    }
}

}  // namespace
