// The congestion picture: exact XPM text of small routed grids, colour
// scaling, degenerate grids, an unwritable target and a run of the tiny example.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "routing/small_design.h"
#include "run_tarvo.h"

using namespace routing_test;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string scratchName(const std::string& stem) {
    return ::testing::TempDir() + "tarvo_xpm_" + std::to_string(getpid()) + "_" + stem;
}

std::string hex2(int v) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", v);
    return buf;
}

// The palette rebuilt from its colour ramps rather than copied: white, then
// blue rising, green rising, red rising while blue falls, green falling, and
// red falling, in steps of 0x10.
std::vector<std::string> expectedPalette() {
    const std::string codes = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.";
    std::vector<std::string> entries;
    for (int i = 0; i < 64; ++i) {
        std::string colour;
        if (i == 0)
            colour = "ffffff";
        else if (i < 8)
            colour = "0000" + hex2(0x9f + 0x10 * (i - 1));
        else if (i < 24)
            colour = "00" + hex2(0x0f + 0x10 * (i - 8)) + "ff";
        else if (i < 39)
            colour = hex2(0x0f + 0x10 * (i - 24)) + "ff" + hex2(0xef - 0x10 * (i - 24));
        else if (i == 39)
            colour = "ffff00";
        else if (i < 55)
            colour = "ff" + hex2(0xef - 0x10 * (i - 40)) + "00";
        else if (i == 55)
            colour = "ff0000";
        else
            colour = hex2(0xef - 0x10 * (i - 56)) + "0000";
        entries.push_back(std::string(1, codes[i]) + " c #" + colour);
    }
    return entries;
}

std::string expectedPicture(int columns, int rows, const std::vector<std::string>& pixels) {
    std::string text = "/* XPM */\nstatic char *congestion[] = {\n"
                       "/* columns rows colors chars-per-pixel */\n\"" +
                       std::to_string(columns) + " " + std::to_string(rows) + " 64 1\",\n";
    for (const std::string& entry : expectedPalette()) text += "\"" + entry + "\",\n";
    text += "/* pixels */\n";
    for (size_t k = 0; k < pixels.size(); ++k)
        text += "\"" + pixels[k] + (k + 1 < pixels.size() ? "\",\n" : "\"\n");
    return text + "};\n";
}

struct Drawn {
    std::string text;    // the file
    std::string report;  // standard output
};

Drawn draw(Tarvo& r, const std::string& stem) {
    const std::string name = scratchName(stem);
    Drawn d;
    {
        CoutCapture out;
        r.plotXPM(name);
        d.report = out.text();
    }
    d.text = readFile(name + ".xpm");
    std::remove((name + ".xpm").c_str());
    return d;
}

void setUsage(Tarvo& r, IdType edgeId, CapType usage) { r.edgeUsages[edgeId] = usage; }

}  // namespace

TEST(CongestionPicture, RoutedGridExactText) {
    GridSetup g;
    g.xTiles = g.yTiles = 3;
    g.wireCap = 2;
    auto r = makeRouter(g);
    const IdType across = addNet(*r, {Point(0, 0, 0), Point(2, 0, 0)}, {{0, 1}});
    layRoute(*r, SubNetIdType(across, 0), {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)});
    const IdType up = addNet(*r, {Point(1, 0, 0), Point(1, 2, 0)}, {{0, 1}});
    layRoute(*r, SubNetIdType(up, 0), {Point(1, 0, 0), Point(1, 1, 0), Point(1, 2, 0)});

    // (0,0): x half full -> 0.25 -> index 15 "p"; (1,0): both half -> 31 "F";
    // (1,1): y half -> "p"; (0,1) empty. The top row comes first.
    const Drawn d = draw(*r, "routed");
    EXPECT_EQ(d.text, expectedPicture(2, 2, {"ap", "pF"}));
    EXPECT_EQ(d.report, "maxratio was 1\n");
}

