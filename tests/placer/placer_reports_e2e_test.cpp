// The placer reports of whole runs: the summary of the bundled example and
// of a congested variant read back and compared with the final statistics
// and the congestion block on standard output; the hot-net list of the
// congested variant checked against itself and the statistics; early stops,
// missing arguments and files that cannot be written; the options given
// beside the options used.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "input/input_fixture.h"
#include "json_reader.h"
#include "run_tarvo.h"

namespace {

using jsontest::Value;

const std::vector<std::string> tinyFiles = {"tiny.aux", "tiny.nodes", "tiny.nets",   "tiny.wts",
                                            "tiny.pl",  "tiny.scl",   "tiny.shapes", "tiny.route"};

// The example with one track per layer and direction and no blockage: every
// wire edge has one track, so an edge used by n nets overflows by n - 1.
const std::vector<inputtest::Edit> oneTrack = {
    {"tiny.route", "VerticalCapacity : 0 30 0", "VerticalCapacity : 0 10 0"},
    {"tiny.route", "HorizontalCapacity : 0 0 30", "HorizontalCapacity : 0 0 10"},
    {"tiny.route", "NumBlockageNodes : 1\n   blk0 2 2 3", "NumBlockageNodes : 0"},
};

// A folder of its own for each run, holding copies of the example's files. Edits and outputs
// therefore stay away from the bundled example and from other tests, and file names in the
// arguments are relative to this folder.
class TinyRun : public inputtest::TempDir {
public:
    explicit TinyRun(const std::vector<inputtest::Edit>& edits = {}) {
        for (const std::string& name : tinyFiles)
            write(name, inputtest::readText(examplePath("tiny/" + name)));
        // Applied after the copying, since the edits replace text in files that must already be
        // there.
        inputtest::applyEdits(*this, edits);
    }
    // The common arguments come first and the test's own follow, so an option given last here is
    // also last on the command line. The limit of 2 rip-up iterations shows up again in the
    // summary as max_rip_iterations.
    TarvoRun run(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"tiny.aux", "-plSol", "tiny.pl", "-maxRipIter", "2"};
        all.insert(all.end(), args.begin(), args.end());
        return runTarvo(all, path());
    }
    Value summary(const std::string& name) const {
        Value v;
        // Text and Reader are temporaries that live to the end of this statement. The Value owns
        // its strings, so it can be returned after they are gone.
        EXPECT_TRUE(jsontest::Reader(inputtest::readText(file(name))).read(v));
        EXPECT_FALSE(v.duplicateKey);
        return v;
    }
};

// The rest of the first line of standard output that begins with `prefix`.
std::string after(const TarvoRun& run, const std::string& prefix) {
    for (const std::string& line : run.lines())
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    ADD_FAILURE() << "no line begins with `" << prefix << "'";
    return "";
}

// The numbers of a text, in order, skipping everything else.
std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> numbers;
    for (size_t i = 0; i < text.size();) {
        // A number begins at a digit, so a minus sign before it is skipped. From there stod takes
        // fraction and exponent too, and used moves past all of it: "1.2346e+05 (7)" gives 123460
        // and 7, not the pieces of the first number.
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            size_t used = 0;
            numbers.push_back(std::stod(text.substr(i), &used));
            i += used;
        } else {
            ++i;
        }
    }
    return numbers;
}

// Printed reals carry 5 significant digits.
void expectPrinted(double printed, const Value& exact) {
    // A member missing from the summary reads as null with number 0, so without this check a
    // printed 0 would match it.
    ASSERT_EQ(exact.kind, Value::Number);
    // Five digits are off by at most 5 parts in 100000, and the tolerance allows twice that:
    // 123456 prints as 1.2346e+05, which is 4 away with about 12 allowed. Below 1 the tolerance
    // stays at 0.0001.
    EXPECT_NEAR(printed, exact.number, 1e-4 * std::max(1.0, std::abs(exact.number)));
}

