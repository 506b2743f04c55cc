// A day of game time of bot play with random ad outcomes, network drops and
// background/foreground reports. Every game minute: money and weight are
// finite (the bot stops on anything else), every object pool list, the
// live tweens, the live routines and the scene's objects stay under fixed
// bounds; memory use after the day is within 2 MB of use after an hour.
//
// Under the sanitizers (IRON_SANITIZE) the run is one hour, and memory is
// not compared: the sanitizers' allocator keeps freed blocks aside.
#include "core/ObjectPooling.h"
#include "headless/Bot.h"
#include "headless/Script.h"
#include "reliability/GameRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

namespace {

#ifdef IRON_SANITIZED_BUILD
constexpr int MINUTES = 60;
#else
constexpr int MINUTES = 24 * 60;
#endif

// Bounds far above what play needs and far below what a leak reaches in a
// day: a list that grows by one entry a minute passes 1,440.
constexpr std::size_t MAX_POOL_LIST = 200;
constexpr std::size_t MAX_TWEENS = 200;
constexpr std::size_t MAX_ROUTINES = 200;
constexpr std::size_t MAX_EXTRA_OBJECTS = 400; // above the scene as first built

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

headless::Command command(headless::CommandKind kind, bool flag = false,
                          headless::AdOutcome outcome = headless::AdOutcome::Watched, double number = 0) {
    headless::Command c;
    c.kind = kind;
    c.flag = flag;
    c.outcome = outcome;
    c.number = number;
    return c;
}

TEST(SoakTest, ADayOfPlayWithFaultsStaysBoundedAndFinite) {
    headless::Runner runner(reliability::gameOptions(77));
    ASSERT_TRUE(runner.start().ok());
    std::mt19937 chance(4242);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::size_t objectsAtStart = runner.engine().objectCount();
    long rssAfterHour = 0;
    std::size_t maxPool = 0, maxTweens = 0, maxRoutines = 0, maxObjects = 0;

    auto everyMinute = [&](int minute) {
        engine::Engine& e = runner.engine();
        std::size_t pool = 0;
        if (ObjectPooling* p = ObjectPooling::Instant())
            for (const auto& entry : p->ObjectList.entries()) pool = std::max(pool, entry.value.size());
        maxPool = std::max(maxPool, pool);
        maxTweens = std::max(maxTweens, e.tweens().liveCount());
        maxRoutines = std::max(maxRoutines, e.scheduler().liveRoutineCount());
        maxObjects = std::max(maxObjects, e.objectCount());
        EXPECT_LT(pool, MAX_POOL_LIST) << "minute " << minute;
        EXPECT_LT(e.tweens().liveCount(), MAX_TWEENS) << "minute " << minute;
        EXPECT_LT(e.scheduler().liveRoutineCount(), MAX_ROUTINES) << "minute " << minute;
        EXPECT_LT(e.objectCount(), objectsAtStart + MAX_EXTRA_OBJECTS) << "minute " << minute;
        if (minute == 60) rssAfterHour = residentKilobytes();

        // The faults of this minute.
        std::ostringstream out;
        bool failedExpect = false;
        auto run = [&](const headless::Command& c) {
            auto r = runner.execute(c, "soak", out, failedExpect);
            EXPECT_TRUE(r.ok()) << r.error().message;
        };
        if (unit(chance) < 0.2) run(command(headless::CommandKind::Network, unit(chance) < 0.7));
        if (unit(chance) < 0.1) run(command(headless::CommandKind::AdsReady, unit(chance) < 0.8));
        if (unit(chance) < 0.5) {
            const double r = unit(chance);
            run(command(headless::CommandKind::AdsOutcome, false,
                        r < 0.6   ? headless::AdOutcome::Watched
                        : r < 0.85 ? headless::AdOutcome::Closed
                                   : headless::AdOutcome::DisplayFailure));
        }
        if (unit(chance) < 0.1) {
            run(command(headless::CommandKind::Background));
            run(command(headless::CommandKind::Clock, false, headless::AdOutcome::Watched, unit(chance) * 7200.0));
            run(command(headless::CommandKind::Foreground));
        }
        return !testing::Test::HasFailure();
    };
    std::ostringstream summaries;
    EXPECT_EQ(headless::runBot(runner, MINUTES, summaries, everyMinute), 0) << summaries.str().substr(0, 4000);
    RecordProperty("maxPoolList", static_cast<int>(maxPool));
    RecordProperty("maxTweens", static_cast<int>(maxTweens));
    RecordProperty("maxRoutines", static_cast<int>(maxRoutines));
    RecordProperty("maxObjects", static_cast<int>(maxObjects));
#ifndef IRON_SANITIZED_BUILD
    const long rssAfterDay = residentKilobytes();
    RecordProperty("residentKilobytesAfterHour", static_cast<int>(rssAfterHour));
    RecordProperty("residentKilobytesAfterDay", static_cast<int>(rssAfterDay));
    EXPECT_LE(rssAfterDay - rssAfterHour, 2048) << "resident memory after an hour " << rssAfterHour
                                                << " kB, after a day " << rssAfterDay << " kB";
#endif
    std::cout << "soak: " << MINUTES << " minutes; largest pool list " << maxPool << ", tweens " << maxTweens
              << ", routines " << maxRoutines << ", objects " << maxObjects << " (at start " << objectsAtStart
              << ")\n";
}

} // namespace
