// Replays, through the normal binary, every input that once made a fuzz
// target fail (tests/fixtures/fuzz/<target>/): each is put where its target
// put it, in a copy of the bundled example, and the run must end normally,
// with status 0 or a refusal with status 1, and nothing on standard error
// (no assertion, no sanitizer report).

#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tiny_copy.h"

namespace {

const std::string fixtureRoot = fixturePath("fuzz");

const std::vector<std::string> fewRipUps = {"-maxRipIter", "2"};

// The design files of the benchmark target's inputs, in their order.
const char* const benchmarkFiles[] = {"tiny.nodes", "tiny.nets",   "tiny.pl",
                                      "tiny.scl",   "tiny.shapes", "tiny.route"};

void splitBenchmark(const TinyCopy& tiny, const std::string& input) {
    size_t at = 0;
    for (const char* name : benchmarkFiles) {
        const size_t end = at <= input.size() ? input.find("@@\n", at) : std::string::npos;
        tiny.write(name, at <= input.size() ? input.substr(at, end - at) : "");
        at = end == std::string::npos ? input.size() + 1 : end + 3;
    }
    tiny.write("solution.pl", inputtest::readText(tiny.file("tiny.pl")));
}

// The options of a first line "#! option ..." (the benchmark and state
// targets' grid modes), which `input` loses.
std::vector<std::string> takeOptionLine(std::string& input) {
    std::vector<std::string> options;
    if (input.compare(0, 3, "#! ") != 0) return options;
    const size_t end = input.find('\n');
    std::istringstream line(input.substr(3, end == std::string::npos ? end : end - 3));
    for (std::string option; line >> option;) options.push_back(option);
    input = end == std::string::npos ? "" : input.substr(end + 1);
    return options;
}

// Puts `input` where the target `target` reads it; returns the run's options.
std::vector<std::string> placeInput(const TinyCopy& tiny, const std::string& target,
                                    std::string input) {
    const struct {
        const char* target;
        const char* file;
    } designFiles[] = {{"aux", "tiny.aux"},     {"nodes", "tiny.nodes"}, {"shapes", "tiny.shapes"},
                       {"nets", "tiny.nets"},   {"rows", "tiny.scl"},    {"route", "tiny.route"}};
    for (const auto& f : designFiles)
        if (target == f.target) {
            tiny.write(f.file, input);
            return fewRipUps;
        }
    if (target == "placement") {
        tiny.write("tiny.pl", input);
        tiny.write("solution.pl", input);
        return fewRipUps;
    }
    const std::vector<std::string> options = fewRipUps + takeOptionLine(input);
    tiny.write("input", input);
    if (target == "benchmark") {
        splitBenchmark(tiny, input);
        return options;
    }
    if (target == "options") return {"-Vemo12Options", "input"};
    if (target == "subnet_state") return options + std::vector<std::string>{"-ReadSubNetState", "input"};
    if (target == "history_costs")
        return options + std::vector<std::string>{"-ReadHistoryCostsChange", "input"};
    if (target == "placement_update") {
        EXPECT_EQ(tiny.run({"-maxRipIter", "0", "-WriteSubNetState", "tiny.state"}).status, 0);
        return options + std::vector<std::string>{"-ReadSubNetState", "tiny.state", "-UpdatePl", "input"};
    }
    ADD_FAILURE() << "no fuzz target is named " << target;
    return {};
}

TEST(FuzzRegressions, EveryKeptInputEndsNormally) {
    const std::vector<std::string> targets = inputtest::filesIn(fixtureRoot);
    if (targets.empty()) GTEST_SKIP() << "no inputs kept under " << fixtureRoot;
    for (const std::string& target : targets) {
        for (const std::string& name : inputtest::filesIn(fixtureRoot + "/" + target)) {
            SCOPED_TRACE(target + "/" + name);
            TinyCopy tiny;
            const std::string input = inputtest::readText(fixtureRoot + "/" + target + "/" + name);
            const TarvoRun run = tiny.run(placeInput(tiny, target, input));
            EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.out;
            EXPECT_EQ(run.err, "");
        }
    }
}

}  // namespace
