// The analytics controller: events with and without parameters, the
// dependency check, and the remote configuration fetch with its hand-over
// of "Time_Inter" to the ad manager.
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/services/LocalServices.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using engine::DependencyStatus;
using engine::EventParameter;
using engine::FetchOutcome;
using engine::LogLevel;

// Drives the analytics controller and the ad manager together in a small scene with local
// services, and checks the events stored, the lines logged and the interval the ad manager ends up
// with. The fixture's engine, log, manual clock and services are shared by its helpers. A test
// first scripts the services, then calls build(), whose frame runs the dependency check and can
// start a fetch, then settleFetches() to let the result arrive. Scripting after build() would come
// too late for that first fetch.
class AnalyticsControllerTest : public ::testing::Test {
protected:
    engine::Engine engine;
    std::shared_ptr<engine::CapturingLogSink> log = std::make_shared<engine::CapturingLogSink>();
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::LocalServices services;
    AnalyticsController* controller = nullptr;
    AdManager* ads = nullptr;

    // Stops short of building the scene, so that each test can still set remote values, a fetch
    // outcome or a dependency status.
    void SetUp() override {
        engine.log().setSink(log);
        engine.setClock(clock);
        services = engine::installLocalServices(engine);
    }

    // The scene; its first frame runs the dependency check.
    void build() {
        controller = &engine.createObject("Analytics").addComponent<AnalyticsController>();
        // Without a banner the ad manager sends no event of its own here.
        ads = &engine.createObject("Ads").addComponentWith<AdManager>([](AdManager& a) { a.adsBanner = false; });
        engine::runFixedFrames(engine, 1);
    }

    // Lets every fetch finish its read, then one frame hands it over.
    void settleFetches() {
        // The wait has to come first: a frame run while the read is still going on would have no
        // result to hand over, and the checks after it would depend on thread timing.
        services.remoteConfig->waitForFetches();
        engine::runFixedFrames(engine, 1);
    }
};

TEST_F(AnalyticsControllerTest, OneParamEventsAreSentBareAndLogged) {
    build();
    controller->LogEventWithOneParam("reward_complete");
    const auto events = services.events->ofKind(engine::StoredKind::Event);
    // An assertion that stops the test, since events[0] is read next. A count of one also shows
    // that building the scene stored no event of its own.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "reward_complete");
    EXPECT_TRUE(events[0].parameters.empty());
    // Exact equality can hold because nothing moves the manual clock between the sending and this
    // check.
    EXPECT_EQ(events[0].timeMs, clock->utcMillisSinceEpoch());
    EXPECT_TRUE(log->contains(LogLevel::Info, "LogEvent reward_complete"));
}

TEST_F(AnalyticsControllerTest, TableEntriesBecomeTextParametersInOrder) {
    build();
    controller->LogEventWithParameter("object_unlocked", {{"ID", AnalyticsValue{12}}});
    // The keys are deliberately out of alphabetical order, so a table that sorted them would give
    // a, b, c and fail below. The values cover text, a fraction and a negative integer; 0.1 must
    // become "0.1", not the "0.100000" that std::to_string gives.
    controller->LogEventWithParameter("mixed", {{"b", AnalyticsValue{std::string("x y")}},
                                                {"a", AnalyticsValue{0.1}},
                                                {"c", AnalyticsValue{-3}}});
    const auto events = services.events->ofKind(engine::StoredKind::Event);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "object_unlocked");
    EXPECT_EQ(events[0].parameters, (std::vector<EventParameter>{{"ID", std::string("12")}}));
    EXPECT_EQ(events[1].parameters, (std::vector<EventParameter>{{"b", std::string("x y")},
                                                                 {"a", std::string("0.1")},
                                                                 {"c", std::string("-3")}}));
    // Entries with parameters are expected at error level, unlike the info line of an event
    // without any.
    EXPECT_TRUE(log->contains(LogLevel::Error, "LogEvent object_unlocked- Key = ID -  Value =12"));
    EXPECT_TRUE(log->contains(LogLevel::Error, "LogEvent mixed- Key = a -  Value =0.1"));
}

