// Edge prices of the negotiated cost, the unit cost and the lower bound.

#include <gtest/gtest.h>

#include <cmath>

#include "Tarvo.h"

namespace {

// A router on the CPU-time clock (-cpuClock) that started `elapsed` CPU
// seconds ago.
Tarvo makeRouter(double elapsed, bool weak, bool readSubNetState, double viaFactor) {
    TarvoParams params;
    params.weakCostFunction = weak;
    params.readSubNetState = readSubNetState;
    params.viaFactor = viaFactor;
    params.cpuClock = true;
    return Tarvo(params, cpuTime() - elapsed);
}

// The time term 1 + tan(T / 84600) equals 2 after this many CPU seconds.
const double timeTermTwo = 84600.0 * std::atan(1.0);

struct CostCase {
    const char* name;
    EdgeType type;
    CapType cap, newUsage;
    float hist, factor;
    bool weak, readSubNetState;
    uint32_t iteration;
    double elapsed;
    double viaFactor;
    double expected;
};

class IterationsGuard {
public:
    explicit IterationsGuard(uint32_t value) : saved(iterations) { iterations = value; }
    ~IterationsGuard() { iterations = saved; }

private:
    uint32_t saved;
};

TEST(DLMCost, PricesEveryCaseInItsDecisionOrder) {
    const CostCase cases[] = {
        // Not overfull after adding the net: 2 + hist * r in every mode.
        {"cap 4 usage 4, first routing", HORIZ, 4, 4, 3.0f, 2.0f, false, false, 0, 0, 1, 5.0},
        {"cap 4 usage 4, weak", VERT, 4, 4, 3.0f, 2.0f, true, false, 0, 0, 1, 5.0},
        {"cap 4 usage 4, later iteration", HORIZ, 4, 4, 3.0f, 2.0f, false, false, 7, 0, 1, 5.0},
        // Overfull in the first routing of a fresh run: 2 + 2 * hist * r.
        {"cap 4 usage 5, first routing", HORIZ, 4, 5, 3.0f, 2.0f, false, false, 0, 0, 1, 9.5},
        // Weak: up to twice the capacity the cost stays linear.
        {"weak, ratio exactly 2", HORIZ, 2, 4, 3.0f, 2.0f, true, false, 3, 0, 1, 8.0},
        // Weak beyond twice the capacity: logarithmic, with the time term.
        {"weak, ratio 4, time term 2", VERT, 1, 4, 1.0f, 4.0f, true, false, 3, timeTermTwo, 1,
         2.0 + 2.0 * (1.0 + 2.0) * std::log(4.0)},
        {"weak, capacity 0", HORIZ, 0, 1, 1.0f, 2.0f, true, false, 3, 0, 1, 100000.0},
        // Later iterations, or any iteration after a state import.
        {"iteration 1, time term 2", HORIZ, 2, 3, 1.0f, 2.0f, false, false, 1, timeTermTwo, 1,
         2.0 + 2.0 * (2.0 + 1.0) * 1.5},
        {"state imported, iteration 0", HORIZ, 2, 3, 1.0f, 2.0f, false, true, 0, timeTermTwo, 1,
         2.0 + 2.0 * (2.0 + 1.0) * 1.5},
        // The ceiling of a wire edge's price.
        {"capped, first routing", HORIZ, 1, 60000, 1.0f, 2.0f, false, false, 0, 0, 1, 100000.0},
        {"capped, capacity 0 fresh", VERT, 0, 1, 1.0f, 2.0f, false, false, 0, 0, 1, 100000.0},
        // Vias cost twice the via factor whatever their load.
        {"via, factor 1", VIA, 65535, 65535, 9.0f, 9.0f, false, false, 0, 0, 1.0, 2.0},
        {"via, factor 3", VIA, 1, 9, 9.0f, 9.0f, true, false, 4, 0, 3.0, 6.0},
    };
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.name);
        IterationsGuard guard(c.iteration);
        Tarvo router = makeRouter(c.elapsed, c.weak, c.readSubNetState, c.viaFactor);
        DLMCost cost(router);
        // The time term moves by about 2.4e-5 per CPU second near 66444 s.
        EXPECT_NEAR(cost(c.type, c.factor, c.cap, c.newUsage, c.hist, 1), c.expected,
                    1e-4 * c.expected);
    }
}

TEST(DLMCost, TimeTermStartsAtOneInAFreshRun) {
    IterationsGuard guard(1);
    Tarvo router = makeRouter(0.0, false, false, 1.0);
    DLMCost cost(router);
    // cap 2, usage 3: 2 + (1 + tan(~0)) * (2 + 1) * 1.5.
    EXPECT_NEAR(cost(HORIZ, 2.0f, 2, 3, 1.0f, 1), 6.5, 1e-6);
}

