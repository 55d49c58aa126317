// The run-state file end to end: a first call writes it, the next call reads
// it with the moves of a placement update and routes only what they
// changed; files that do not belong to the design are refused before
// anything is routed.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generated_design.h"
#include "input/input_fixture.h"
#include "run_tarvo.h"

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

struct Design {
    std::string dir, aux, pl;
    uint32_t tile = 32;  // the generator's gcell size
};

// A generated design: its nets include a few of hundreds of pins.
Design generated(uint32_t nets, uint64_t seed) {
    const std::string dir = inputtest::scratchDir();
    return {dir, mediumDesign(dir, nets, seed), dir + "/g.solution.pl"};
}

TarvoRun route(const Design& d, const std::string& pl, std::vector<std::string> options) {
    options.insert(options.begin(), {d.aux, "-plSol", pl});
    return runTarvo(options);
}

// The nets file's nets, each the list of its pins' node names.
std::vector<std::vector<std::string>> netNodes(const Design& d) {
    std::ifstream in(d.dir + "/g.nets");
    std::vector<std::vector<std::string>> nets;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "NetDegree")
            nets.emplace_back();
        else if (!nets.empty() && !first.empty() && line[0] == ' ')
            nets.back().push_back(first);
    }
    return nets;
}

// The placement with the named nodes moved by (dx, dy) gcells.
std::string movedPlacement(const Design& d, const std::set<std::string>& nodes, int dx, int dy) {
    std::ifstream in(d.pl);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        double x = 0, y = 0;
        if (words >> name >> x >> y && nodes.count(name)) {
            out << name << " " << x + dx * double(d.tile) << " " << y + dy * double(d.tile)
                << " : N\n";
            continue;
        }
        out << line << "\n";
    }
    const std::string path = d.dir + "/moved" + std::to_string(nodes.size()) + ".pl";
    std::ofstream(path) << out.str();
    return path;
}

// The grid's columns and rows, from the routing-resources file.
std::pair<double, double> gridSize(const Design& d) {
    std::ifstream in(d.dir + "/g.route");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key, colon;
        double cols = 0, rows = 0;
        if (words >> key >> colon >> cols >> rows && key == "Grid") return {cols, rows};
    }
    return {0, 0};
}

// Every movable node of the placement file at least four gcells inside the
// die, in file order: each can move by up to two gcells.
std::vector<std::string> movableNodes(const Design& d) {
    const std::pair<double, double> grid = gridSize(d);
    const double margin = 4 * double(d.tile);
    std::ifstream in(d.pl);
    std::vector<std::string> nodes;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        double x, y;
        if (line.empty() || line[0] == '#' || line.find("FIXED") != std::string::npos) continue;
        if (words >> name >> x >> y && x > margin && y > margin &&
            x < grid.first * d.tile - margin && y < grid.second * d.tile - margin)
            nodes.push_back(name);
    }
    return nodes;
}

// A route file's nets by name, each the text of its block.
std::map<std::string, std::string> routeBlocks(const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, std::string> blocks;
    std::string name, text;
    for (std::string line; std::getline(in, line);) {
        if (name.empty()) name = line.substr(0, line.find(' '));
        text += line + "\n";
        if (line == "!") {
            blocks[name] = text;
            name.clear();
            text.clear();
        }
    }
    return blocks;
}

