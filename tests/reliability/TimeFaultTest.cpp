// The wall clock moved by a day backwards, ten years forwards and to the
// year 2100, around a background/foreground pair, during play and across
// a restart. Nothing crashes, no amount on screen is negative or not
// finite, and a clock that went backwards opens no offline pop-up and
// grants nothing.
#include "reliability/GameRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using reliability::expectSaneAmounts;
using reliability::play;

constexpr double DAY = 86400.0;
constexpr double YEAR = 365.25 * DAY;
constexpr double YEAR_2100 = 4102444800.0; // 2100-01-01 00:00:00 UTC

enum class Around { WhileAway, WhilePlaying, AcrossARestart };

struct ClockFault {
    const char* name;
    double seconds; // the move, or 0 to go to 2100
    Around around;
    bool backwards;
};

const ClockFault FAULTS[] = {
    {"back a day while away", -DAY, Around::WhileAway, true},
    {"back a day while playing", -DAY, Around::WhilePlaying, true},
    {"back a day across a restart", -DAY, Around::AcrossARestart, true},
    {"forward ten years while away", 10 * YEAR, Around::WhileAway, false},
    {"forward ten years while playing", 10 * YEAR, Around::WhilePlaying, false},
    {"forward ten years across a restart", 10 * YEAR, Around::AcrossARestart, false},
    {"to 2100 while away", 0, Around::WhileAway, false},
    {"to 2100 across a restart", 0, Around::AcrossARestart, false},
};

std::string clockLine(headless::Runner& runner, const ClockFault& f) {
    double move = f.seconds;
    if (move == 0) {
        const auto now = runner.engine().clock().utcNow().time_since_epoch();
        move = YEAR_2100 - std::chrono::duration<double>(now).count();
    }
    return std::string("clock ") + (move < 0 ? "-" : "+") + std::to_string(std::abs(move)) + "\n";
}

TEST(TimeFaultTest, AMovedWallClockNeverShowsAnImpossibleAmount) {
    for (const ClockFault& f : FAULTS) {
        SCOPED_TRACE(f.name);
        testsupport::TempDir dir("iron-idle-clock");
        const std::filesystem::path data = dir.path();
        headless::Runner runner(reliability::gameOptions(5, &data));
        ASSERT_TRUE(runner.start().ok());
        reliability::startPlaying(runner);
        // A first offline round trip records a background moment.
        play(runner, "background\nclock +600\nforeground\ntap OfflineClaimButton\nclose-popups\nwait 1\n");
        const nlohmann::json before = runner.state();

        switch (f.around) {
        case Around::WhileAway:
            play(runner, "background\n" + clockLine(runner, f) + "foreground\n");
            break;
        case Around::WhilePlaying:
            play(runner, clockLine(runner, f) + "wait 2\nbackground\nclock +1\nforeground\n");
            break;
        case Around::AcrossARestart:
            play(runner, "background\n" + clockLine(runner, f) + "restart\n");
            break;
        }
        nlohmann::json s = runner.state();
        expectSaneAmounts(s, "on coming back");
        const bool popup = std::find(s["active"].begin(), s["active"].end(), "OfflinePopup") != s["active"].end();
        if (f.backwards) {
            EXPECT_FALSE(popup);
            // Only the away case runs no frame of play in between.
            if (f.around == Around::WhileAway) {
                EXPECT_EQ(s["weight"], before["weight"]);
                EXPECT_EQ(s["money"], before["money"]);
            }
        } else {
            if (f.around == Around::WhileAway) {
                EXPECT_TRUE(popup) << "years away earn something";
            }
        }
        if (!f.backwards && popup) {
            play(runner, "tap OfflineClaimButton\n");
            expectSaneAmounts(runner.state(), "after the claim");
        }
        // Play goes on: lift, sell, go away and come back once more.
        play(runner, "close-popups\ntap LiftButton\nwait 2\nclose-popups\ntap SellButton\nwait 2\n"
                     "background\nclock +3600\nforeground\nclose-popups\nwait 2\n");
        expectSaneAmounts(runner.state(), "after more play");
    }
}

} // namespace