TEST(CongestionPicture, EmptyRoutingIsWhite) {
    GridSetup g;
    g.xTiles = 4;
    g.yTiles = 3;
    auto r = makeRouter(g);
    const Drawn d = draw(*r, "empty");
    EXPECT_EQ(d.text, expectedPicture(3, 2, {"aaa", "aaa"}));
    EXPECT_EQ(d.report, "maxratio was 1\n");
}

// Colours are absolute until some gcell is over-full, then relative to the
// fullest one.
TEST(CongestionPicture, ColourScaling) {
    struct Case {
        const char* name;
        CapType fullUsage;  // on both edges of gcell (0,0), capacity 2
        CapType otherUsage; // on both edges of gcell (1,0)
        const char* bottomRow;
        const char* report;
    };
    const Case cases[] = {
        {"half full", 1, 0, "Fa", "maxratio was 1\n"},
        {"exactly full", 2, 1, ".F", "maxratio was 1\n"},
        {"twice full", 4, 2, ".F", "maxratio was 2\n"},
        {"four times full", 8, 2, ".p", "maxratio was 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSetup g;
        g.xTiles = g.yTiles = 3;
        g.wireCap = 2;
        auto r = makeRouter(g);
        const Tile& full = r->tiles[0][0][0];
        const Tile& other = r->tiles[0][0][1];
        setUsage(*r, full.incX, c.fullUsage);
        setUsage(*r, full.incY, c.fullUsage);
        setUsage(*r, other.incX, c.otherUsage);
        setUsage(*r, other.incY, c.otherUsage);
        const Drawn d = draw(*r, "scaling");
        EXPECT_EQ(d.text, expectedPicture(2, 2, {"aa", c.bottomRow}));
        EXPECT_EQ(d.report, c.report);
    }
}

// The last column and row have no +x or +y edge and are not drawn; a single
// gcell row leaves a picture without pixel rows.
TEST(CongestionPicture, DegenerateGrids) {
    struct Case {
        IdType xTiles, yTiles;
        int columns, rows;
        std::vector<std::string> pixels;
    };
    const Case cases[] = {
        {5, 1, 4, 0, {}},
        {1, 3, 0, 2, {"", ""}},
        {2, 2, 1, 1, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xTiles) + " x " + std::to_string(c.yTiles));
        GridSetup g;
        g.xTiles = c.xTiles;
        g.yTiles = c.yTiles;
        auto r = makeRouter(g);
        const Drawn d = draw(*r, "degenerate");
        EXPECT_EQ(d.text, expectedPicture(c.columns, c.rows, c.pixels));
        EXPECT_EQ(d.report, "maxratio was 1\n");
    }
}