// Every figure of the summary that standard output also shows.
void expectSummaryMatchesOutput(const Value& s, const TarvoRun& run) {
    // These references point into s, so the caller has to keep the summary in a variable while
    // they are in use.
    const Value& stats = s.at("statistics");
    expectPrinted(numbersIn(after(run, "final nets routed "))[0], stats.at("nets_routed"));
    expectPrinted(numbersIn(after(run, "final total length for routed nets "))[0], stats.at("length"));
    expectPrinted(numbersIn(after(run, "final total number of vias "))[0], stats.at("vias"));
    expectPrinted(numbersIn(after(run, "final total wirelength "))[0], stats.at("wirelength"));
    expectPrinted(numbersIn(after(run, "total HPWL is "))[0], stats.at("hpwl"));
    expectPrinted(numbersIn(after(run, "final number of edges overfull is "))[0],
                  stats.at("overfull_edges"));
    // This line gives the normalized maximum first and the real one second, while the total line
    // below has a figure in parentheses between the two, as in "0 (0), real is 0". Hence index 2
    // for its real value.
    const std::vector<double> max = numbersIn(after(run, "final max normalized overfill is "));
    expectPrinted(max.at(0), stats.at("max_overflow"));
    expectPrinted(max.at(1), stats.at("max_overflow_real"));
    const std::vector<double> total = numbersIn(after(run, "final total normalized overfill is "));
    expectPrinted(total.at(0), stats.at("total_overflow"));
    expectPrinted(total.at(2), stats.at("total_overflow_real"));

    // The block after the final statistics: its edge count, then ACE at
    // 0.5, 1, 2 and 5 %, then RC, peak and the edges above 100%.
    const Value& c = s.at("congestion");
    expectPrinted(numbersIn(after(run, "congestion over "))[0], c.at("edges"));
    const std::vector<double> ace = numbersIn(after(run, "ACE("));
    // A wrong count means the indexes below would pick the wrong figures. The assertion leaves
    // only this function, and the calling test goes on.
    ASSERT_EQ(ace.size(), 8u);  // share, value, share, value, ...
    expectPrinted(ace[1], c.at("ace_0_5"));
    expectPrinted(ace[3], c.at("ace_1"));
    expectPrinted(ace[5], c.at("ace_2"));
    expectPrinted(ace[7], c.at("ace_5"));
    const std::vector<double> rc = numbersIn(after(run, "RC "));
    // The 100 belongs to the wording of the line and is counted as a number as well, so the edge
    // count sits at index 3.
    ASSERT_EQ(rc.size(), 4u);  // RC, peak, 100, count
    expectPrinted(rc[0], c.at("rc"));
    expectPrinted(rc[1], c.at("peak"));
    expectPrinted(rc[3], c.at("edges_over_100"));

    // Overflow per layer adds up to the total.
    double layered = 0.0, overfull = 0.0;
    for (const Value& layer : s.at("layers").items) {
        layered += layer.at("overflow").number;
        overfull += layer.at("overfull_edges").number;
    }
    EXPECT_EQ(s.at("layers").items.size(), 3u);
    // Compared without a tolerance, unlike the printed figures, since both sides come from the
    // summary and neither was shortened for printing.
    EXPECT_EQ(layered, stats.at("total_overflow").number);
    EXPECT_EQ(overfull, stats.at("overfull_edges").number);
}

TEST(PlacerReports, SummaryOfTheExampleAgreesWithTheFinalReport) {
    // The first run is the example as it is; the second has the reduced capacities, so the
    // overflow figures are compared with congestion present too.
    for (const auto& edits : {std::vector<inputtest::Edit>{}, oneTrack}) {
        SCOPED_TRACE(edits.empty() ? "example" : "one track");
        TinyRun tiny(edits);
        // The space in the file name checks that the argument reaches the program as one word.
        const TarvoRun run = tiny.run({"-summary", "run summary.json"});
        ASSERT_EQ(run.status, 0) << run.out;
        const Value s = tiny.summary("run summary.json");
        ASSERT_EQ(s.kind, Value::Object);
        expectSummaryMatchesOutput(s, run);

        EXPECT_EQ(s.at("design").at("name").text, "tiny");
        EXPECT_EQ(s.at("design").at("nets").number, 12);
        const Value& grid = s.at("grid");
        EXPECT_EQ(grid.at("x_tiles").number, 6);
        EXPECT_EQ(grid.at("y_tiles").number, 5);
        EXPECT_EQ(grid.at("layers").number, 3);
        EXPECT_EQ(grid.at("tile_width").number, 100);
        EXPECT_EQ(s.at("options").at("routing_mode").text, "2d");
        EXPECT_EQ(s.at("options").at("max_rip_iterations").number, 2);
        EXPECT_EQ(s.at("exit").at("status").number, 0);
        EXPECT_EQ(s.at("exit").at("stopped_after").text, "greedy improvement");
        // A missing list would also have no items, so the kind is checked before the emptiness.
        EXPECT_EQ(s.at("exit").at("failed_outputs").kind, Value::Array);
        EXPECT_TRUE(s.at("exit").at("failed_outputs").items.empty());
        // The route file holds the routable nets.
        EXPECT_EQ(s.at("statistics").at("routable_nets").number,
                  numbersIn(after(run, "Routable nets           : "))[0]);
        // The phases may add up to less than the total, for time spent outside them, but not to
        // more. The small allowance covers rounding. Six members means five phases and the total
        // itself.
        double phases = 0.0;
        for (const auto& phase : s.at("cpu_seconds").members) {
            ASSERT_EQ(phase.second.kind, Value::Number) << phase.first;
            EXPECT_GE(phase.second.number, 0.0) << phase.first;
            if (phase.first != "total") phases += phase.second.number;
        }
        EXPECT_EQ(s.at("cpu_seconds").members.size(), 6u);
        EXPECT_LE(phases, s.at("cpu_seconds").at("total").number + 1e-6);
        EXPECT_GT(s.at("peak_memory_mb").number, 0.0);
    }
}

