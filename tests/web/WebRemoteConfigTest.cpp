// The web build's remote configuration, with the page's request replaced
// by a stand-in that answers when the test says so.
#include "frontend/web/portable/WebRemoteConfig.h"

#include <gtest/gtest.h>

namespace {

using engine::LastFetchStatus;
using engine::ServiceTask;
using web::WebRemoteConfig;

// Each request the config makes lands in pending as its completion callback, so a test decides
// when, and whether, it is answered. The config's callbacks capture this fixture, so config is
// declared last and destroyed first, while the queue, clock and pending list still exist.
struct WebRemoteConfigTest : ::testing::Test {
    std::shared_ptr<engine::ServiceQueue> queue = std::make_shared<engine::ServiceQueue>();
    engine::WallTime now{std::chrono::seconds{1'767'225'600}};
    std::vector<std::function<void(WebRemoteConfig::Answer)>> pending;
    // The clock callback reads now at each call, so adding to now ages what was fetched.
    std::unique_ptr<WebRemoteConfig> config = std::make_unique<WebRemoteConfig>(
        [this](auto done) { pending.push_back(std::move(done)); }, queue, [this] { return now; });

    // Answers the oldest request first. The callback leaves the list before it runs, so a request
    // started from inside it could append to pending without disturbing this one.
    void answer(WebRemoteConfig::Answer a) {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(std::move(a));
    }
};

TEST_F(WebRemoteConfigTest, AServedObjectBecomesTheValuesAfterActivation) {
    auto task = config->fetchAsync(std::chrono::seconds{0});
    EXPECT_EQ(config->info().lastFetchStatus, LastFetchStatus::Pending);
    answer({true, R"({"Time_Inter": "45", "flag": true, "count": 3})", ""});
    // The answer settles the task on the frame loop, when the queue is drained.
    EXPECT_FALSE(task->isCompleted());
    queue->drain(0.0);
    ASSERT_TRUE(task->isCompletedSuccessfully());
    EXPECT_EQ(config->info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(config->info().fetchTime, now);
    // A completed fetch merely stages its values; until activateAsync runs, the key still reads as
    // empty text.
    EXPECT_EQ(config->getValue("Time_Inter").stringValue(), ""); // not active yet
    config->activateAsync();
    EXPECT_EQ(config->getValue("Time_Inter").doubleValue(), 45.0);
    // JSON booleans and numbers are readable as text too, not just strings.
    EXPECT_EQ(config->getValue("flag").stringValue(), "true");
    EXPECT_EQ(config->getValue("count").stringValue(), "3");
}

TEST_F(WebRemoteConfigTest, AFailedFetchFaultsAndKeepsTheEarlierValues) {
    config->fetchAsync(std::chrono::seconds{0});
    answer({true, R"({"Time_Inter": "45"})", ""});
    queue->drain(0.0);
    config->activateAsync();
    // Three ways to fail: the request itself, valid JSON that is not an object, and a body that is
    // not JSON.
    const std::vector<WebRemoteConfig::Answer> failures = {
        {false, "", "Failed to fetch"}, {true, "[1, 2]", ""}, {true, "<html>", ""}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.ok ? failure.body : failure.error);
        auto task = config->fetchAsync(std::chrono::seconds{0});
        answer(failure);
        queue->drain(0.0);
        EXPECT_TRUE(task->isFaulted());
        EXPECT_EQ(config->info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(config->info().lastFetchFailureReason, engine::FetchFailureReason::Error);
        EXPECT_FALSE(config->lastError().empty());
        // Activating after a failed fetch must not replace the earlier 45 with nothing.
        config->activateAsync();
        EXPECT_EQ(config->getValue("Time_Inter").doubleValue(), 45.0);
    }
}

TEST_F(WebRemoteConfigTest, AFetchYoungerThanTheCacheAgeAsksNoServer) {
    config->fetchAsync(std::chrono::seconds{0});
    answer({true, R"({"k": "v"})", ""});
    queue->drain(0.0);
    now += std::chrono::seconds{30};
    // The values are 30 seconds old and 60 are allowed, so no request is made, yet the task still
    // completes once the queue is drained.
    auto cached = config->fetchAsync(std::chrono::seconds{60});
    EXPECT_TRUE(pending.empty());
    queue->drain(0.0);
    EXPECT_TRUE(cached->isCompletedSuccessfully());
    now += std::chrono::seconds{60};
    // Now 90 seconds have passed since the served answer, more than the 60 allowed, so a request
    // goes out.
    config->fetchAsync(std::chrono::seconds{60});
    EXPECT_EQ(pending.size(), 1u);
}

TEST_F(WebRemoteConfigTest, AnAnswerAfterTheServiceIsGoneDoesNothing) {
    auto task = config->fetchAsync(std::chrono::seconds{0});
    // The callback in pending outlives the config, so it must notice that its owner is gone. The
    // task then stays uncompleted, even after a drain.
    config.reset();
    answer({true, R"({"k": "v"})", ""});
    queue->drain(0.0);
    EXPECT_FALSE(task->isCompleted());
}

} // namespace