// A direction without capacity reads as one track when used, so the colour
// index stays in the palette and the other gcells keep a finite scale.
TEST(CongestionPicture, ZeroCapacityStaysInPalette) {
    struct Case {
        CapType usage;
        const char* bottomRow;
        const char* report;
    };
    const Case cases[] = {
        {0, "aF", "maxratio was 1\n"},
        {1, "FF", "maxratio was 1\n"},
        {4, ".p", "maxratio was 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        GridSetup g;
        g.xTiles = g.yTiles = 3;
        g.wireCap = 2;
        auto r = makeRouter(g);
        const Tile& blocked = r->tiles[0][0][0];
        r->edgeCaps[blocked.incX] = 0;
        setUsage(*r, blocked.incX, c.usage);
        const Tile& other = r->tiles[0][0][1];
        setUsage(*r, other.incX, 1);
        setUsage(*r, other.incY, 1);
        const Drawn d = draw(*r, "zerocap");
        EXPECT_EQ(d.text, expectedPicture(2, 2, {"aa", c.bottomRow}));
        EXPECT_EQ(d.report, c.report);
    }
}

// In two and a half dimensions the horizontal layer holds the +x edges and
// the vertical layer the +y edges; a gcell's ratio takes both.
TEST(CongestionPicture, SumsOverLayers) {
    GridSetup g;
    g.xTiles = g.yTiles = 3;
    g.numLayers = 2;
    g.wireCap = 2;
    g.twoPointFiveD = true;
    auto r = makeRouter(g);
    ASSERT_EQ(r->tiles.size(), 2u);
    const Tile& low = r->tiles[0][1][0];
    const Tile& high = r->tiles[1][1][0];
    ASSERT_NE(low.incX, noId);
    ASSERT_NE(high.incY, noId);
    setUsage(*r, low.incX, 1);   // x half full
    setUsage(*r, high.incY, 2);  // y full: (0.5 + 1) / 2 * 63 = 47.25 -> "V"
    const Drawn d = draw(*r, "layers");
    EXPECT_EQ(d.text, expectedPicture(2, 2, {"Va", "aa"}));
}

// An output file that cannot be opened is reported and skipped.
TEST(CongestionPicture, UnwritableTargetIsReported) {
    GridSetup g;
    auto r = makeRouter(g);
    const std::string name = scratchName("missing_dir") + "/picture";
    CoutCapture out;
    r->plotXPM(name);
    EXPECT_NE(out.text().find("Could not open `" + name + ".xpm' for writing"), std::string::npos)
        << out.text();
    EXPECT_FALSE(std::ifstream(name + ".xpm").good());
}

TEST(CongestionPicture, TinyExampleRun) {
    const std::string dir = ::testing::TempDir();
    const std::string name = scratchName("tiny");
    const TarvoRun run =
        runTarvo({examplePath("tiny/tiny.aux"), "-plSol", examplePath("tiny/tiny.pl"), "-plot",
                  name},
                 dir);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    bool reported = false;
    for (const std::string& line : run.lines())
        if (line.rfind("maxratio was ", 0) == 0) reported = true;
    EXPECT_TRUE(reported) << run.out;

    std::ifstream in(name + ".xpm");
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::remove((name + ".xpm").c_str());
    // 6 x 5 gcells: 5 columns and 4 rows after the header, values line,
    // palette and pixel header; then the closing line.
    ASSERT_EQ(lines.size(), 3u + 1u + 64u + 1u + 4u + 1u);
    EXPECT_EQ(lines[3], "\"5 4 64 1\",");
    EXPECT_EQ(lines[68], "/* pixels */");
    const std::string codes =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.";
    for (size_t k = 69; k < 73; ++k) {
        SCOPED_TRACE(lines[k]);
        const std::string tail = k < 72 ? "\"," : "\"";
        ASSERT_EQ(lines[k].size(), 1 + 5 + tail.size());
        EXPECT_EQ(lines[k].front(), '"');
        EXPECT_EQ(lines[k].substr(6), tail);
        for (size_t i = 1; i < 6; ++i) EXPECT_NE(codes.find(lines[k][i]), std::string::npos);
    }
    EXPECT_EQ(lines.back(), "};");
    // The tiny design is routed, so some gcell is drawn in colour.
    bool coloured = false;
    for (size_t k = 69; k < 73; ++k) coloured |= lines[k].find_first_not_of("\"a,") != std::string::npos;
    EXPECT_TRUE(coloured);
}

TEST(CongestionPicture, TinyRunWithUnwritablePictureGoesOn) {
    const std::string name = scratchName("no_such_dir") + "/picture";
    const TarvoRun run = runTarvo(
        {examplePath("tiny/tiny.aux"), "-plSol", examplePath("tiny/tiny.pl"), "-plot", name},
        ::testing::TempDir());
    EXPECT_EQ(run.status, 1) << run.out << run.err;  // the run completes, then reports the picture
    EXPECT_TRUE(run.hasLine("final nets routed 12 (100%)")) << run.out;
    EXPECT_TRUE(run.out.find("Could not open `" + name + ".xpm' for writing") != std::string::npos)
        << run.out;
}