// One line of the hot-net list, with the fields in the order of its header. Edge names are kept as
// plain text and only compared for equality, so their format does not matter here.
struct HotLine {
    std::string net;
    unsigned pins, xlo, ylo, xhi, yhi, length, vias, overflow, overfullEdges;
    std::vector<std::string> edges;
};

// The first line goes to header, and each later line becomes one entry.
std::vector<HotLine> readHotNets(const std::string& text, std::string& header) {
    std::istringstream in(text);
    std::getline(in, header);
    std::vector<HotLine> lines;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        HotLine h;
        fields >> h.net >> h.pins >> h.xlo >> h.ylo >> h.xhi >> h.yhi >> h.length >> h.vias >>
            h.overflow >> h.overfullEdges;
        // Whatever follows the ten fixed fields is an edge name, up to the end of the line.
        for (std::string edge; fields >> edge;) h.edges.push_back(edge);
        // The loop above ends by failing to read another word, so fail() is set on every line by
        // now; bad() is not set by running out of words.
        EXPECT_FALSE(fields.bad()) << line;
        lines.push_back(h);
    }
    return lines;
}

// Pins per net, from the nets file.
std::map<std::string, unsigned> netDegrees(const std::string& netsText) {
    std::map<std::string, unsigned> degrees;
    std::istringstream in(netsText);
    for (std::string word; in >> word;) {
        // Only the words after NetDegree matter, in the order colon, degree, name. Pin lines pass
        // by word by word.
        if (word != "NetDegree") continue;
        std::string colon, name;
        unsigned degree;
        in >> colon >> degree >> name;
        degrees[name] = degree;
    }
    return degrees;
}

TEST(PlacerReports, HotNetsAreTheNetsOnOverfullEdgesMostOverflowFirst) {
    // One track everywhere makes overflow countable from the list alone: a net on an overfull edge
    // must be listed, so the lines naming an edge are all of its users.
    TinyRun tiny(oneTrack);
    const TarvoRun run = tiny.run({"-hotNets", "hot.txt"});
    ASSERT_EQ(run.status, 0) << run.out;
    std::string header;
    const std::vector<HotLine> hot = readHotNets(inputtest::readText(tiny.file("hot.txt")), header);
    EXPECT_EQ(header, "# net pins xlo ylo xhi yhi length vias overflow overfull_edges edges");
    ASSERT_FALSE(hot.empty());

    // An edge's usage is the number of nets listing it; with one track its
    // overflow is one less.
    std::map<std::string, unsigned> users;
    // Counted over the whole list before any net is checked, because a net's overflow depends on
    // nets further down. The first mention of an edge starts its count at 0.
    for (const HotLine& h : hot)
        for (const std::string& edge : h.edges) ++users[edge];
    const std::map<std::string, unsigned> degrees = netDegrees(inputtest::readText(tiny.file("tiny.nets")));
    std::set<std::string> names;
    for (size_t i = 0; i < hot.size(); ++i) {
        const HotLine& h = hot[i];
        SCOPED_TRACE(h.net);
        // insert reports false for a name already in the set, so a net listed twice fails.
        EXPECT_TRUE(names.insert(h.net).second);
        // Stops here on an unknown name, since at() below would throw.
        ASSERT_TRUE(degrees.count(h.net));
        EXPECT_EQ(h.pins, degrees.at(h.net));
        EXPECT_LE(h.xlo, h.xhi);
        EXPECT_LE(h.ylo, h.yhi);
        // The example's grid is 6 by 5 tiles and tile numbers start at 0, so the largest are 5 and
        // 4.
        EXPECT_LT(h.xhi, 6u);
        EXPECT_LT(h.yhi, 5u);
        EXPECT_EQ(h.overfullEdges, h.edges.size());
        unsigned crossed = 0;
        for (const std::string& edge : h.edges) {
            // With one track, an edge needs two nets to be overfull, so an edge named by a single
            // line should not be in the list.
            EXPECT_GE(users[edge], 2u) << edge;
            // Each net is charged the full overflow of every edge it crosses: with three nets on
            // an edge, each of the three gets 2.
            crossed += users[edge] - 1;
        }
        EXPECT_EQ(h.overflow, crossed);
        if (i > 0) {
            // Equal values may follow each other, so the order among ties is left open.
            EXPECT_GE(hot[i - 1].overflow, h.overflow);
        }
    }
    unsigned totalOverflow = 0;
    // Here each edge counts once, whatever the number of its nets: three nets on one edge add 2,
    // not the 6 that summing over the nets would give.
    for (const auto& edge : users) totalOverflow += edge.second - 1;
    EXPECT_EQ(users.size(), numbersIn(after(run, "final number of edges overfull is "))[0]);
    EXPECT_EQ(totalOverflow, numbersIn(after(run, "final total normalized overfill is "))[0]);
}

