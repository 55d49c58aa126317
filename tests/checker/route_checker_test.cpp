// The route checker: route files written by the router for the bundled
// example and for a congested generated design in two, two and a half and
// three dimensions pass, with the overflow and length the router
// reported as final; hand-broken copies of a good file are refused with the
// first fault, its line and its net; the program's exit statuses.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Tarvo.h"
#include "check/route_check.h"
#include "io/bookshelf_reader.h"
#include "input/input_fixture.h"
#include "generated_design.h"
#include "run_tarvo.h"

namespace {

const std::string tinyAux = examplePath("tiny/tiny.aux");
const std::string tinyPl = examplePath("tiny/tiny.pl");

// Runs the checker program; returns its exit status and its output.
int runChecker(const std::vector<std::string>& args, std::string& out) {
    const TarvoRun run = runTarvoCheck(args);
    out = run.out + run.err;
    return run.status;
}

// The number after `prefix` on the first line of `text` that starts with it.
uint64_t numberAfter(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size()));
    ADD_FAILURE() << "no line starts with `" << prefix << "' in\n" << text;
    return 0;
}

// Routes the design into `routeFile`, checks the file, and compares the
// checker's figures with the router's final statistics.
void expectCheckerAgrees(const std::string& aux, const std::string& pl,
                         const std::vector<std::string>& options, const std::string& routeFile) {
    SCOPED_TRACE(aux + " " + (options.empty() ? "" : options[0]));
    std::vector<std::string> args = {aux, "-plSol", pl, "-o", routeFile};
    args.insert(args.end(), options.begin(), options.end());
    const TarvoRun run = runTarvo(args);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string out;
    ASSERT_EQ(runChecker({aux, "-plSol", pl, routeFile}, out), 0) << out;
    // The nets that must be in the file are the router's routable nets.
    const std::string written = "nets written: " + std::to_string(numberAfter(out, "nets written: ")) + " (";
    EXPECT_EQ(numberAfter(out, written), numberAfter(run.out, "Routable nets           : "));
    EXPECT_EQ(numberAfter(out, "length: "), numberAfter(run.out, "final total length for routed nets "));
    EXPECT_EQ(numberAfter(out, "total overflow: "), numberAfter(run.out, "final total normalized overfill is "));
    EXPECT_EQ(numberAfter(out, "max overflow: "), numberAfter(run.out, "final max normalized overfill is "));
    EXPECT_EQ(numberAfter(out, "overfull edges: "), numberAfter(run.out, "final number of edges overfull is "));
}

TEST(RouteChecker, AgreesWithTheRouterOnTheBundledExample) {
    inputtest::TempDir dir;
    expectCheckerAgrees(tinyAux, tinyPl, {}, dir.file("tiny.route"));
}

// A design that stays congested after three rip-up iterations, so that the
// overflow figures are far from zero; its I/O pins lie on layers 3 to 6.
TEST(RouteChecker, AgreesWithTheRouterInEveryGridMode) {
    inputtest::TempDir dir;
    const gen::WrittenDesign generated = congestedDesign(dir.path(), 1200);
    const std::string& aux = generated.aux;
    for (const char* mode : {"-twoD", "-twoPointFiveD", "-threeD"})
        expectCheckerAgrees(aux, generated.solution, {mode, "-maxRipIter", "3"},
                            dir.file(std::string("gen") + mode + ".route"));
    // Without layers, the planar routes against the tracks of all layers.
    expectCheckerAgrees(aux, generated.solution,
                        {"-twoD", "-maxRipIter", "3", "-noLayerAssign", "-labyrinth"},
                        dir.file("gen.labyrinth.route"));
}

// The fewest-vias layer assignment's routes pass in every grid mode, on the
// same congested design (in three dimensions the option does nothing: the
// search put the routes on the layers itself).
TEST(RouteChecker, AgreesWithTheRouterOnFewestViaRoutes) {
    inputtest::TempDir dir;
    const gen::WrittenDesign generated = congestedDesign(dir.path(), 1200);
    const std::string& aux = generated.aux;
    for (const char* mode : {"-twoD", "-twoPointFiveD", "-threeD"})
        expectCheckerAgrees(aux, generated.solution, {mode, "-maxRipIter", "3", "-minVias"},
                            dir.file(std::string("gen") + mode + ".route"));
}

