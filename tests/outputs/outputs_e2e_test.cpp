// The bundled example run by the binary with the route file, the congestion
// estimate and the pin-capacity report requested: what each writes, the
// layer assignment the estimate forces only when routes are written too, an
// unopenable route file that leaves the rest of the run alone, and write
// errors that leave no file behind and end the run with status 1.

#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/input_fixture.h"
#include "run_tarvo.h"

namespace {

using inputtest::filesIn;

const std::string tinyAux = examplePath("tiny/tiny.aux");
const std::string tinyPl = examplePath("tiny/tiny.pl");

TarvoRun runTiny(const inputtest::TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all = {tinyAux, "-plSol", tinyPl};
    all.insert(all.end(), args.begin(), args.end());
    return runTarvo(all, dir.path());
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(OutputsRun, RouteFileAndPictureWrittenAndNothingElse) {
    inputtest::TempDir dir;
    const TarvoRun run = runTiny(dir, {"-o", "tiny.route.out", "-plot", "tiny"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"tiny.route.out", "tiny.xpm"}));
    const std::string routes = inputtest::readText(dir.file("tiny.route.out"));
    EXPECT_EQ(count(routes, "!\n"), 12u);  // every net of the example spans two gcells
    EXPECT_NE(routes.find(",3)-("), std::string::npos);  // on the layers
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\nWriting `tiny.route.out' ... done\n"), std::string::npos);
}

TEST(OutputsRun, UnopenableRouteFileIsReportedAndTheRunGoesOn) {
    inputtest::TempDir dir;
    const TarvoRun run = runTiny(dir, {"-o", "missing/routes", "-plot", "tiny"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("\nwriteAllRoutes()\n\nCould not open `missing/routes' for writing.\n"),
              std::string::npos);
    EXPECT_TRUE(run.hasLine("final nets routed 12 (100%)"));
    EXPECT_TRUE(run.hasLine("Error: 1 output file(s) could not be written:"));
    EXPECT_TRUE(run.hasLine("  `missing/routes': No such file or directory"));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"tiny.xpm"});
}

// Every writer, on a file system that takes only the first kilobyte of a
// file (as a full disk would): each failure is named, nothing is left under
// a final name or a temporary one, and the run ends with status 1 after its
// timing table. The two outputs small enough to fit are written whole.
TEST(OutputsRun, WriteErrorsLeaveNoFileAndEndWithStatusOne) {
    inputtest::TempDir dir;
    const std::vector<std::string> args = {
        tinyAux, "-plSol", tinyPl, "-o", "routes", "-WriteSubNetState", "state",
        "-WriteHistoryCostsChange", "hist", "-WritePl", "place.pl", "-plot", "picture",
        "-summary", "summary.json", "-writeCongestionEst", "estimate"};
    // Ignoring SIGXFSZ turns a write beyond the limit into an error (EFBIG).
    const TarvoRun run = runTarvo(args, dir.path(), "trap '' XFSZ; ulimit -f 1");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    for (const std::string name : {"routes", "state", "place.pl", "picture.xpm", "summary.json",
                                   "estimate"}) {
        EXPECT_TRUE(run.hasLine("Could not write `" + name + "': File too large.")) << name;
        EXPECT_TRUE(run.hasLine("  `" + name + "': File too large")) << name;
    }
    EXPECT_TRUE(run.hasLine("Error: 6 output file(s) could not be written:")) << run.out;
    EXPECT_LT(run.out.find("Total CPU time:"), run.out.find("Error: 6 output"));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"hist"});
}

// A device is written in place; its write error counts as any other.
TEST(OutputsRun, FullDeviceIsAWriteError) {
    inputtest::TempDir dir;
    const TarvoRun run = runTiny(dir, {"-o", "/dev/full"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("Could not write `/dev/full': No space left on device."));
    EXPECT_TRUE(run.hasLine("  `/dev/full': No space left on device"));
}

TEST(OutputsRun, EstimateAssignsLayersOnlyForARouteFile) {
    inputtest::TempDir dir;
    const TarvoRun alone = runTiny(dir, {"-writeCongestionEst", "estimate"});
    ASSERT_EQ(alone.status, 0) << alone.out;
    EXPECT_TRUE(alone.hasLine("skipping layer assignment."));
    EXPECT_FALSE(alone.hasLine("assigning layers"));
    const std::string estimate = inputtest::readText(dir.file("estimate"));
    EXPECT_EQ(count(estimate, "\n"), 5u * 5 + 6u * 4);  // 6 x 5 gcells: every planar edge

    const TarvoRun withRoutes = runTiny(dir, {"-writeCongestionEst", "estimate2", "-o", "routes"});
    ASSERT_EQ(withRoutes.status, 0) << withRoutes.out;
    const size_t estimateAt = withRoutes.out.find("writing congestion estimation file...");
    const size_t assigning = withRoutes.out.find("\nassigning layers\n");
    EXPECT_LT(estimateAt, assigning);
    EXPECT_EQ(inputtest::readText(dir.file("estimate2")), estimate);
    EXPECT_NE(inputtest::readText(dir.file("routes")).find(",3)-("), std::string::npos);
}

TEST(OutputsRun, PinCapacityReportInsteadOfRouting) {
    inputtest::TempDir dir;
    const TarvoRun run = runTiny(dir, {"-WritePinCaps", "pincaps", "-threeD"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(run.hasLine("***Initial routing***"));
    EXPECT_TRUE(run.hasLine("Total Point count from nets: 29"));
    EXPECT_TRUE(run.hasLine("Total points from tiles: 29"));
    const std::string report = inputtest::readText(dir.file("pincaps"));
    EXPECT_EQ(count(report, "\n"), 30u);
    EXPECT_EQ(report.compare(0, 10, "(0-0) 2 6\n"), 0) << report;
}

}  // namespace