TEST(PlacerReports, WithoutOverflowTheHotNetListHoldsItsHeaderOnly) {
    TinyRun tiny;
    const TarvoRun run = tiny.run({"-hotNets", "hot.txt"});
    ASSERT_EQ(run.status, 0) << run.out;
    // Asserted first, because the header-only list below is expected only when nothing overflows.
    ASSERT_TRUE(run.hasLine("final total normalized overfill is 0 (0), real is 0")) << run.out;
    EXPECT_EQ(inputtest::readText(tiny.file("hot.txt")),
              "# net pins xlo ylo xhi yhi length vias overflow overfull_edges edges\n");
}

// Both options end the run before any routing but with status 0, and the summary is still written.
// The routing figures are then expected as 0, and the rip-up stop reason as "not run".
TEST(PlacerReports, RunsThatStopAfterInitializationSaySoInTheSummary) {
    const struct {
        std::vector<std::string> args;
        const char* stoppedAfter;
    } cases[] = {
        {{"-debugCapMode"}, "initialization"},
        {{"-WritePinCaps", "pins.txt"}, "pin capacity report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stoppedAfter);
        TinyRun tiny;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-summary", "s.json"});
        const TarvoRun run = tiny.run(args);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_FALSE(run.hasLine("*********"));  // no final report, no metrics block
        const Value s = tiny.summary("s.json");
        EXPECT_EQ(s.at("exit").at("stopped_after").text, c.stoppedAfter);
        EXPECT_EQ(s.at("statistics").at("nets_routed").number, 0);
        EXPECT_EQ(s.at("congestion").at("peak").number, 0);
        EXPECT_EQ(s.at("cpu_seconds").at("initial_routing").number, 0);
        EXPECT_EQ(s.at("exit").at("rip_up_stop").text, "not run");
        EXPECT_EQ(s.at("work").at("subnets_routed").number, 0);
    }
}

TEST(PlacerReports, MissingArgumentsAndUnwritableFiles) {
    TinyRun tiny;
    // The option is the last word on the command line, so nothing is left to serve as its
    // argument.
    for (const std::string option : {"-summary", "-hotNets"}) {
        const TarvoRun run = runTarvo({"tiny.aux", option}, tiny.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.hasLine("option " + option + " requires an argument")) << run.out;
    }
    // A folder that does not exist cannot be written to by any user, whereas permission bits would
    // not stop root. Both messages are expected from one run, so the first failure must not keep
    // the other output from being tried.
    const TarvoRun run = tiny.run({"-summary", "no/such/folder/s.json", "-hotNets", "no/such/hot.txt"});
    EXPECT_EQ(run.status, 1);  // the run completes; the missing outputs set the status
    EXPECT_TRUE(run.hasLine("Could not open `no/such/folder/s.json' for writing.")) << run.out;
    EXPECT_TRUE(run.hasLine("Could not open `no/such/hot.txt' for writing.")) << run.out;
}

// The summary is the run's last output: it records the status the run ends
// with, and the outputs that failed before it.
TEST(PlacerReports, TheSummaryCarriesTheExitStatusOfAFailedRun) {
    // failed holds the expected entries word for word, each a quoted path and the system's error
    // text. The picture is listed with the .xpm ending that the program adds to the name given.
    // The pin capacity case shows that a run that stops early reports failures too, and the last
    // case is a run in which every output succeeds.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> failed;
    } cases[] = {
        {{"-hotNets", "nodir/h.txt"}, {"`nodir/h.txt': No such file or directory"}},
        {{"-o", "nodir/r.out", "-plot", "nodir/picture"},
         {"`nodir/r.out': No such file or directory",
          "`nodir/picture.xpm': No such file or directory"}},
        {{"-WritePinCaps", "nodir/pins.txt"}, {"`nodir/pins.txt': No such file or directory"}},
        {{"-o", "r.out"}, {}},
    };
    for (const auto& c : cases) {
        // Every case has an option and its file name, so args[1] exists and names the case.
        SCOPED_TRACE(c.args[1]);
        TinyRun tiny;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-summary", "s.json"});
        const TarvoRun run = tiny.run(args);
        const int status = c.failed.empty() ? 0 : 1;
        EXPECT_EQ(run.status, status) << run.out;
        const Value s = tiny.summary("s.json");
        EXPECT_EQ(s.at("exit").at("status").number, status);
        std::vector<std::string> failed;
        for (const Value& item : s.at("exit").at("failed_outputs").items) failed.push_back(item.text);
        // Comparing whole vectors checks the order as well: the route file comes before the
        // picture.
        EXPECT_EQ(failed, c.failed);
    }
}