// Price of an overfull edge after the first routing: capacity 2, usage 3,
// history 1, factor 2, that is 2 + term * 4.5.
double overfullPrice(const DLMCost& cost) { return cost(HORIZ, 2.0f, 2, 3, 1.0f, 1); }
double termOf(double price) { return (price - 2.0) / 4.5; }

TEST(DLMCost, DefaultClockCountsWorkNotCpuTime) {
    IterationsGuard guard(1);
    // The CPU clock would read 66444 s (a term of 2); the work clock has not moved.
    Tarvo router(TarvoParams(), cpuTime() - timeTermTwo);
    DLMCost cost(router);
    EXPECT_NEAR(termOf(overfullPrice(cost)), 1.0, 1e-12);
    // Enough routings of large boxes for a term well above 1; the reading
    // kept from the first price must not hide them.
    for (int i = 0; i < 1000; ++i) router.workClock.countRouting(0, 0, 999, 9999);
    const double expected = 1.0 + std::tan(router.workClock.seconds() / 84600.0);
    ASSERT_GT(expected, 1.05);
    EXPECT_NEAR(termOf(overfullPrice(cost)), expected, 1e-9);
    EXPECT_DOUBLE_EQ(router.clockSeconds(), router.workClock.seconds());
}

TEST(DLMCost, CpuClockOptionReadsCpuTime) {
    IterationsGuard guard(1);
    Tarvo router = makeRouter(timeTermTwo, false, false, 1.0);
    for (int i = 0; i < 1000; ++i) router.workClock.countRouting(0, 0, 999, 9999);
    DLMCost cost(router);
    // 66444 CPU seconds and the few spent since: the work done is ignored.
    EXPECT_NEAR(termOf(overfullPrice(cost)), 2.0, 1e-3);
    EXPECT_NEAR(router.clockSeconds(), timeTermTwo, 60.0);
}

TEST(WorkClock, CountsEachRoutingAndItsBox) {
    WorkClock clock;
    EXPECT_EQ(clock.seconds(), 0.0);
    clock.countRouting(3, 7, 3, 7);  // one gcell
    clock.countRouting(5, 2, 1, 4);  // 5 x 3, ends given either way round
    clock.countRouting(1, 4, 5, 2);
    EXPECT_EQ(clock.subnetsRouted, 3u);
    EXPECT_EQ(clock.boxGcells, 31u);
    // More work reads later: more routings, or larger boxes.
    WorkClock more = clock, larger = clock;
    more.countRouting(3, 7, 3, 7);
    larger.boxGcells += 100;
    EXPECT_GT(more.seconds(), clock.seconds());
    EXPECT_GT(larger.seconds(), clock.seconds());
}

struct UnitCase {
    const char* name;
    EdgeType type;
    CapType cap, newUsage;
    double viaFactor;
    double expected;
};

TEST(UnitCost, IgnoresCongestion) {
    const UnitCase cases[] = {
        {"free wire", HORIZ, 5, 1, 1.0, 2.0},
        {"fully blocked wire", VERT, 0, 1, 1.0, 2.0},
        {"overfull wire", HORIZ, 1, 50, 1.0, 2.0},
        {"via, factor 1", VIA, 65535, 1, 1.0, 2.0},
        {"via, factor 3", VIA, 65535, 1, 3.0, 6.0},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tarvo router = makeRouter(0.0, true, false, c.viaFactor);
        UnitCost cost(router);
        EXPECT_DOUBLE_EQ(cost(c.type, 7.0f, c.cap, c.newUsage, 9.0f, 1), c.expected);
        EXPECT_DOUBLE_EQ(cost.viaCost(), 2.0 * c.viaFactor);
    }
}

TEST(Manhattan, WeighsEachAxisSeparately) {
    Tarvo router = makeRouter(0.0, false, false, 1.0);
    const Manhattan lb(router);
    EXPECT_DOUBLE_EQ(lb(Point(1, 9, 2), 3, 5, 0, 2.0, 2.0, 2.0), 16.0);
    EXPECT_DOUBLE_EQ(lb(Point(1, 9, 2), 3, 5, 0, 1.0, 0.5, 3.0), 2.0 + 2.0 + 6.0);
    EXPECT_DOUBLE_EQ(lb(Point(4, 4, 1), 4, 4, 1, 2.0, 2.0, 2.0), 0.0);
}

}  // namespace
