#include <gtest/gtest.h>

#include "Tarvo.h"

TEST(Records, PointOrderingIsLexicographic) {
    std::vector<Point> pts = {Point(3, 1, 0), Point(1, 5, 2), Point(1, 5, 0)};
    std::sort(pts.begin(), pts.end());
    EXPECT_EQ(pts[0], Point(1, 5, 0));
    EXPECT_EQ(pts[1], Point(1, 5, 2));
    EXPECT_EQ(pts[2], Point(3, 1, 0));
}

#include "run_tarvo.h"

TEST(Driver, NoArgumentIsAnError) {
    TarvoRun run = runTarvo({});
    EXPECT_EQ(run.status, 1);
}
