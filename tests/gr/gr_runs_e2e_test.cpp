// Whole runs of .gr designs: the route file, named by the design's net names
// and ids, passes the route checker in every grid mode; the reports are
// written as for a Bookshelf design; options that need a placement are
// refused before anything is read.

#include <gtest/gtest.h>

#include "input/input_fixture.h"
#include "run_tarvo.h"

using namespace inputtest;

namespace {

// The path is built the same way for the run and for the expected messages, because the checker's
// verdict quotes the design's path as it was given.
std::string grFixture(const std::string& name) { return std::string(TARVO_FIXTURES) + "/gr/" + name; }

// Two designs in three modes make six runs. Each has its own temporary directory, so a file left
// by one mode cannot satisfy the checks of the next.
TEST(GrRuns, RouteFilePassesTheCheckerInEveryGridMode) {
    for (const std::string design : {"small08.gr", "small07.gr"})
        for (const std::string mode : {"-twoD", "-twoPointFiveD", "-threeD"}) {
            SCOPED_TRACE(design + " " + mode);
            TempDir dir;
            // The plot option takes a base name: picture is passed here and picture.xpm is looked
            // for below.
            const TarvoRun run = runTarvo({grFixture(design), mode, "-o", dir.file("routes"), "-summary",
                                           dir.file("summary.json"), "-hotNets", dir.file("hot.json"),
                                           "-plot", dir.file("picture")});
            ASSERT_EQ(run.status, 0) << run.out;
            for (const char* file : {"routes", "summary.json", "hot.json", "picture.xpm"})
                EXPECT_FALSE(readText(dir.file(file)).empty()) << file;
            const TarvoRun check = runTarvoCheck({grFixture(design), dir.file("routes")});
            EXPECT_EQ(check.status, 0) << check.out;
            // The verdict is expected to say "with layers" for -twoD as well, so the route file
            // must carry layers whatever grid the router worked on.
            EXPECT_NE(check.out.find("is a valid route solution of `" + grFixture(design) + "' (with layers)"),
                      std::string::npos)
                << check.out;
        }
}

TEST(GrRuns, RoutesAreNamedByTheDesignsNamesAndIds) {
    TempDir dir;
    ASSERT_EQ(runTarvo({grFixture("small08.gr"), "-threeD", "-o", dir.file("routes")}).status, 0);
    const std::string routes = readText(dir.file("routes"));
    // A match at position 0 means the file starts with this net. The first line has no newline
    // before it, unlike the heads searched for next.
    EXPECT_EQ(routes.rfind("n0 0 ", 0), 0u) << routes;
    for (const char* head : {"\nn1 1 ", "\nn3 3 "}) EXPECT_NE(routes.find(head), std::string::npos) << routes;
    // Nets within one gcell are not written.
    for (const char* head : {"n2 2 ", "n4 4 "}) EXPECT_EQ(routes.find(head), std::string::npos) << routes;
    // The count of 3 matches n0, n1 and n3 above, so a further net in the file would fail here.
    const TarvoRun check = runTarvoCheck({grFixture("small08.gr"), dir.file("routes")});
    EXPECT_NE(check.out.find("nets written: 3 (3 span two or more gcells)"), std::string::npos) << check.out;
}

TEST(GrRuns, AnOutputNeverReplacesTheDesign) {
    TempDir dir;
    // The run gets a copy, so if the refusal ever broke, the shared fixture would not be
    // overwritten.
    dir.write("d.gr", readText(grFixture("small08.gr")));
    const TarvoRun run = runTarvo({dir.file("d.gr"), "-o", dir.file("d.gr")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Error: -o `" + dir.file("d.gr") + "' names an input of the run, `" + dir.file("d.gr") +
                           "' (the .gr design); an output never replaces an input"),
              std::string::npos)
        << run.out;
    // Exit status and message alone would not show that the file was left intact; opening it for
    // writing before the check would already have emptied it.
    EXPECT_EQ(readText(dir.file("d.gr")), readText(grFixture("small08.gr")));
}

TEST(GrRuns, PlacementOptionsAreRefusedBeforeReading) {
    const std::vector<std::vector<std::string>> cases = {
        {"-plSol", "any.pl"}, {"-UpdatePl", "any.pl"}, {"-WritePl", "out.pl"}};
    // Parallel to cases by index, so a new case needs an entry in both. The leading space belongs
    // to the message, which lists the options after its colon.
    const char* names[] = {" -plSol", " -UpdatePl", " -WritePl"};
    for (size_t k = 0; k < cases.size(); ++k) {
        std::vector<std::string> args = {grFixture("small08.gr")};
        args.insert(args.end(), cases[k].begin(), cases[k].end());
        const TarvoRun run = runTarvo(args);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(run.hasLine(std::string("Error: a .gr design has no placement, so these options cannot "
                                            "be used with it:") + names[k]))
            << run.out;
        EXPECT_EQ(run.out.find("***Parsing the input file***"), std::string::npos) << run.out;
    }
    // The checker refuses the option in its own words. The test creates neither any.pl nor routes,
    // so the status alone could also mean a file that failed to open.
    const TarvoRun check = runTarvoCheck({grFixture("small08.gr"), "-plSol", "any.pl", "routes"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("a .gr design has no placement: -plSol is not taken"), std::string::npos);
}

}  // namespace
