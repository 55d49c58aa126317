// The fixed sequence of phases on a small real design: which driver messages
// appear, in which order, for each branch, and the CPU-time table.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run_tarvo.h"
#include "input/input_fixture.h"

namespace {

// Runs the router once for each row of a table and compares the lines it prints with what the row
// expects. Each row's options go through runDesign; inOrder and hasLineStarting then judge the
// output, and two regular expressions check the closing CPU-time table where the row expects one.
// The rows share one temporary folder and must run in table order, because the third writes the
// history and subnet files that the last two read back.
const std::string design = std::string(TARVO_BENCHMARKS) + "/serv/serv";

// Runs the design; -initialRouteOnly keeps the runs short.
TarvoRun runDesign(const std::vector<std::string>& options, const std::string& dir) {
    // The options of the case follow these common arguments, so every case starts from the same
    // design and placement.
    std::vector<std::string> args = {design + ".aux", "-plSol", design + ".solution.pl",
                                     "-initialRouteOnly"};
    args.insert(args.end(), options.begin(), options.end());
    return runTarvo(args, dir);
}

// True when `wanted` occurs in `lines` in this order (other lines between).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    // Counts the entries matched so far. Taking the earliest match is enough to decide the
    // question: for wanted {A, B} and lines A, X, B it goes 1, 1, 2. One line satisfies at most
    // one entry, so two "" entries need two separate blank lines.
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < wanted.size() && line == wanted[next]) ++next;
    // An empty `wanted` is met by any output.
    return next == wanted.size();
}

// Searching backwards from position 0 can match only at the start of the line, so text further
// along does not count.
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(RunSequence, BranchesOfTheDriver) {
    REQUIRE_REAL_DESIGNS();
    const inputtest::TempDir temp;
    // With an empty path the files named below would land in the root folder, so the test stops
    // here.
    ASSERT_FALSE(temp.path().empty());
    const std::string& dir = temp.path();
    const std::string history = dir + "/history.txt", subnets = dir + "/subnets.txt";

    // `inOrder` holds whole lines, trailing spaces included, while `absent` holds prefixes.
    // `timingTable` tells whether the run gets far enough to print CPU times.
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::string> inOrder;
        std::vector<std::string> absent;  // line prefixes that must not appear
        bool timingTable;
    };
    const std::vector<Case> cases = {
        {"capacity debugging stops after initialization",
         {"-debugCapMode"},
         {"***Printing parameters***", "***Parsing the input file***",
          "***Initializing the router***", "***Tarvo Initialized***"},
         {"***Initial routing***", "** RRR step***"},
         false},
        {"pin-capacity report stops after initialization",
         {"-WritePinCaps", dir + "/pincaps.txt"},
         {"***Tarvo Initialized***", "Writing `" + dir + "/pincaps.txt' ...",
          "Done writing to `" + dir + "/pincaps.txt' "},
         {"***Initial routing***", "** RRR step***"},
         false},
        {"a fresh run writes its state files in order",
         {"-WriteHistoryCostsChange", history, "-WriteSubNetState", subnets},
         {"***Tarvo Initialized***", "***Initial routing***", "** RRR step***", "",
          "after all rip-up iterations", "", "greedy improvement phase", "",
          "after greedy improvement phase", "", "writing history costs change file...", "",
          "writing subnet state file...", "*********", "---------------------------------------",
          "*********"},
         {"***Importing initial state***"},
         true},
        {"history costs alone still route from scratch",
         {"-ReadHistoryCostsChange", history},
         {"***Importing initial state***", "", "reading history costs state file...",
          "***Initial routing***", "** RRR step***"},
         {"***Imported initial state***", "reading subnet state file..."},
         true},
        {"subnet state and placement update replace the initial routing",
         {"-ReadSubNetState", subnets, "-UpdatePl", design + ".solution.pl"},
         {"***Importing initial state***", "", "reading subnet state file...", "",
          "reading updated placement file...", "***Imported initial state***", "** RRR step***"},
         {"***Initial routing***", "reading history costs state file..."},
         true},
    };

    // Labels are padded to 20 characters, as in "Layer Assignment:   0.01m  12.50%". The whole
    // line has to match, so a change in padding or decimals fails.
    const std::regex phaseLine(
        "(Initialization:     |Initial Routing:    |Rip-up and Reroute: |Layer Assignment:   "
        "|Greedy Improvement: |Total Accounted:    )[0-9]+\\.[0-9]{2}m  [0-9]+\\.[0-9]{2}%");
    const std::regex totalLine("Total CPU time:     [0-9]+\\.[0-9]{2}m");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TarvoRun run = runDesign(c.options, dir);
        // A failed run ends the whole test and not just this case, since later rows may need the
        // files it writes.
        ASSERT_EQ(run.status, 0) << run.out;
        const std::vector<std::string> lines = run.lines();
        EXPECT_TRUE(inOrder(lines, c.inOrder)) << run.out;
        for (const std::string& prefix : c.absent) EXPECT_FALSE(hasLineStarting(lines, prefix));
        // Comparing the two booleans catches a missing table as well as an unexpected one.
        EXPECT_TRUE(hasLineStarting(lines, "RRR CPU time: ") == c.timingTable);
        if (!c.timingTable) {
            // Nothing follows initialization but the pin-capacity report.
            EXPECT_TRUE(lines.back() == "***Tarvo Initialized***" ||
                        lines.back().rfind("Total HPWL = ", 0) == 0)
                << lines.back();
            continue;
        }
        // The table closes the output: five phases, a rule, two totals, stars.
        ASSERT_GE(lines.size(), 9u);
        // The size check above keeps this unsigned subtraction from wrapping. With 40 lines,
        // `first` is 31: phases on 31 to 35, the rule on 36, totals on 37 and 38, stars on 39.
        const size_t first = lines.size() - 9;
        for (size_t i = first; i < first + 5; ++i)
            EXPECT_TRUE(std::regex_match(lines[i], phaseLine)) << lines[i];
        EXPECT_EQ(lines[first + 5], "---------------------------------------");
        // The accounted total carries a percentage like the phases, while the CPU total after it
        // has none.
        EXPECT_TRUE(std::regex_match(lines[first + 6], phaseLine)) << lines[first + 6];
        EXPECT_TRUE(std::regex_match(lines[first + 7], totalLine)) << lines[first + 7];
        EXPECT_EQ(lines[first + 8], "*********");
    }
    std::filesystem::remove_all(dir);
}
