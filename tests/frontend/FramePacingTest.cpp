// The frame time both shells give the game.
#include "frontend/FramePacing.h"

#include <gtest/gtest.h>

namespace {

using frontend::FramePacer;

constexpr double CLOCK_ROUNDING = 1e-9; // seconds near 100 carry about 1e-14 of rounding

TEST(FramePacer, GivesTheWallTimeUpToTheLongestFrameAndNeverGoesBack) {
    FramePacer pacer;
    pacer.restart(100.0);
    EXPECT_NEAR(pacer.next(100.0 + 1.0 / 60.0), 1.0 / 60.0, CLOCK_ROUNDING);
    EXPECT_NEAR(pacer.next(100.25), 0.25 - 1.0 / 60.0, CLOCK_ROUNDING) << "a slow frame keeps the wall's pace";
    EXPECT_DOUBLE_EQ(pacer.next(160.0), FramePacer::MAX_FRAME_SECONDS) << "a stall is one longest frame";
    EXPECT_DOUBLE_EQ(pacer.next(150.0), 0.0) << "a clock that went back stands still";
    EXPECT_NEAR(pacer.next(150.1), 0.1, CLOCK_ROUNDING) << "and counts on from where it went";
}

TEST(FramePacer, ARestartCountsFromTheNewMoment) {
    FramePacer pacer;
    pacer.restart(0.0);
    pacer.restart(3600.0); // a page shown again after an hour
    EXPECT_NEAR(pacer.next(3600.05), 0.05, CLOCK_ROUNDING);
}

} // namespace