// A good route file of the bundled example split into its nets' blocks
// (header, segments, "!"), for editing.
struct RouteBlocks {
    std::vector<std::vector<std::string>> nets;

    explicit RouteBlocks(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        std::vector<std::string> block;
        while (std::getline(in, line)) {
            block.push_back(line);
            if (line == "!") {
                nets.push_back(block);
                block.clear();
            }
        }
    }
    std::string text() const {
        std::string all;
        for (const auto& block : nets)
            for (const std::string& line : block) all += line + "\n";
        return all;
    }
};

class BrokenRouteFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        inputtest::TempDir dir;
        const TarvoRun run = runTarvo({tinyAux, "-plSol", tinyPl, "-o", dir.file("good")});
        ASSERT_EQ(run.status, 0) << run.out;
        good = new std::string(inputtest::readText(dir.file("good")));
        TarvoParams params;
        params.twoD = false;
        params.threeD = true;
        params.PLSolFile = tinyPl;
        design = new Tarvo(params, cpuTime());
        loadDesignForCheck(*design, tinyAux);
    }
    static void TearDownTestSuite() {
        delete design;
        delete good;
    }
    static RouteCheckReport check(const std::string& text) {
        inputtest::TempDir dir;
        dir.write("routes", text);
        BookshelfReader in(dir.file("routes"), false);
        return checkRouteFile(*design, in);
    }
    static std::string* good;
    static Tarvo* design;
};
std::string* BrokenRouteFile::good = nullptr;
Tarvo* BrokenRouteFile::design = nullptr;

TEST_F(BrokenRouteFile, GoodFilePasses) {
    const RouteCheckReport report = check(*good);
    EXPECT_TRUE(report.valid) << report.fault;
    EXPECT_EQ(report.netsWritten, 12u);
    EXPECT_EQ(report.netsRequired, 12u);
}