// The number a line starting with `prefix` holds after it, -1 when none.
long numberAfter(const TarvoRun& run, const std::string& prefix) {
    for (const std::string& line : run.lines())
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

class RunState : public testing::Test {
protected:
    static void SetUpTestSuite() {
        design = new Design(generated(1500, 3));
        first = design->dir + "/first.rs";
        const TarvoRun run = route(*design, design->pl,
                                   {"-o", design->dir + "/first.route", "-WriteRunState", first});
        ASSERT_EQ(run.status, 0) << run.out;
    }
    static void TearDownTestSuite() { delete design; }
    static Design* design;
    static std::string first;
};
Design* RunState::design = nullptr;
std::string RunState::first;

// With no node moved the next call routes nothing and gives back the first
// call's routing and run state exactly, with or without an update file.
TEST_F(RunState, NoMoveGivesTheFirstRouting) {
    const Design& d = *design;
    for (bool update : {false, true}) {
        SCOPED_TRACE(update ? "-UpdatePl with the same placement" : "no -UpdatePl");
        std::vector<std::string> options = {
            "-ReadRunState",    first, "-o", d.dir + "/again.route", "-WriteRunState",
            d.dir + "/again.rs"};
        if (update) options.insert(options.end(), {"-UpdatePl", d.pl});
        const TarvoRun run = route(d, d.pl, options);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(numberAfter(run, "subnets to route again: "), 0) << "subnets to route again";
        EXPECT_TRUE(fileBytes(d.dir + "/again.route") == fileBytes(d.dir + "/first.route"));
        EXPECT_TRUE(fileBytes(d.dir + "/again.rs") == fileBytes(first));
    }
}

// A cell of the largest net moves by one gcell: that net keeps every subnet
// whose ends stayed, so only a handful are routed again; every net the cell
// is not on keeps its route; the result passes the checker, and the state it
// writes carries the next call.
TEST_F(RunState, MovedCellOnALargeNetReroutesOnlyTheSubnetsWhoseEndsMoved) {
    const Design& d = *design;
    const std::vector<std::vector<std::string>> nets = netNodes(d);
    size_t largest = 0;
    for (size_t n = 0; n < nets.size(); ++n)
        if (nets[n].size() > nets[largest].size()) largest = n;
    ASSERT_GE(nets[largest].size(), 50u);
    const std::vector<std::string> movable = movableNodes(d);
    std::string cell;
    for (const std::string& node : nets[largest])
        if (std::find(movable.begin(), movable.end(), node) != movable.end()) cell = node;
    ASSERT_FALSE(cell.empty());
    const std::string moved = movedPlacement(d, {cell}, 1, -1);

    const std::string routes = d.dir + "/moved.route", next = d.dir + "/next.rs";
    const TarvoRun run =
        route(d, d.pl,
              {"-ReadRunState", first, "-UpdatePl", moved, "-o", routes, "-WriteRunState", next});
    ASSERT_EQ(run.status, 0) << run.out;
    size_t netsOfCell = 0;
    for (const auto& net : nets) netsOfCell += std::count(net.begin(), net.end(), cell) > 0;
    const long rerouted = numberAfter(run, "subnets to route again: ");
    EXPECT_GE(rerouted, 1);
    // A pin gcell of a tree joins a few subnets; the large net alone has
    // more than 50.
    EXPECT_LE(rerouted, long(4 * netsOfCell)) << run.out;

    // Besides the cell's nets, only nets crossing overflow the move added may change.
    long crossing = 0;
    for (const std::string& line : run.lines())
        if (line.find(" more nets cross the added overflow") != std::string::npos)
            crossing += std::stol(line.substr(std::string("incremental call: ").size()));
    const std::map<std::string, std::string> before = routeBlocks(d.dir + "/first.route"),
                                             after = routeBlocks(routes);
    ASSERT_EQ(before.size(), after.size());
    size_t changed = 0;
    for (const auto& block : before) changed += after.at(block.first) != block.second;
    EXPECT_LE(changed, netsOfCell + size_t(crossing));
    EXPECT_LT(changed, before.size() / 10);

    const TarvoRun check = runTarvoCheck({d.aux, "-plSol", moved, routes});
    EXPECT_EQ(check.status, 0) << check.out;

    // The next call starts from the moved placement and moves nothing.
    const TarvoRun again = route(d, moved, {"-ReadRunState", next, "-o", d.dir + "/again.route"});
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_TRUE(fileBytes(d.dir + "/again.route") == fileBytes(routes));
}

// One cell in a hundred, then one in ten, moves: the routing passes the
// checker against the moved placement, and the layers hold what the planar
// grid held (a net that crosses one gcell side on two layers takes two of
// its tracks on both grids, so layer assignment adds no overflow).
TEST_F(RunState, SmallMovesGiveRoutingsTheCheckerPassesWithoutOverflowFromTheLayers) {
    const Design& d = *design;
    const std::vector<std::string> movable = movableNodes(d);
    for (const size_t step : {100, 10}) {
        SCOPED_TRACE("one cell in " + std::to_string(step));
        std::set<std::string> cells;
        for (size_t k = 0; k < movable.size(); k += step) cells.insert(movable[k]);
        const std::string moved = movedPlacement(d, cells, -2, 1);
        const std::string routes = d.dir + "/small.route";
        const TarvoRun run =
            route(d, d.pl, {"-ReadRunState", first, "-UpdatePl", moved, "-o", routes});
        ASSERT_EQ(run.status, 0) << run.out;
        const TarvoRun check = runTarvoCheck({d.aux, "-plSol", moved, routes});
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_FALSE(run.hasLine("routing the whole design instead"));

        const long planar = numberAfter(run, "incremental call: overflow on the planar grid: ");
        const std::vector<std::string> lines = run.lines();
        const auto assigned = std::find(lines.begin(), lines.end(), "after layer assignment");
        const std::string overfill = "total normalized overfill is ";
        const auto layered = std::find_if(assigned, lines.end(), [&](const std::string& line) {
            return line.rfind(overfill, 0) == 0;
        });
        ASSERT_GE(planar, 0) << run.out;
        ASSERT_NE(layered, lines.end()) << run.out;
        EXPECT_LE(std::stol(layered->substr(overfill.size())), planar) << run.out;
    }
}

// Without rip-up iterations the overflow the moves add is detoured around:
// subnets on overfull edges take routes within the capacities.
TEST_F(RunState, OverflowLeftByTheNegotiationIsDetouredAround) {
    const Design& d = *design;
    const std::vector<std::string> movable = movableNodes(d);
    std::set<std::string> cells;
    for (size_t k = 0; k < movable.size(); k += 10) cells.insert(movable[k]);
    const std::string moved = movedPlacement(d, cells, -2, 1);
    const std::string routes = d.dir + "/detoured.route";
    const TarvoRun run = route(
        d, d.pl, {"-ReadRunState", first, "-UpdatePl", moved, "-maxRipIter", "0", "-o", routes});
    ASSERT_EQ(run.status, 0) << run.out;
    long added = -1, detoured = -1, left = -1;
    for (const std::string& line : run.lines()) {
        std::istringstream words(line);
        std::string a, b;
        long n = 0;
        if (!(words >> a >> b >> n) || a + " " + b != "incremental call:") continue;
        const size_t at = line.rfind("overflow added: ");
        if (at == std::string::npos) continue;
        const long overflow = std::stol(line.substr(at + 16));
        if (line.find(" subnets routed, ") != std::string::npos) added = overflow;
        if (line.find(" subnets detoured ") != std::string::npos) {
            detoured = n;
            left = overflow;
        }
    }
    ASSERT_GT(added, 0) << run.out;
    EXPECT_GT(detoured, 0) << run.out;
    EXPECT_LT(left, added) << run.out;
    const TarvoRun check = runTarvoCheck({d.aux, "-plSol", moved, routes});
    EXPECT_EQ(check.status, 0) << check.out;
}

// A third of the cells or more moved: the call says so and routes the whole
// design from the new placement.
TEST_F(RunState, LargeMoveRoutesTheWholeDesign) {
    const Design& d = *design;
    const std::vector<std::string> movable = movableNodes(d);
    std::set<std::string> cells;
    for (size_t k = 0; k < movable.size(); ++k)
        if (k % 4 != 0) cells.insert(movable[k]);
    const std::string moved = movedPlacement(d, cells, 1, 1);
    const std::string routes = d.dir + "/large.route";
    const TarvoRun run = route(d, d.pl, {"-ReadRunState", first, "-UpdatePl", moved, "-o", routes});
    ASSERT_EQ(run.status, 0) << run.out;
    bool said = false;
    for (const std::string& line : run.lines())
        said = said ||
               line.find("a third or more: routing the whole design instead") != std::string::npos;
    EXPECT_TRUE(said) << run.out;
    EXPECT_TRUE(run.hasLine("***Initial routing***"));
    const TarvoRun check = runTarvoCheck({d.aux, "-plSol", moved, routes});
    EXPECT_EQ(check.status, 0) << check.out;
}

// Files that do not belong to the run are refused with one message naming
// the file, before anything is routed or written.
TEST_F(RunState, ForeignTruncatedOldAndDamagedFilesAreRefused) {
    const Design& d = *design;
    const Design other = generated(400, 9);
    const std::string otherState = other.dir + "/other.rs";
    ASSERT_EQ(route(other, other.pl, {"-WriteRunState", otherState}).status, 0);
    const std::string good = fileBytes(first);
    const std::string moved = movedPlacement(d, {movableNodes(d).front()}, 1, 0);

    std::string older = good;
    older[8] = 0;  // the version, just after the magic text
    std::string damaged = good;
    damaged[damaged.size() / 2] ^= 0x40;
    const struct {
        const char* what;
        std::string bytes;  // empty: the other design's file
        std::string placement;
        std::string message;
    } cases[] = {
        {"another design", "", d.pl, "the run state belongs to another design"},
        {"another placement", good, moved, "the run state was written for another placement"},
        {"truncated", good.substr(0, good.size() - 100), d.pl, "the run-state file is truncated"},
        {"cut in its header", good.substr(0, 20), d.pl, "the run-state file is truncated"},
        {"an older version", older, d.pl,
         "a run-state file of version 0; this router reads version 1"},
        {"damaged", damaged, d.pl, "the run-state file is damaged"},
        {"not a run state", "UCLA pl 1.0\n", d.pl, "not a run-state file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.bytes.empty() ? otherState : d.dir + "/bad.rs";
        if (!c.bytes.empty()) writeBytes(file, c.bytes);
        const std::string routes = d.dir + "/refused.route";
        std::remove(routes.c_str());
        const TarvoRun run = route(d, c.placement, {"-ReadRunState", file, "-o", routes});
        EXPECT_EQ(run.status, 1);
        const std::string error = "Error in `" + file + "': " + c.message;
        bool found = false;
        for (const std::string& line : run.lines()) found = found || line.rfind(error, 0) == 0;
        EXPECT_TRUE(found) << error << "\n"
                           << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
        EXPECT_FALSE(run.hasLine("** RRR step***"));
        EXPECT_FALSE(exists(routes));
    }
}

// The run state holds the default flow's layered routes and replaces the
// other state files: other combinations are refused at the command line.
TEST_F(RunState, OtherFlowsAndStateFilesAreRefusedAtTheCommandLine) {
    const Design& d = *design;
    const std::vector<std::vector<std::string>> refused = {
        {"-ReadRunState", first, "-ReadSubNetState", first},
        {"-ReadRunState", first, "-ReadHistoryCostsChange", first},
        {"-WriteRunState", d.dir + "/x.rs", "-threeD"},
        {"-WriteRunState", d.dir + "/x.rs", "-noLayerAssign"},
        {"-ReadRunState", first, "-minVias"},
        {"-WriteRunState", d.dir + "/x.rs", "-PinBlockageFactor", "0.5"},
        {"-WriteRunState", d.pl},
    };
    for (const auto& options : refused) {
        SCOPED_TRACE(options.back());
        const TarvoRun run = route(d, d.pl, options);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_FALSE(run.hasLine("** RRR step***"));
    }
}

}  // namespace
