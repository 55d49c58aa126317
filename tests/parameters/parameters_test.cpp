// Command-line parsing, reconciliation, the contest options file and seeding.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/TarvoParams.h"

namespace {

// argv for `Tarvo design.aux -plSol design.pl <args...>`; the words outlive
// the pointers.
class CommandLine {
public:
    // Builds the whole argv in two steps: the four fixed words and `args` are copied first, then a
    // pointer is taken to each word. With {"-random", "42"} there are six words and seven
    // pointers.
    explicit CommandLine(const std::vector<std::string>& args)
        : words{"Tarvo", "design.aux", "-plSol", "design.pl"} {
        words.insert(words.end(), args.begin(), args.end());
        // Pointers are taken only after the last insertion: growing `words` can move the strings,
        // and a short string keeps its characters inside itself, so earlier addresses would
        // dangle.
        for (std::string& w : words) pointers.push_back(&w[0]);
        // As in the argv of main, argv[argc] is null; argc() counts the words and leaves this
        // entry out.
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char** argv() { return pointers.data(); }

private:
    std::vector<std::string> words;
    // These point into `words`, which must not change once they are filled. A copied CommandLine
    // would still point at the words of the original.
    std::vector<char*> pointers;
};

// For command lines that are accepted: a rejected one ends the process, so those go through a
// death test. The words are gone once this returns, so the result is usable only if it holds no
// pointer into them.
TarvoParams parse(const std::vector<std::string>& args) {
    CommandLine line(args);
    return TarvoParams(line.argc(), line.argv());
}

// Parses inside a death-test child with standard output sent to standard
// error, so that EXPECT_EXIT can match the printed message.
void parseWithStdoutOnStderr(const std::vector<std::string>& args) {
    // EXPECT_EXIT matches standard error alone. The redirection stays in the child process, so the
    // parent's output is unaffected.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    parse(args);
    // A status no case expects, so a command line accepted by mistake fails the test instead of
    // passing for help (0) or a rejection (1).
    std::exit(99);  // not reached when the command line is rejected
}

// Exactly one of the three flags must be set. None or several give "inconsistent", a text no case
// expects, so the comparison in the test fails and shows it.
std::string gridOf(const TarvoParams& p) {
    if (p.twoD + p.twoPointFiveD + p.threeD != 1) return "inconsistent";
    return p.twoD ? "2-d" : p.twoPointFiveD ? "2.5-d" : "3-d";
}

// Creates a new file under /tmp and returns its path; the caller removes it.
std::string writeTempFile(const std::string& content) {
    // An array rather than a pointer to the literal, because mkstemp writes the chosen name over
    // the six X's.
    char name[] = "/tmp/tarvo_params_XXXXXX";
    const int fd = mkstemp(name);
    // EXPECT, not ASSERT: a fatal assertion returns without a value and so compiles only in a void
    // function.
    EXPECT_GE(fd, 0);
    close(fd);
    // The stream is a temporary destroyed at the end of this statement, so the content is flushed
    // and the file closed before the path is returned.
    std::ofstream(name) << content;
    return name;
}

const char* const multipleGrids = "Multiple routing grid options selected - routing in 2.5D.";

}  // namespace

TEST(Parameters, GridReconciliation) {
    struct Case {
        std::vector<std::string> args;
        std::string grid;
        bool layerAssign;
        uint32_t maxGreedyIter;
        // Whether the multiple-grids message must appear; false means it must be absent.
        bool multipleMessage;
    };
    // Three dimensions win over 2.5, and 2.5 over two, in whatever order the options stand. The
    // message comes only when 2.5-d and 2-d meet without -threeD. A congestion estimate forces
    // 2-d, turns layer assignment off and sets the greedy iterations to 0, even when 7 were asked
    // for; the pin-capacity report changes the grid alone.
    const std::vector<Case> cases = {
        {{}, "2-d", true, 1, false},
        {{"-twoPointFiveD"}, "2.5-d", true, 1, false},
        {{"-twoD", "-twoPointFiveD"}, "2.5-d", true, 1, true},
        {{"-threeD", "-twoD"}, "3-d", false, 1, false},
        {{"-twoPointFiveD", "-twoD", "-threeD"}, "3-d", false, 1, false},
        {{"-writeCongestionEst", "est.txt", "-threeD"}, "2-d", false, 0, false},
        {{"-writeCongestionEst", "est.txt", "-twoPointFiveD", "-maxGreedyIter", "7"},
         "2-d", false, 0, false},
        {{"-WritePinCaps", "caps.txt", "-twoPointFiveD"}, "2-d", true, 1, false},
        // -threeD has already cleared layer assignment when the report mode
        // takes the grid back to two dimensions.
        {{"-WritePinCaps", "caps.txt", "-threeD"}, "2-d", false, 1, false},
        {{"-noLayerAssign"}, "2-d", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Capture surrounds the parse only, and is ended before the checks so that their own
        // output is not swallowed.
        testing::internal::CaptureStdout();
        const TarvoParams p = parse(c.args);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(gridOf(p), c.grid);
        EXPECT_EQ(p.layerAssign, c.layerAssign);
        EXPECT_EQ(p.maxGreedyIter, c.maxGreedyIter);
        EXPECT_EQ(out.find(multipleGrids) != std::string::npos, c.multipleMessage) << out;
    }
}

TEST(Parameters, OptionValues) {
    // Read before any case is parsed, so it is a lower bound for each seed taken from the clock.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // `now` is captured by value. The upper bound leaves 60 seconds for the cases that run before
    // the clock is read again.
    auto seededFromClock = [now](const TarvoParams& p) {
        EXPECT_TRUE(p.random);
        EXPECT_TRUE(p.seedFromClock);
        EXPECT_GE(p.seed, now);
        EXPECT_LE(p.seed, now + 60);
    };
    struct Case {
        std::vector<std::string> args;
        // Called without a test for emptiness, so each case must supply one; an empty
        // std::function would throw.
        std::function<void(const TarvoParams&)> check;
    };
    const std::vector<Case> cases = {
        {{}, [](const TarvoParams& p) {
             EXPECT_EQ(p.seed, 1206737854);
             // The float suffix matters: 1.6 has no exact binary form, so the float value differs
             // from the double 1.6 and an exact comparison with that would fail.
             EXPECT_EQ(p.historyIncrement, 1.6f);
             EXPECT_EQ(p.timeOut, 84600.0);
             // The largest 32-bit unsigned value.
             EXPECT_EQ(p.maxRipIter, 4294967295u);
             EXPECT_TRUE(p.outputFile.empty());
             EXPECT_FALSE(p.cpuClock);
             EXPECT_TRUE(p.stopWhenStalled);
             EXPECT_FALSE(p.minVias);
             EXPECT_EQ(p.greedyCorridor, 0u);
             EXPECT_EQ(p.searchWeight, 1.0);
         }},
        {{"-greedyCorridor", "8"}, [](const TarvoParams& p) { EXPECT_EQ(p.greedyCorridor, 8u); }},
        {{"-searchWeight", "1.25"}, [](const TarvoParams& p) { EXPECT_EQ(p.searchWeight, 1.25); }},
        {{"-minVias"}, [](const TarvoParams& p) {
             EXPECT_TRUE(p.minVias);
             // Asking for fewer vias leaves the default layer assignment on.
             EXPECT_TRUE(p.layerAssign);
         }},
        // Any explicit iteration, progress or time limit rules alone.
        {{"-maxRipIter", "5000"}, [](const TarvoParams& p) { EXPECT_FALSE(p.stopWhenStalled); }},
        {{"-maxNonImprove", "20"}, [](const TarvoParams& p) { EXPECT_FALSE(p.stopWhenStalled); }},
        {{"-timeOut", "600"}, [](const TarvoParams& p) { EXPECT_FALSE(p.stopWhenStalled); }},
        {{"-maxGreedyIter", "3", "-stuckIter", "8"},
         [](const TarvoParams& p) { EXPECT_TRUE(p.stopWhenStalled); }},
        {{"-cpuClock"}, [](const TarvoParams& p) { EXPECT_TRUE(p.cpuClock); }},
        // A value is taken whatever it begins with.
        {{"-o", "-threeD"}, [](const TarvoParams& p) {
             EXPECT_EQ(p.outputFile, "-threeD");
             EXPECT_FALSE(p.threeD);
         }},
        {{"-random"}, seededFromClock},
        {{"-random", "42"}, [](const TarvoParams& p) {
             EXPECT_EQ(p.seed, 42);
             // A number after -random is used as the seed, and the clock is left out.
             EXPECT_FALSE(p.seedFromClock);
         }},
        {{"-random", "-threeD"}, [&](const TarvoParams& p) {
             // The value of -random is optional: a following option is not consumed as the seed
             // but still takes effect, unlike the word after -o above.
             seededFromClock(p);
             EXPECT_TRUE(p.threeD);
         }},
        {{"-histInc", "9"}, [](const TarvoParams& p) { EXPECT_EQ(p.historyIncrement, 6.1f); }},
        {{"-histInc", "9", "-noAdjust"},
         [](const TarvoParams& p) { EXPECT_EQ(p.historyIncrement, 9.0f); }},
        {{"-histInc", "0.01"}, [](const TarvoParams& p) { EXPECT_EQ(p.historyIncrement, 0.1f); }},
        {{"-noAdjust", "-histInc", "0.01"},
         [](const TarvoParams& p) { EXPECT_EQ(p.historyIncrement, 0.01f); }},
        {{"-harshness", "100"}, [](const TarvoParams& p) { EXPECT_EQ(p.harshness, 100u); }},
        // Real values are taken over their whole range, 0 to 1000000.
        {{"-viaFactor", "0", "-epsilon", "1e6", "-PinBlockageFactor", "1000000", "-rCap", "0.5"},
         [](const TarvoParams& p) {
             // Both ends of the range are accepted. The values here are exact in binary, so
             // EXPECT_EQ needs no tolerance.
             EXPECT_EQ(p.viaFactor, 0.0);
             EXPECT_EQ(p.epsilon, 1e6);
             EXPECT_EQ(p.pinBlockageFactor, 1e6);
             EXPECT_EQ(p.ratioCap, 0.5);
         }},
        // Integers are not validated: negative wraps, junk gives 0, digits lead.
        {{"-maxRipIter", "-1"}, [](const TarvoParams& p) { EXPECT_EQ(p.maxRipIter, 4294967295u); }},
        {{"-maxRipIter", "abc"}, [](const TarvoParams& p) { EXPECT_EQ(p.maxRipIter, 0u); }},
        {{"-maxRipIter", "12x"}, [](const TarvoParams& p) { EXPECT_EQ(p.maxRipIter, 12u); }},
        {{"-timeOut", "90.9"}, [](const TarvoParams& p) { EXPECT_EQ(p.timeOut, 90.0); }},
        {{"-viaFactor", "2.5", "-rCap", "4.5"}, [](const TarvoParams& p) {
             // The fraction survives here, whereas -timeOut above is read as a whole number and
             // turns 90.9 into 90.
             EXPECT_EQ(p.viaFactor, 2.5);
             EXPECT_EQ(p.ratioCap, 4.5);
         }},
        {{"-initialRouteOnly"}, [](const TarvoParams& p) {
             EXPECT_TRUE(p.initialRouteOnly);
             // Both iteration counts drop to 0, from defaults of 4294967295 and 1.
             EXPECT_EQ(p.maxRipIter, 0u);
             EXPECT_EQ(p.maxGreedyIter, 0u);
         }},
        // Reconciliation keeps what was given beside what is used.
        {{"-histInc", "10", "-threeD", "-maxGreedyIter", "3"}, [](const TarvoParams& p) {
             // The increment is held between 0.1 and 6.1: 10 and 9 come down to 6.1, and 0.01 goes
             // up to 0.1. -noAdjust switches this off whether it stands before or after -histInc.
             EXPECT_EQ(p.historyIncrement, 6.1f);
             EXPECT_EQ(p.given.historyIncrement, 10.0f);
             EXPECT_FALSE(p.layerAssign);
             // `given` keeps the state from before reconciliation: nobody turned layer assignment
             // off here, -threeD did so as a consequence.
             EXPECT_TRUE(p.given.layerAssign);
             EXPECT_TRUE(p.given.threeD);
         }},
        {{"-writeCongestionEst", "est.txt", "-twoPointFiveD", "-maxGreedyIter", "3"},
         [](const TarvoParams& p) {
             EXPECT_EQ(p.maxGreedyIter, 0u);
             EXPECT_EQ(p.given.maxGreedyIter, 3u);
             EXPECT_TRUE(p.twoD);
             EXPECT_TRUE(p.given.twoPointFiveD);
         }},
        // An early stop may still write the summary.
        {{"-debugCapMode", "-summary", "s.json"},
         [](const TarvoParams& p) { EXPECT_EQ(p.summaryFile, "s.json"); }},
        {{"-ReadBufferDie", "die.txt", "typeA", "-SetBufferDieCapacity", "-3"},
         [](const TarvoParams& p) {
             EXPECT_TRUE(p.readBufferDie);
             EXPECT_EQ(p.bufferDieFile, "die.txt");
             EXPECT_EQ(p.bufferDieType, "typeA");
             // This value is signed and stays negative, while -1 for the unsigned -maxRipIter
             // wraps to 4294967295.
             EXPECT_EQ(p.bufferDieCapacity, -3);
         }},
        {{"-ElevateBuffers"}, [](const TarvoParams& p) { EXPECT_TRUE(p.elevateBuffers); }},
        {{"-elevateBuffers"}, [](const TarvoParams& p) { EXPECT_TRUE(p.elevateBuffers); }},
        {{"-UpdatePl", "new.pl", "-WritePl", "out.pl", "-plSol", "sol.pl"},
         [](const TarvoParams& p) {
             EXPECT_TRUE(p.readNewPL);
             EXPECT_EQ(p.readNewPLFile, "new.pl");
             EXPECT_TRUE(p.writeNewPL);
             EXPECT_EQ(p.writeNewPLFile, "out.pl");
             // parse() has already passed `-plSol design.pl`, so this also shows that the later of
             // two placements is used.
             EXPECT_EQ(p.PLSolFile, "sol.pl");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // The parameters are a temporary that lives until the check returns, so a check must not
        // keep a reference to them.
        c.check(parse(c.args));
    }
}

TEST(Parameters, RandomSeedsTheGenerator) {
    parse({"-random", "42"});
    // drand48 uses one generator for the whole process. This first draw must follow the parse
    // directly, since any draw in between would shift the sequence.
    const double drawn = drand48();
    // Seeding again restarts the sequence, so the next draw equals the first one exactly if the
    // parse seeded with 42 and drew nothing itself.
    srand48(42);
    EXPECT_EQ(drawn, drand48());
}

TEST(Parameters, RejectedCommandLines) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // regular expression
    };
    // The unwritten outputs are listed in a fixed order, not that of the command line: -plot is
    // given before -writeCongestionEst but named after it. -help acts as soon as it is met, so the
    // unknown option behind it is never reported and the status is 0.
    const std::vector<Case> cases = {
        {{"-o"}, 1, "option -o requires an argument"},
        {{"-greedyCorridor"}, 1, "option -greedyCorridor requires an argument"},
        {{"-searchWeight", "0.9"}, 1, "option -searchWeight needs a number from 1 to 1000000"},
        {{"-searchWeight", "nan"}, 1, "option -searchWeight needs a number from 1 to 1000000"},
        {{"-searchWeight", "x"}, 1, "option -searchWeight needs a number from 1 to 1000000"},
        {{"-twoD", "-Vemo12Options"}, 1, "option -Vemo12Options requires an additional argument"},
        {{"-ReadBufferDie", "die.txt"}, 1, "option -ReadBufferDie requires two arguments"},
        {{"-UpdatePl"}, 1, "option -UpdatePL requires an additional argument"},
        {{"-bogus"}, 1, "unknown commandline option `-bogus'"},
        {{"-TwoD"}, 1, "unknown commandline option `-TwoD'"},
        {{"-harshness", "101"}, 1, "Please specify a percentage between 0 and 100, inclusive"},
        {{"-harshness", "-1"}, 1, "Please specify a percentage between 0 and 100, inclusive"},
        // A run that stops after initialization would leave these unwritten.
        {{"-debugCapMode", "-o", "r.out", "-twoD", "-hotNets", "hot.txt"}, 1,
         "-debugCapMode ends the run after initialization, so these requested outputs would not "
         "be written: -o, -hotNets"},
        {{"-debugCapMode", "-WritePinCaps", "pins.txt", "-writeCongestion"}, 1,
         "-debugCapMode ends the run after initialization, so these requested outputs would not "
         "be written: -WritePinCaps, -writeCongestion"},
        {{"-WritePinCaps", "pins.txt", "-plot", "picture", "-WriteSubNetState", "s.txt",
          "-WriteHistoryCostsChange", "h.txt", "-WritePl", "out.pl", "-writeCongestionEst", "e.txt"},
         1,
         "-WritePinCaps ends the run after the pin-capacity report, so these requested outputs "
         "would not be written: -writeCongestionEst, -WriteHistoryCostsChange, -WriteSubNetState, "
         "-plot, -WritePl"},
        {{"-twoD", "-h"}, 0, "^Usage: Tarvo <filename.aux>"},
        {{"-help", "-bogus"}, 0, "^Usage: Tarvo <filename.aux>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // The pattern may match anywhere in the output unless it starts with ^. The group (.|\n)*
        // spans lines, so the list of options must follow the message.
        EXPECT_EXIT(parseWithStdoutOnStderr(c.args), ::testing::ExitedWithCode(c.status),
                    c.message + "(.|\n)*Available options:");
    }
}

// Parses `words` as the whole argv inside a death-test child.
[[noreturn]] void parseWords(std::vector<std::string> words) {
    // Unlike parseWithStdoutOnStderr, nothing is added to the words, so a case can leave out the
    // design or the placement.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    TarvoParams(static_cast<int>(words.size()), argv.data());
    // Reached only if the words are accepted; it keeps the [[noreturn]] promise and gives a status
    // that no test expects.
    std::exit(99);
}

TEST(Parameters, FirstArgumentHelpOrMissing) {
    // A missing design is an error with status 1; asking for help in its place prints the same
    // usage line with status 0.
    EXPECT_EXIT(parseWords({"Tarvo"}), ::testing::ExitedWithCode(1), "Usage: Tarvo <filename.aux>");
    EXPECT_EXIT(parseWords({"Tarvo", "-h"}), ::testing::ExitedWithCode(0),
                "Usage: Tarvo <filename.aux>");
    EXPECT_EXIT(parseWords({"Tarvo", "-help"}), ::testing::ExitedWithCode(0), "Available options:");
}

// The placement is required, and asked for before any option is acted on;
// the version ends the run quietly wherever it stands (the banner before
// the command line names it).
TEST(Parameters, PlacementRequiredAndVersionAnywhere) {
    EXPECT_EXIT(parseWords({"Tarvo", "design.aux", "-o", "r.out"}), ::testing::ExitedWithCode(1),
                "^please specify a placement solution file with -plSol\n(.|\n)*Available options:");
    // An option -plSol without its value gets its own message, not the one for a missing
    // placement.
    EXPECT_EXIT(parseWords({"Tarvo", "design.aux", "-plSol"}), ::testing::ExitedWithCode(1),
                "^option -plSol requires an argument");
    // The first list names its type so that the element type can be deduced; the others can then
    // be plain braces. The last one has no placement and an unknown option after --version, and
    // neither is reported.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"Tarvo", "--version"}, {"Tarvo", "-version"},
          {"Tarvo", "design.aux", "-twoD", "--version", "-bogus"}}) {
        SCOPED_TRACE(::testing::PrintToString(words));
        // Matches only empty output, so a usage text or an error would fail the test.
        EXPECT_EXIT(parseWords(words), ::testing::ExitedWithCode(0), "^$");
    }
}

TEST(Parameters, OptionsFileOverridesCommandLine) {
    const std::string file = writeTempFile("-maxRipIter 5\n-twoD\n");
    // The file wins over the values before it: 5 replaces 50. Its -twoD also beats -threeD, which
    // it would not do on the command line.
    const TarvoParams p = parse({"-maxRipIter", "50", "-threeD", "-Vemo12Options", file});
    EXPECT_EQ(p.maxRipIter, 5u);
    EXPECT_EQ(gridOf(p), "2-d");
    // Going back to two dimensions through the file does not bring layer assignment back.
    EXPECT_FALSE(p.layerAssign);
    EXPECT_TRUE(p.useVemoParams);
    // The file's iteration limit, like one on the command line, replaces
    // the default stop.
    EXPECT_FALSE(parse({"-Vemo12Options", file}).stopWhenStalled);
    // The checks above are EXPECTs, so a failed one does not skip this removal.
    std::remove(file.c_str());
}

TEST(Parameters, OptionsFileSkipsTextBetweenOptions) {
    // Words that are no options are passed over, even after a value. A tab or a space separates an
    // option from its value, and the last value may end at the end of the file without a newline.
    const std::string file = writeTempFile(
        "contest settings\n  -maxGreedyIter\t3 stray words\n\n-minBends -PinBlockageFactor 0.25");
    const TarvoParams p = parse({"-maxGreedyIter", "9", "-Vemo12Options", file});
    EXPECT_EQ(p.maxGreedyIter, 3u);
    // A greedy iteration limit is not one of the limits that replace the default stop, from a file
    // or from the command line.
    EXPECT_TRUE(p.stopWhenStalled);
    EXPECT_TRUE(p.minBends);
    EXPECT_EQ(p.pinBlockageFactor, 0.25);
    std::remove(file.c_str());
}

TEST(Parameters, RejectedOptionsFiles) {
    struct Case {
        std::string content;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"-maxRipIter 5\n-threeD\n", "-threeD in `.*', line 2 is not recognized"},
        {"-maxRipIter -1\n", "-maxRipIter in `.*', line 1 takes a whole number from 0 to 4294967295"},
        {"-maxGreedyIter 4294967296\n",
         "-maxGreedyIter in `.*', line 1 takes a whole number from 0 to 4294967295"},
        {"-maxGreedyIter 99999999999999999999999\n",
         "-maxGreedyIter in `.*', line 1 takes a whole number from 0 to 4294967295"},
        {"-minBends\n\n-maxRipIter\n", "Missing value for -maxRipIter in `.*', line 3"},
        {"-PinBlockageFactor high\n", "Missing value for -PinBlockageFactor in `.*', line 1"},
        {"-minBends\n-PinBlockageFactor -0.25\n",
         "-PinBlockageFactor in `.*', line 2 takes a number from 0 to 1000000"},
        {"-PinBlockageFactor inf",
         "-PinBlockageFactor in `.*', line 1 takes a number from 0 to 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string file = writeTempFile(c.content);
        EXPECT_EXIT(parseWithStdoutOnStderr({"-Vemo12Options", file}),
                    ::testing::ExitedWithCode(1), c.message + "(.|\n)*Available options:");
        // The child has ended by now, and its exit removes nothing, so the parent deletes the
        // file.
        std::remove(file.c_str());
    }
    // An unreadable file ends the run with status 1 as well; the list of options is not asked for
    // here.
    EXPECT_EXIT(parseWithStdoutOnStderr({"-Vemo12Options", "/nonexistent/vemo.txt"}),
                ::testing::ExitedWithCode(1),
                "Cannot open `/nonexistent/vemo.txt' for reading\\.");
}
