// The binary as a user starts it: banner, usage text, command-line errors,
// exit status, the parameter report, the version, the required placement
// and the outputs an early stop would leave unwritten.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_tarvo.h"

namespace {

// The tests start the router binary with runTarvo and compare its exit status and printed lines
// with texts spelled out here. For most of them afterBanner checks and strips the banner, and what
// remains must equal usageLines, with an expected message put in front by concat where there is
// one. The parameter test instead cuts out the lines between two headings and compares them with
// padded columns. Matches are exact, blank lines and trailing spaces included, so a change of the
// program's wording or column widths needs the same change here.
std::vector<std::string> usageLines() {
    // Neighbouring literals without a comma between them join into one expected line, as in the
    // contest heading and the "==>" line; a comma there would make two. Each empty string stands
    // for a blank output line, the last one included.
    return {
        std::string("Usage: ") + TARVO_BINARY + " <filename.aux> [options]",
        "",
        "Available options:",
        "  -h or -help                    Print this message and exit",
        "  -o <filename>                  Save routes in <filename>",
        "  -plSol <filename>              Loads the placement solution file stored in <filename>",
        "                                 (required)",
        "  -maxRipIter <uint>             Maximum rip-up and re-route iterations",
        "  -maxGreedyIter <uint>          Sets <uint> to be the maximum number of greedy iterations",
        "  -minBends                      Minimize bends in 2-d or 2.5-d routing",
        "  -twoD                          Use 2-d grid for routing (default)",
        "  -twoPointFiveD                 Use 2.5-d grid for routing",
        "  -threeD                        Use 3-d grid for routing",
        "  -PinBlockageFactor <double>    Set the local pin blockage factor (default 0.0)",
        "",
        "****************************** Vemo 2012 Contest Mode "
        "************************************",
        "  -Vemo12Options <filename>       Uses the parameter set for Vemo 2012 stored in <filename>",
        "",
        " ==> -maxGreedyIter <unsigned> -minBends -twoD -maxRipIter <unsigned> "
        "-PinBlockageFactor <double>",
        "",
    };
}

// The lines after the three banner lines.
std::vector<std::string> afterBanner(const TarvoRun& run) {
    std::vector<std::string> lines = run.lines();
    EXPECT_GE(lines.size(), 3u);
    // EXPECT_GE records the failure but carries on, so this return keeps the three indexings below
    // in range.
    if (lines.size() < 3) return {};
    EXPECT_EQ(lines[0], "Tarvo 2.0 -- QLM1.0 (64-bit)");
    // rfind from position 0 can match only at the start of the line, so this tests the prefix and
    // leaves the rest, which varies from build to build, uncompared.
    EXPECT_EQ(lines[1].rfind(" Compiled on ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(" Compiled with ", 0), 0u) << lines[2];
    return std::vector<std::string>(lines.begin() + 3, lines.end());
}

// The first list is taken by value, so the caller's list stays as it was.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fills with blanks on the right: pad("1", 16) gives "1" and 15 blanks. Text already at the width
// or beyond comes back uncut; without the size test the unsigned subtraction would wrap to a huge
// count.
std::string pad(const std::string& s, size_t width) {
    return s + std::string(s.size() < width ? width - s.size() : 0, ' ');
}

// A label column of 40 and a value column of 16, so "4294967295" is followed by 6 blanks that
// count in the comparison.
std::string reportLine(const std::string& label, const std::string& value) {
    return pad(label, 40) + pad(value, 16);
}

// The parameter report as printed between its two headings.
std::vector<std::string> parameterReport(const TarvoRun& run) {
    const std::vector<std::string> lines = run.lines();
    auto from = std::find(lines.begin(), lines.end(), "***Printing parameters***");
    auto to = std::find(lines.begin(), lines.end(), "***Parsing the input file***");
    // A missing or misplaced heading gives an empty report, which no expected report equals, so
    // the test fails instead of reading a bad range.
    if (from == lines.end() || to == lines.end() || to < from) return {};
    return std::vector<std::string>(from + 1, to);
}

}  // namespace

TEST(Driver, HelpPrintsTheUsageTextAndSucceeds) {
    // The first entry names its type so that the element type of the list can be deduced. The last
    // case shows that help succeeds even after a design without a placement.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, {"-help"}, {"design.aux", "-twoD", "-h"}}) {
        SCOPED_TRACE(args.back());
        const TarvoRun run = runTarvo(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(afterBanner(run), usageLines());
    }
}

TEST(Driver, NoArgumentIsAnError) {
    const TarvoRun run = runTarvo({});
    // The text is the same as for -h, with no message in front; only the status tells the two
    // apart.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(afterBanner(run), usageLines());
}

TEST(Driver, CommandLineErrorsPrintMessageThenUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // No case gives -plSol, yet the option's own error is expected, so these errors are reported
    // ahead of the missing placement. The value 101 lies just above the accepted range.
    const std::vector<Case> cases = {
        {{"design.aux", "-o"}, "option -o requires an argument"},
        {{"design.aux", "-ReadBufferDie", "die.txt"}, "option -ReadBufferDie requires two arguments"},
        {{"design.aux", "-twoD", "-routeFast"}, "unknown commandline option `-routeFast'"},
        {{"design.aux", "-harshness", "101"},
         "Please specify a percentage between 0 and 100, inclusive."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TarvoRun run = runTarvo(c.args);
        EXPECT_EQ(run.status, 1);
        // The message must be exactly one line, directly after the banner and directly before the
        // usage text.
        EXPECT_EQ(afterBanner(run), concat({c.message}, usageLines()));
    }
}

TEST(Driver, ParameterReport) {
    // Two blanks of indent and 38 columns of label make 40, so the value lines up with those from
    // reportLine.
    const std::string bendCost = "  " + pad("Bend cost:  ", 38) + pad("1", 16);
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> report;
    };
    // The first case pins the defaults; 4294967295 is the largest 32-bit unsigned value. In the
    // second, -threeD also turns layer assignment to false. In the third, two grid options
    // together give 2.5-d.
    const std::vector<Case> cases = {
        {{},
         {"", pad("Tarvo parameters:", 40), reportLine("Routing Grid: ", "2-d"),
          reportLine("Layer assignment: ", "true"), reportLine("Minimize 2-d bends: ", "true"),
          bendCost, reportLine("Maximum RRR iterations: ", "4294967295"),
          reportLine("Maximum greedy iterations: ", "1"), reportLine("Pin Blockage Factor: ", "0"),
          ""}},
        {{"-threeD", "-maxRipIter", "5", "-maxGreedyIter", "0", "-PinBlockageFactor", "0.125"},
         {"", pad("Tarvo parameters:", 40), reportLine("Routing Grid: ", "3-d"),
          reportLine("Layer assignment: ", "false"), reportLine("Minimize 2-d bends: ", "true"),
          bendCost, reportLine("Maximum RRR iterations: ", "5"),
          reportLine("Maximum greedy iterations: ", "0"),
          reportLine("Pin Blockage Factor: ", "0.125"), ""}},
        {{"-twoD", "-twoPointFiveD"},
         {"", pad("Tarvo parameters:", 40), reportLine("Routing Grid: ", "2.5-d"),
          reportLine("Layer assignment: ", "true"), reportLine("Minimize 2-d bends: ", "true"),
          bendCost, reportLine("Maximum RRR iterations: ", "4294967295"),
          reportLine("Maximum greedy iterations: ", "1"), reportLine("Pin Blockage Factor: ", "0"),
          ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        // The benchmark does not exist: only the lines before parsing matter.
        const TarvoRun run = runTarvo(concat({"missing.aux", "-plSol", "missing.pl"}, c.options), "/tmp");
        EXPECT_EQ(parameterReport(run), c.report) << run.out;
    }
}

TEST(Driver, MultipleGridMessagePrecedesTheNotice) {
    // The grid options come in the opposite order to the parameter test's, and 2.5-d still wins.
    const TarvoRun run =
        runTarvo({"missing.aux", "-plSol", "missing.pl", "-twoPointFiveD", "-twoD"}, "/tmp");
    const std::vector<std::string> lines = afterBanner(run);
    // Stops the test here if lines are lacking, since the next two checks index them.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Multiple routing grid options selected - routing in 2.5D.");
    EXPECT_EQ(lines[1], std::string(65, '*'));
}

TEST(Driver, VersionIsTheBannerAlone) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"-version"}, {"design.aux", "-twoD", "--version"}}) {
        SCOPED_TRACE(args.back());
        const TarvoRun run = runTarvo(args, "/tmp");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(afterBanner(run), std::vector<std::string>{}) << run.out;
    }
}

