/*
 * Checks how the manual clock reads, steps and shifts to local time, and how the system clock
 * takes its offset from the process time zone. A manual clock starts at a given instant and is
 * moved by advance(), so the expected values can be constants. The zone cases change the
 * process-wide TZ variable, so they run inside a helper that puts it back afterwards.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(ClockTest, MillisSinceEpochKeepsFractions) {
    engine::ManualClock clock(engine::WallTime{1'767'225'600s});
    EXPECT_DOUBLE_EQ(clock.utcMillisSinceEpoch(), 1'767'225'600'000.0);
    clock.advance(std::chrono::duration<double>(1.5));
    EXPECT_DOUBLE_EQ(clock.utcMillisSinceEpoch(), 1'767'225'601'500.0);
}

TEST(ClockTest, AManualClockMovedBeyondItsRangeStopsAtTheEdgeAndANaNMovesNothing) {
    engine::ManualClock clock(engine::WallTime{1'767'225'600s});
    clock.advance(std::chrono::duration<double>(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(clock.utcNow(), engine::WallTime{1'767'225'600s});
    // 1e10 seconds is about 317 years. The edge reached is read back, not spelled out: it only has
    // to lie past 2100 and stay put on the next, larger step.
    clock.advance(std::chrono::duration<double>(1e10));
    const engine::WallTime edge = clock.utcNow();
    EXPECT_GT(edge, engine::WallTime{1'767'225'600s + 80 * 365 * 86400s}); // beyond 2100
    clock.advance(std::chrono::duration<double>(1e300));
    EXPECT_EQ(clock.utcNow(), edge) << "it stays at the edge";
    clock.advance(std::chrono::duration<double>(-std::numeric_limits<double>::infinity()));
    EXPECT_LT(clock.utcNow(), engine::WallTime{0s});
    // Within the range a step is exact, as before.
    engine::ManualClock fine(engine::WallTime{1'767'225'600s});
    // 1/60 has no exact binary form, so the sixty steps are compared with one full second within
    // 1e-3 ms.
    for (int i = 0; i < 60; ++i) fine.advance(std::chrono::duration<double>(1.0 / 60.0));
    EXPECT_NEAR(fine.utcMillisSinceEpoch(), 1'767'225'601'000.0, 1e-3);
}

TEST(ClockTest, ManualClockLocalTimeAddsTheOffset) {
    engine::ManualClock clock(engine::WallTime{1000s}, 3600s);
    EXPECT_EQ(clock.localNow(), engine::WallTime{4600s});
}

// Runs `body` with TZ set to `zone`, restoring the previous zone afterwards.
template <class F>
void withTimeZone(const char* zone, F body) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. An empty optional means TZ was
    // unset, which differs from set but empty.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", zone, 1);
    tzset();
    body();
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(ClockTest, SystemClockOffsetFollowsTheTimeZone) {
    // POSIX zone strings need no zone database: "XYZ-3" is three hours
    // east of UTC without daylight saving.
    const struct {
        const char* zone;
        // POSIX counts hours west of UTC as positive, so "+5:30" is expected as minus five and a
        // half hours.
        std::chrono::seconds offset;
    } cases[] = {{"UTC0", 0s}, {"XYZ-3", 3h}, {"ABC+5:30", -(5h + 30min)}};
    for (const auto& c : cases) {
        withTimeZone(c.zone, [&] {
            const engine::SystemClock clock;
            EXPECT_EQ(clock.localOffset(), c.offset) << c.zone;
        });
    }
}

} // namespace