TEST_F(AnalyticsControllerTest, AnEmptyTableSendsAndLogsNothing) {
    build();
    // The first frame logs lines of its own, such as "Fetching data...", which would make the
    // emptiness check below fail.
    log->clear();
    controller->LogEventWithParameter("object_unlocked", {});
    EXPECT_EQ(services.events->count(), 0u);
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(AnalyticsControllerTest, StartLevelEventsCarryTheNumberInTheirName) {
    build();
    controller->LogStartLevel(3);
    EXPECT_EQ(services.events->eventNames(), std::vector<std::string>{"start_level_3"});
    // The logged text has spaces that the stored event name, start_level_3, does not.
    EXPECT_TRUE(log->contains(LogLevel::Info, " LogEvent start_level_ 3"));
}

TEST_F(AnalyticsControllerTest, ASuccessfulFetchHandsTimeInterToTheAdManagerOnTheFrameThread) {
    services.remoteConfig->serve("Time_Inter", "45");
    build();
    EXPECT_TRUE(services.analytics->defaultAppInitialized());
    EXPECT_TRUE(log->contains(LogLevel::Info, "Fetching data..."));
    services.remoteConfig->waitForFetches();
    // The read is over, but nothing changes outside the frame loop.
    EXPECT_FLOAT_EQ(ads->interTimerMax, 120.0f);
    EXPECT_FALSE(controller->isFetchDOne());
    // This frame delivers the finished read: the interval goes from 120 to 45 and the done flag
    // turns true together.
    engine::runFixedFrames(engine, 1);
    EXPECT_FLOAT_EQ(ads->interTimerMax, 45.0f);
    EXPECT_TRUE(controller->isFetchDOne());
    EXPECT_TRUE(log->contains(LogLevel::Info, "Fetch completed successfully!"));
    EXPECT_TRUE(log->contains(LogLevel::Info, "Remote data loaded and ready (last fetch time 2026-01-01 00:00:00 UTC)."));
}

// A "Time_Inter" no game could run on makes the fetch a failed one, named
// with its value at error level: the interval stays as it was; a later
// fetch of a good value is taken.
TEST_F(AnalyticsControllerTest, AnIntervalOutsideASaneRangeFailsTheFetchAndKeepsTheInterval) {
    // Searches error lines only, and for a part of the text, so a message may carry more words
    // around the expected ones.
    const auto said = [&](const std::string& text) {
        for (const auto& line : log->lines())
            if (line.level == LogLevel::Error && line.text.find(text) != std::string::npos) return true;
        return false;
    };
    // Covers signs, zero, non-numbers, trailing text and range. "1e999" is too large for a double,
    // while "1e308" fits but is far over the limit; "nan" compares false with everything, so a
    // test for "too small or too large" alone would let it through.
    for (const char* value : {"-1", "0", "-0", "x", "1e308", "1e999", "inf", "nan", "86401", "", "45 s"}) {
        SCOPED_TRACE(value);
        // A new engine for each value, because the good fetch at the end of a round leaves the
        // interval at 86400 and the next round must start from 120.
        engine::Engine fresh;
        fresh.log().setSink(log);
        fresh.setClock(clock);
        auto local = engine::installLocalServices(fresh);
        local.remoteConfig->serve("Time_Inter", value);
        // The log is shared between rounds, and the "stays 120" message is the same in each, so
        // old lines could satisfy the checks.
        log->clear();
        auto& c = fresh.createObject("Analytics").addComponent<AnalyticsController>();
        auto& a = fresh.createObject("Ads").addComponentWith<AdManager>([](AdManager& m) { m.adsBanner = false; });
        engine::runFixedFrames(fresh, 1);
        local.remoteConfig->waitForFetches();
        engine::runFixedFrames(fresh, 1);
        EXPECT_FLOAT_EQ(a.interTimerMax, 120.0f);
        EXPECT_FALSE(c.isFetchDOne());
        EXPECT_TRUE(said(std::string("\"Time_Inter\" is \"") + value + "\", not a number of seconds above 0 and at most 86400"))
            << testing::PrintToString(log->texts());
        EXPECT_TRUE(said("the interval between interstitials stays 120"));
        EXPECT_FALSE(log->contains(LogLevel::Info, "Remote data loaded and ready (last fetch time 2026-01-01 00:00:00 UTC)."));

        // The largest accepted value; with 86401 refused above, the limit is pinned from both
        // sides. The same controller fetches again, so a refused value does not block later ones.
        local.remoteConfig->serve("Time_Inter", "86400");
        c.FetchDataAsync();
        local.remoteConfig->waitForFetches();
        engine::runFixedFrames(fresh, 1);
        EXPECT_FLOAT_EQ(a.interTimerMax, 86400.0f);
        EXPECT_TRUE(c.isFetchDOne());
    }
}

struct FailedFetchCase {
    const char* name;
    FetchOutcome outcome;
    // Compared as a whole list, so order matters and an extra line fails the case.
    std::vector<std::string> lines; // info lines after "Fetching data..."
};

class FailedFetchTest : public AnalyticsControllerTest, public ::testing::WithParamInterface<FailedFetchCase> {};

TEST_P(FailedFetchTest, IsLoggedAndKeepsTheInterval) {
    const FailedFetchCase c = GetParam();
    services.remoteConfig->serve("Time_Inter", "45");
    // The hour shows in the throttled case: a clock at 00:00:00 gives "throttled until 01:00:00".
    services.remoteConfig->setNextFetchOutcome(c.outcome, std::chrono::hours(1));
    build();
    ASSERT_TRUE(log->contains(LogLevel::Info, "Fetching data..."));
    // The fetch's read ends on another thread; its result reaches the frame
    // loop no earlier than the next frame.
    log->clear();
    settleFetches();
    EXPECT_EQ(log->texts(), c.lines);
    // The 45 was served, so an unchanged 120 shows that the failed outcome kept it from being
    // applied.
    EXPECT_FLOAT_EQ(ads->interTimerMax, 120.0f);
    EXPECT_FALSE(controller->isFetchDOne());
}

// In the pending case the "completed successfully" line appears although the fetch does not count
// as done, so that line alone is no proof of success.
INSTANTIATE_TEST_SUITE_P(
    , FailedFetchTest,
    ::testing::Values(
        FailedFetchCase{"Error", FetchOutcome::Error, {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
        FailedFetchCase{"Throttled",
                        FetchOutcome::Throttled,
                        {"Fetch encountered an error.", "Fetch throttled until 2026-01-01 01:00:00 UTC"}},
        FailedFetchCase{"Invalid", FetchOutcome::Invalid, {"Fetch encountered an error."}},
        FailedFetchCase{"Pending", FetchOutcome::Pending, {"Fetch completed successfully!", "Latest Fetch call still pending."}},
        FailedFetchCase{"Canceled", FetchOutcome::Canceled, {"Fetch canceled.", "Fetch failed for unknown reason"}}),
    testsupport::CaseName());

TEST_F(AnalyticsControllerTest, AnUnavailableDependencyMakesNoFetchAndEventsStillGo) {
    services.analytics->setDependencyStatus(DependencyStatus::UnavailableMissing);
    services.remoteConfig->serve("Time_Inter", "45");
    build();
    // Run even though no fetch is expected: one started by mistake would get the chance to finish
    // and change the interval.
    settleFetches();
    EXPECT_EQ(services.remoteConfig->fetchesStarted(), 0);
    EXPECT_FALSE(log->contains(LogLevel::Info, "Fetching data..."));
    EXPECT_TRUE(log->contains(LogLevel::Error, "Could not resolve all analytics dependencies: UnavailableMissing"));
    EXPECT_FLOAT_EQ(ads->interTimerMax, 120.0f);
    controller->LogEventWithOneParam("click_free_object");
    EXPECT_EQ(services.events->eventNames(), std::vector<std::string>{"click_free_object"});
}

TEST_F(AnalyticsControllerTest, ShowDataLogsTheTestValue) {
    services.remoteConfig->serve("test", "30");
    build();
    // The served value has to be handed over before ShowData() can log it.
    settleFetches();
    controller->ShowData();
    EXPECT_TRUE(log->contains(LogLevel::Info, "ads_countdown_time: 30"));
}

TEST_F(AnalyticsControllerTest, TheFirstControllerIsKeptAcrossSceneLoadsAndALaterOneLeaves) {
    build();
    EXPECT_EQ(AnalyticsController::instance(), controller);
    engine::Object& second = engine.createObject("SecondController");
    second.addComponent<AnalyticsController>();
    // Gives the second controller a frame in which to leave before the count.
    engine::runFixedFrames(engine, 1);
    EXPECT_EQ(engine.findObjectsOfType<AnalyticsController>().size(), 1u);
    EXPECT_EQ(AnalyticsController::instance(), controller);

    // The new scene is empty, so whatever is found afterwards outlived the load. The missing ad
    // manager shows that the old scene really went; `ads` must not be used from here on.
    engine.loadScene([](engine::Engine&) {});
    EXPECT_EQ(AnalyticsController::instance(), controller);
    EXPECT_EQ(engine.findObjectOfType<AdManager>(), nullptr);
}

} // namespace