// Without a placement nothing is read: the message and the usage text
// follow the banner.
TEST(Driver, PlacementIsAskedForBeforeTheDesignIsRead) {
    // The design exists, so the failure can't be put down to a missing design file.
    const TarvoRun run = runTarvo({examplePath("tiny/tiny.aux"), "-o", "never.route"}, "/tmp");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(afterBanner(run),
              concat({"please specify a placement solution file with -plSol"}, usageLines()));
}

// A run that stops after initialization refuses, before any work, outputs
// it would leave unwritten, and names them; it writes nothing, not even the
// summary or the pin-capacity report.
TEST(Driver, EarlyStopsNameTheOutputsTheyWouldLeaveUnwritten) {
    // Each case also asks for a summary, which the message does not list but which must not appear
    // in the folder either.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-debugCapMode", "-o", "r.out", "-plot", "picture", "-summary", "s.json"},
         "-debugCapMode ends the run after initialization, so these requested outputs would not be "
         "written: -o, -plot"},
        {{"-WritePinCaps", "pins.txt", "-hotNets", "hot.txt", "-summary", "s.json"},
         "-WritePinCaps ends the run after the pin-capacity report, so these requested outputs "
         "would not be written: -hotNets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A writable array, because mkdtemp replaces the six X's in place. Each case gets its own
        // new folder, so nothing left by one can affect the next.
        char folder[] = "/tmp/tarvo_early_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const TarvoRun run = runTarvo(concat({examplePath("tiny/tiny.aux"), "-plSol",
                                              examplePath("tiny/tiny.pl")},
                                             c.args),
                                      folder);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(afterBanner(run), concat({c.message}, usageLines()));
        // rmdir removes only an empty folder, so its success both shows that nothing was written
        // there and cleans up.
        EXPECT_EQ(rmdir(folder), 0) << "the run left a file in " << folder;
    }
}
