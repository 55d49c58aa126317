// The benchmark generator: a small generated design is read, routed in two
// and three dimensions and its route files pass the route checker; the
// designs hold what makes them realistic (capacity 0 on the lowest layer,
// alternating directions, blocked lower layers, L-shaped macros, NI pins,
// nets of 1000 and more pins); one seed always gives the same files; the
// program's help names the defaults the generator has.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "../../tools/design_generator.h"
#include "../../tools/design_writer.h"
#include "input/input_fixture.h"
#include "run_tarvo.h"

namespace {

gen::Options smallDesign(const std::string& dir, uint64_t seed) {
    gen::Options opt;
    opt.dir = dir;
    opt.name = "g";
    opt.nets = 3000;
    opt.xTiles = 40;
    opt.yTiles = 36;
    opt.layers = 6;
    opt.congestion = 0.75;
    opt.seed = seed;
    return opt;
}

std::string generate(const gen::Options& opt) {
    gen::Design design(opt);
    design.generate();
    return gen::Writer(design).write();
}

int checkerStatus(const std::string& aux, const std::string& pl, const std::string& routeFile) {
    const std::string cmd = shellQuote(TARVO_CHECK_BINARY) + " " + shellQuote(aux) + " -plSol " + shellQuote(pl) +
                            " " + shellQuote(routeFile) + " > /dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(DesignGenerator, OutputIsReadRoutedAndPassesTheChecker) {
    inputtest::TempDir dir;
    const std::string aux = generate(smallDesign(dir.path(), 7));
    const std::string pl = dir.file("g.solution.pl");
    for (const char* mode : {"-twoD", "-threeD"}) {
        SCOPED_TRACE(mode);
        const std::string routeFile = dir.file(std::string("g") + mode + ".route");
        const TarvoRun run = runTarvo({aux, "-plSol", pl, mode, "-maxRipIter", "3", "-o", routeFile});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(run.hasLine("Total Nets          : 3000")) << run.out;
        EXPECT_TRUE(run.hasLine("Num Layers           : 6")) << run.out;
        EXPECT_EQ(checkerStatus(aux, pl, routeFile), 0);
    }
}

TEST(DesignGenerator, DesignsHoldWhatRealOnesDo) {
    inputtest::TempDir dir;
    gen::Options opt = smallDesign(dir.path(), 3);
    opt.nets = 20000;
    opt.xTiles = opt.yTiles = 0;
    opt.layers = 9;
    gen::Design d(opt);
    d.generate();
    EXPECT_EQ(d.options().xTiles, 142u);
    EXPECT_EQ(d.horizCaps[0], 0u);
    EXPECT_EQ(d.vertCaps[0], 0u);
    for (uint32_t z = 1; z < 9; ++z) {
        EXPECT_GT(gen::Design::horizontal(z) ? d.horizCaps[z] : d.vertCaps[z], 0u) << z;
        EXPECT_EQ(gen::Design::horizontal(z) ? d.vertCaps[z] : d.horizCaps[z], 0u) << z;
    }
    EXPECT_NE(d.widths[1] + d.spacings[1], d.widths[8] + d.spacings[8]);

    uint32_t lShaped = 0, blocksLower = 0;
    for (const gen::Macro& m : d.macros) lShaped += m.lShaped, blocksLower += m.blockedLayers >= 3;
    EXPECT_GT(lShaped, 0u);
    EXPECT_EQ(blocksLower, d.macros.size());
    EXPECT_FALSE(d.ioPins.empty());

    uint32_t twoPin = 0, huge = 0, onIo = 0;
    for (const gen::Net& net : d.nets) {
        twoPin += net.degree == 2;
        huge += net.degree >= 1000;
        for (uint32_t p = net.firstPin; p < net.firstPin + net.degree; ++p) onIo += d.pins[p].node >= d.ioBase();
    }
    EXPECT_GT(twoPin, d.nets.size() / 3);
    EXPECT_GE(huge, 2u);
    EXPECT_EQ(onIo, d.ioPins.size());

    // An I/O pin's net reaches the cells near it, not cells across the die,
    // though the die's border beside it holds no cell.
    uint32_t farIoPins = 0;
    for (const gen::Net& net : d.nets) {
        const gen::Pin* io = nullptr;
        for (uint32_t p = net.firstPin; p < net.firstPin + net.degree; ++p)
            if (d.pins[p].node >= d.ioBase()) io = &d.pins[p];
        if (!io) continue;
        const gen::IoPin& at = d.ioPins[io->node - d.ioBase()];
        for (uint32_t p = net.firstPin; p < net.firstPin + net.degree; ++p) {
            if (d.pins[p].node >= d.cellCount()) continue;
            const gen::Cell& c = d.cells[d.pins[p].node];
            const auto gcellsApart = [](uint32_t a, uint32_t b) {
                return (a > b ? a - b : b - a) / gen::Design::tile;
            };
            farIoPins += gcellsApart(c.x, at.x) > 64 || gcellsApart(c.y, at.y) > 64;
        }
    }
    EXPECT_EQ(farIoPins, 0u);
}

TEST(DesignGenerator, OneSeedOneDesign) {
    inputtest::TempDir a, b, c;
    generate(smallDesign(a.path(), 11));
    generate(smallDesign(b.path(), 11));
    generate(smallDesign(c.path(), 12));
    for (const char* file : {"g.nodes", "g.nets", "g.pl", "g.scl", "g.shapes", "g.route"})
        EXPECT_EQ(inputtest::readText(a.file(file)), inputtest::readText(b.file(file))) << file;
    EXPECT_NE(inputtest::readText(a.file("g.nets")), inputtest::readText(c.file("g.nets")));
}

// Help succeeds on standard output; a wrong command line fails with the
// same text on standard error. The defaults the help names are the
// generator's own.
TEST(DesignGeneratorProgram, HelpNamesTheDefaults) {
    for (const char* help : {"-h", "-help"}) {
        const TarvoRun run = runProgram(TARVO_GEN_BINARY, {"-nets", "20", help});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("usage: tarvo-gen [-dir DIR]", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
    const TarvoRun wrong = runProgram(TARVO_GEN_BINARY, {"-nets"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err.rfind("tarvo-gen: missing value after -nets\nusage: tarvo-gen", 0), 0u)
        << wrong.err;

    const std::string out = runProgram(TARVO_GEN_BINARY, {"-h"}).out;
    const size_t at = out.find("Defaults: ");
    ASSERT_NE(at, std::string::npos) << out;
    std::istringstream defaults(out.substr(at + 10));
    std::string dir, name, nets, layers, congestion, seed, word;
    defaults >> word >> dir >> word >> name >> word >> nets >> word >> layers >> word >> congestion >>
        word >> seed;
    const gen::Options opt;
    EXPECT_EQ(dir, opt.dir);
    EXPECT_EQ(name, opt.name);
    EXPECT_EQ(nets, std::to_string(opt.nets));
    EXPECT_EQ(layers, std::to_string(opt.layers));
    EXPECT_EQ(std::stod(congestion), opt.congestion);
    EXPECT_EQ(seed, std::to_string(opt.seed) + ";");
}

}  // namespace
