// The real picorv32 design with every capacity of its routing-resources file
// halved, routed by the binary: rip-up and re-route removes much of the
// overflow that initial routing leaves, writes a report per iteration, and
// puts the best routing back when the last iteration was worse.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_tarvo.h"
#include "input/input_fixture.h"

namespace {

namespace fs = std::filesystem;

// A copy of picorv32 in a fresh folder, capacities scaled by percent / 100.
std::string scaledPicorv32(unsigned percent) {
    const std::string dir = inputtest::scratchDir();
    const fs::path source = fs::path(TARVO_BENCHMARKS) / "picorv32";
    for (const auto& entry : fs::directory_iterator(source))
        fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
    std::ifstream in(source / "picorv32.route");
    std::ostringstream scaled;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VerticalCapacity", 0) == 0 || line.rfind("HorizontalCapacity", 0) == 0) {
            std::istringstream fields(line.substr(line.find(':') + 1));
            line = line.substr(0, line.find(':') + 1);
            unsigned capacity;
            while (fields >> capacity) line += " " + std::to_string(capacity * percent / 100);
        }
        scaled << line << "\n";
    }
    std::ofstream(fs::path(dir) / "picorv32.route") << scaled.str();
    return dir;
}

TarvoRun routeScaled(const std::string& dir, unsigned maxRipIter, bool writeCongestion) {
    std::vector<std::string> args = {"picorv32.aux", "-plSol", "picorv32.solution.pl",
                                     "-maxRipIter", std::to_string(maxRipIter)};
    if (writeCongestion) args.push_back("-writeCongestion");
    return runTarvo(args, dir);
}

// The number after the first line that begins with `prefix`, from the line
// `from` on (from the start when empty).
uint64_t numberAfter(const TarvoRun& run, const std::string& prefix, const std::string& from = "") {
    bool started = from.empty();
    for (const std::string& line : run.lines()) {
        started = started || line == from;
        if (started && line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size()));
    }
    ADD_FAILURE() << "no line starts with " << prefix;
    return 0;
}

// (overflow, wire length) after initial routing (entry 0) and after every
// rip-up iteration.
std::vector<std::pair<uint64_t, uint64_t>> loopTrajectory(const TarvoRun& run) {
    std::vector<std::pair<uint64_t, uint64_t>> result = {
        {numberAfter(run, "total normalized overfill is "),
         numberAfter(run, "total length for routed nets ")}};
    bool inIteration = false;
    uint64_t length = 0;
    for (const std::string& line : run.lines()) {
        if (line.rfind("after rip-up iteration ", 0) == 0) inIteration = true;
        if (!inIteration) continue;
        if (line.rfind("total length for routed nets ", 0) == 0) length = std::stoull(line.substr(29));
        if (line.rfind("total overfill is ", 0) == 0) {
            result.emplace_back(std::stoull(line.substr(18)), length);
            inIteration = false;
        }
    }
    return result;
}

TEST(CongestedDesign, HalvedPicorv32LosesMostOverflowAndReportsEveryIteration) {
    REQUIRE_REAL_DESIGNS();
    const std::string dir = scaledPicorv32(50);
    const TarvoRun run = routeScaled(dir, 30, true);
    ASSERT_EQ(run.status, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    const auto trajectory = loopTrajectory(run);
    ASSERT_EQ(trajectory.size(), 31u);
    const uint64_t initial = trajectory.front().first;
    const uint64_t final = numberAfter(run, "final total normalized overfill is ");
    EXPECT_GT(initial, 1000u);
    EXPECT_LT(final * 10, initial * 6) << "initial " << initial << ", final " << final;
    for (unsigned i = 1; i <= 30; ++i)
        EXPECT_TRUE(fs::exists(fs::path(dir) / ("after_iter_" + std::to_string(i) + ".dat"))) << i;
    EXPECT_FALSE(fs::exists(fs::path(dir) / "after_iter_31.dat"));
    fs::remove_all(dir);
}

TEST(CongestedDesign, WorseLastIterationGivesWayToTheBestRouting) {
    REQUIRE_REAL_DESIGNS();
    const std::string dir = scaledPicorv32(50);
    const auto trajectory = loopTrajectory(routeScaled(dir, 30, false));
    // The first iteration whose routing is worse than the best before it.
    auto best = trajectory.front();
    size_t worse = 0;
    for (size_t k = 1; k < trajectory.size() && worse == 0; ++k) {
        if (trajectory[k] > best) worse = k;
        best = std::min(best, trajectory[k]);
    }
    ASSERT_NE(worse, 0u) << "no iteration of 30 was worse than an earlier one";

    const TarvoRun run = routeScaled(dir, unsigned(worse), false);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.hasLine("Reinstating old solution"));
    const std::string afterLoop = "after all rip-up iterations";
    EXPECT_EQ(numberAfter(run, "total normalized overfill is ", afterLoop), best.first);
    EXPECT_EQ(numberAfter(run, "total length for routed nets ", afterLoop), best.second);
    fs::remove_all(dir);
}

}  // namespace