// Net n0 comes first: its header is line 1 and its first segment, line 2, a
// horizontal wire "(50,50,3)-(450,50,3)" on layer 3, the only layer with
// horizontal tracks.
TEST_F(BrokenRouteFile, EachFaultNamedWithItsLineAndNet) {
    RouteBlocks original(*good);
    ASSERT_EQ(original.nets.size(), 12u);
    ASSERT_EQ(original.nets[0][1], "(50,50,3)-(450,50,3)");
    ASSERT_EQ(original.nets[0][0], "n0 0 8");
    struct Case {
        const char* what;
        void (*edit)(RouteBlocks&);
        std::string fault;
    };
    const Case cases[] = {
        {"missing net", [](RouteBlocks& b) { b.nets.pop_back(); },
         ": net n11 (id 11) is missing"},
        {"gap in a net",
         [](RouteBlocks& b) {
             b.nets[0].erase(b.nets[0].begin() + 1);
             b.nets[0][0] = "n0 0 7";
         },
         "line 9, net n0: the segments do not join the pin gcell"},
        {"diagonal segment", [](RouteBlocks& b) { b.nets[0][1] = "(50,50,3)-(450,150,3)"; },
         "line 2, net n0: diagonal segment `(50,50,3)-(450,150,3)'"},
        {"layer out of range", [](RouteBlocks& b) { b.nets[0][1] = "(50,50,4)-(450,50,4)"; },
         "line 2, net n0: layer 4 is out of range (the design has layers 1 to 3)"},
        {"layer without that direction", [](RouteBlocks& b) { b.nets[0][1] = "(50,50,2)-(450,50,2)"; },
         "line 2, net n0: layer 2 has no horizontal edges"},
        {"off a gcell centre", [](RouteBlocks& b) { b.nets[0][1] = "(55,50,3)-(450,50,3)"; },
         "line 2, net n0: x = 55 is not the centre of a gcell column"},
        {"unknown net", [](RouteBlocks& b) { b.nets[0][0] = "n0 5 8"; },
         "line 1: no net `n0' has id 5"},
        {"net twice", [](RouteBlocks& b) { b.nets.push_back(b.nets[0]); },
         "net n0: the net appears twice (first at line 1)"},
        {"more segments announced", [](RouteBlocks& b) { b.nets[0][0] = "n0 0 9"; },
         "line 10, net n0: malformed segment `!'"},
        {"file cut inside a net", [](RouteBlocks& b) { b.nets.back().resize(2); },
         "net n11: the file ends inside the net"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteBlocks broken = original;
        c.edit(broken);
        const RouteCheckReport report = check(broken.text());
        EXPECT_FALSE(report.valid);
        EXPECT_NE(report.fault.find(c.fault), std::string::npos) << report.fault;
    }
}

// A design with two nets of one name cannot be checked: two blocks of that
// name would both look valid. The checker refuses it as the router does,
// and a route file with a second block for one net either way.
TEST(RouteCheckerProgram, DesignWithARepeatedNetNameIsRefused) {
    inputtest::TempDir dir;
    for (const char* file : {"tiny.aux", "tiny.nodes", "tiny.nets", "tiny.pl", "tiny.scl",
                             "tiny.shapes", "tiny.route"})
        dir.write(file, inputtest::readText(examplePath(std::string("tiny/") + file)));
    const TarvoRun run =
        runTarvo({dir.file("tiny.aux"), "-plSol", dir.file("tiny.pl"), "-o", dir.file("good")});
    ASSERT_EQ(run.status, 0) << run.out;
    RouteBlocks twice(inputtest::readText(dir.file("good")));
    twice.nets.push_back(twice.nets[0]);
    dir.write("twice", twice.text());
    std::string out;
    EXPECT_EQ(
        runChecker({dir.file("tiny.aux"), "-plSol", dir.file("tiny.pl"), dir.file("twice")}, out),
        1);
    EXPECT_NE(out.find("net n0: the net appears twice (first at line 1)"), std::string::npos)
        << out;

    std::string nets = inputtest::readText(dir.file("tiny.nets"));
    nets.replace(nets.find("NetDegree : 2   n1\n"), 19, "NetDegree : 2   n0\n");
    dir.write("tiny.nets", nets);
    EXPECT_EQ(
        runChecker({dir.file("tiny.aux"), "-plSol", dir.file("tiny.pl"), dir.file("good")}, out),
        1);
    EXPECT_EQ(out, "Error in `" + dir.file("tiny.nets") +
                       "', line 11: net `n0' is already defined on line 7\n");
}

TEST(RouteCheckerProgram, ExitStatusAndVerdict) {
    inputtest::TempDir dir;
    const TarvoRun run = runTarvo({tinyAux, "-plSol", tinyPl, "-o", dir.file("good")});
    ASSERT_EQ(run.status, 0) << run.out;
    std::string out;
    EXPECT_EQ(runChecker({tinyAux, "-plSol", tinyPl, dir.file("good")}, out), 0);
    EXPECT_EQ(out.rfind("Tarvo-check: `" + dir.file("good") + "' is a valid route solution of `" +
                            tinyAux + "' (with layers)\nnets written: 12 (12 span two or more gcells)\nlength: 80\n",
                        0),
              0u)
        << out;

    RouteBlocks broken(inputtest::readText(dir.file("good")));
    broken.nets[0][1] = "(50,50,3)-(450,150,3)";
    dir.write("broken", broken.text());
    EXPECT_EQ(runChecker({tinyAux, "-plSol", tinyPl, dir.file("broken")}, out), 1);
    EXPECT_EQ(out, "Tarvo-check: `" + dir.file("broken") +
                       "' is not a valid route solution: line 2, net n0: diagonal segment "
                       "`(50,50,3)-(450,150,3)'\n");

    EXPECT_EQ(runChecker({tinyAux, "-plSol", tinyPl, dir.file("absent")}, out), 1);
    EXPECT_EQ(out, "Tarvo-check: cannot open `" + dir.file("absent") + "' for reading\n");
    // The placement is asked for before the design is read.
    const std::string usage =
        "usage: Tarvo-check <design.aux> -plSol <placement> <route file>\n"
        "       Tarvo-check <design.gr> <route file>\n";
    EXPECT_EQ(runChecker({tinyAux}, out), 1);
    EXPECT_EQ(out, "Tarvo-check: a design and a route file are needed\n" + usage);
    EXPECT_EQ(runChecker({tinyAux, dir.file("good")}, out), 1);
    EXPECT_EQ(out, "Tarvo-check: please specify a placement solution file with -plSol\n" + usage);
    EXPECT_EQ(runChecker({"-h"}, out), 0);
    EXPECT_EQ(out, usage);
}

}  // namespace
