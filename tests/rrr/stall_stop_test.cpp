// The default stop of the rip-up loop: once the best routing stalls, the
// loop ends with it, whatever its overflow; a loop that still gains goes on,
// however long it went without a gain; any explicit limit replaces the rule.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../../tools/design_generator.h"
#include "../../tools/design_writer.h"
#include "input/input_fixture.h"
#include "route/stall_watch.h"
#include "routing/small_design.h"
#include "run_tarvo.h"

namespace {

using namespace routing_test;

Point P(CoordType x, CoordType y) { return Point(x, y, 0); }

// `count` nets joining (0, 0) and (1, 0) on a grid of width w and two rows,
// all capacities 1, laid on the one edge between their ends. The only other
// way goes up at column 0, along row 1 to column w - 1 and back along row 0
// (the columns between have no vertical track), so a net takes it only once
// the shared edge's history outprices a detour of 2w - 1 edges, and only one
// net can.
std::unique_ptr<Tarvo> longDetour(CoordType w, int count) {
    GridSetup setup;
    setup.xTiles = w;
    setup.yTiles = 2;
    setup.wireCap = 1;
    auto r = makeRouter(setup);
    for (CoordType x = 1; x + 1 < w; ++x) r->edgeCaps[edgeBetween(*r, P(x, 0), P(x, 1))] = 0;
    for (int i = 0; i < count; ++i)
        layRoute(*r, SubNetIdType(addNet(*r, {P(0, 0), P(1, 0)}, {{0, 1}}), 0), {P(0, 0), P(1, 0)});
    return r;
}

bool hasLine(const CoutCapture& out, const std::string& line) {
    for (const std::string& l : out.lines())
        if (l == line) return true;
    return false;
}

const std::string stallLine(uint32_t now, uint32_t window, uint32_t then) {
    return "Best total overflow " + std::to_string(now) + " fell by less than 1% in the last " +
           std::to_string(window) + " iterations (from " + std::to_string(then) +
           "), quitting with the best routing";
}

TEST(StallWatch, StopsWhenTheBestOverflowOfAWindowGainedTooLittle) {
    // Iterations whose overflow starts at `overflow` and falls by `fall` a time.
    struct Run {
        uint32_t iterations, overflow, fall;
    };
    struct Case {
        const char* name;
        uint32_t start;
        std::vector<Run> runs;
        uint32_t stallsAt;  // the iteration after which the rule stops the loop
    };
    const Case cases[] = {
        {"flat from the start: the first full window", 50, {{400, 50, 0}}, 150},
        {"a worse routing is no gain", 50, {{100, 50, 0}, {100, 70, 0}}, 150},
        {"a gain at 100 holds the loop to 250", 50, {{99, 50, 0}, {200, 49, 0}}, 250},
        // Gains until 401; from 300 on the window is half the run, so the
        // loop goes on until the window starts at 401.
        {"late gains widen the window", 5000, {{400, 4990, 2}, {600, 4100, 0}}, 801},
        // 150 in 150 iterations is 0.75% of 20000.
        {"steady drift at a large overflow", 20000, {{400, 19999, 1}}, 150},
        // Exactly 1% (10 of 1000) is a gain; 9 is not.
        {"1% of the overflow a window ago", 1000, {{300, 990, 0}}, 151},
        {"less than 1%", 1000, {{300, 991, 0}}, 150},
        // Below 100 any fall by 1 is a gain.
        {"a small overflow falling by 1", 3, {{149, 3, 0}, {200, 2, 0}}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StallWatch watch;
        watch.start(c.start);
        uint32_t stalledAt = 0;
        for (const Run& run : c.runs)
            for (uint32_t i = 0; i < run.iterations && stalledAt == 0; ++i) {
                watch.record(run.overflow - i * run.fall);
                if (watch.stalled()) stalledAt = watch.iterations();
            }
        EXPECT_EQ(stalledAt, c.stallsAt);
    }
}

TEST(StallStop, UnsolvableDesignEndsWithItsBestRoutingAndSaysWhy) {
    // Three nets, one detour of 19 edges: one net takes it after some tens
    // of iterations, the overflow falls from 2 to 1 and stays there.
    auto r = longDetour(10, 3);
    ASSERT_EQ(r->totalOverflow, 2u);
    CoutCapture out;
    r->doRRR();
    EXPECT_EQ(r->totalOverflow, 1u);
    EXPECT_STREQ(r->ripUpEnd.stop, "stalled");
    const uint32_t gain = r->ripUpEnd.bestIteration;
    EXPECT_GT(gain, 1u);
    // The iteration after the gain holds it for the first full window.
    EXPECT_EQ(r->ripUpEnd.iterations, gain + StallWatch::minWindow);
    EXPECT_EQ(iterations, r->ripUpEnd.iterations);
    EXPECT_TRUE(hasLine(out, stallLine(1, StallWatch::minWindow, 1))) << out.text();
}

TEST(StallStop, LongPlateauBeforeNoOverflowIsNotCut) {
    // One detour of 319 edges: the overflow of 1 stays for well over a
    // hundred iterations before it goes.
    auto r = longDetour(160, 2);
    CoutCapture out;
    r->doRRR();
    EXPECT_EQ(r->totalOverflow, 0u);
    EXPECT_STREQ(r->ripUpEnd.stop, "no overflow");
    EXPECT_GT(iterations, 100u);
    EXPECT_TRUE(hasLine(out, "No more subnets to rip up, quitting"));
}

TEST(StallStop, ExplicitLimitsReplaceTheRule) {
    // Without the rule the loop runs to its iteration limit, well past the
    // point where the rule would have stopped it.
    auto r = longDetour(10, 3);
    r->params.maxRipIter = 400;
    r->params.stopWhenStalled = false;
    CoutCapture out;
    r->doRRR();
    EXPECT_EQ(iterations, 400u);
    EXPECT_STREQ(r->ripUpEnd.stop, "iteration limit");
    EXPECT_TRUE(hasLine(out, "Iterations exceeded, quitting"));
    EXPECT_EQ(r->totalOverflow, 1u);
}

}  // namespace