// What reconciliation changes shows beside what was given.
TEST(PlacerReports, TheSummaryShowsTheOptionsGivenBesideThoseUsed) {
    // used lists the values the run worked with, and given those from the command line or the
    // defaults. Only the names listed are checked, so an empty map checks nothing. With -threeD,
    // for example, a history increment given as 10 is used as 6.1 and layer assignment goes from
    // true to false. With -initialRouteOnly, the 2 rip-up iterations that every run here asks for
    // become 0.
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> used, given;
    } cases[] = {
        {{},
         {{"routing_mode", "2d"}, {"layer_assignment", "true"}, {"history_increment", "1.6"},
          {"max_greedy_iterations", "1"}, {"initial_route_only", "false"},
          {"seed_from_clock", "false"}},
         {{"routing_mode", "2d"}, {"layer_assignment", "true"}, {"history_increment", "1.6"},
          {"max_greedy_iterations", "1"}}},
        {{"-histInc", "10", "-threeD"},
         {{"routing_mode", "3d"}, {"layer_assignment", "false"}, {"history_increment", "6.1"}},
         {{"routing_mode", "3d"}, {"layer_assignment", "true"}, {"history_increment", "10"}}},
        // The congestion estimate turns layer assignment off, but assigns
        // layers all the same for the route file.
        {{"-writeCongestionEst", "est.txt", "-o", "r.out", "-twoPointFiveD"},
         {{"routing_mode", "2d"}, {"layer_assignment", "true"}, {"max_greedy_iterations", "0"},
          {"congestion_estimate_mode", "true"}},
         {{"routing_mode", "2.5d"}, {"layer_assignment", "true"}, {"max_greedy_iterations", "1"}}},
        {{"-writeCongestionEst", "est.txt"}, {{"layer_assignment", "false"}}, {}},
        {{"-initialRouteOnly"},
         {{"initial_route_only", "true"}, {"max_rip_iterations", "0"},
          {"max_greedy_iterations", "0"}},
         {{"max_greedy_iterations", "0"}}},
        {{"-random"}, {{"seed_from_clock", "true"}}, {}},
        {{}, {{"search_weight", "1"}, {"greedy_corridor", "0"}}, {}},
        {{"-searchWeight", "1.25", "-greedyCorridor", "8"},
         {{"search_weight", "1.25"}, {"greedy_corridor", "8"}},
         {}},
    };
    // Brings every kind to text so that one table can hold them all. Streams print six significant
    // digits by default, enough for values such as 1.25, and a whole number comes out without a
    // point.
    auto text = [](const Value& v) {
        if (v.kind == Value::Bool) return std::string(v.boolean ? "true" : "false");
        if (v.kind == Value::Number) {
            std::ostringstream out;
            out << v.number;
            return out.str();
        }
        // A missing option gives a text that no case expects, so it cannot pass for "false" or
        // "0".
        return v.kind == Value::String ? v.text : std::string("(missing)");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        TinyRun tiny;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-summary", "s.json"});
        const TarvoRun run = tiny.run(args);
        ASSERT_EQ(run.status, 0) << run.out;
        // Kept in a variable because options refers into it; a reference into a temporary would
        // dangle after the statement.
        const Value summary = tiny.summary("s.json");
        const Value& options = summary.at("options");
        for (const auto& used : c.used) EXPECT_EQ(text(options.at(used.first)), used.second) << used.first;
        // The summary stores the given value under the same name with "_given" added, so
        // history_increment is paired with history_increment_given.
        for (const auto& given : c.given)
            EXPECT_EQ(text(options.at(given.first + "_given")), given.second) << given.first;
    }
}

}  // namespace
