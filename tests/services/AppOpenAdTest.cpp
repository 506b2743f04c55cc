// The app-open ad shown when the app comes back: its age limit, the
// conditions that keep it away, and what happens around a show.
#include "AdFixture.h"
#include "support/CaseName.h"

#include <chrono>

namespace {

using engine::AdErrorCode;
using engine::AdFormat;
using engine::AppState;
using engine::LogLevel;
using std::chrono::hours;
using std::chrono::minutes;

// Sends app state changes to the ad manager and counts app-open loads and shows. A return to the
// foreground shows the loaded ad if it is young enough, showing is allowed, the network is
// reachable and no full-screen ad is up; with no usable ad it requests one instead. The request is
// counted at once, but the ad is loaded only after a frame. Leaving the app can also destroy the
// loaded ad. The load count starts at 1 from set-up, so the expected totals include that request.
class AppOpenAdTest : public adtest::AdFixture {
protected:
    void report(AppState state) { services.appState->report(state); }
    int appOpenLoads() const { return services.ads->loadRequests(AdFormat::AppOpen); }
    int appOpenShows() const { return services.ads->showRequests(AdFormat::AppOpen); }
};

TEST_F(AppOpenAdTest, SetUpRequestsOneAdAndStampsItsLoadTime) {
    EXPECT_EQ(appOpenLoads(), 1);
    EXPECT_TRUE(ads->IsAdAvailable());
    EXPECT_EQ(ads->loadTime(), clock->utcNow());
}

class AppOpenAdsOffTest : public AppOpenAdTest {
protected:
    // The switch is set in the initializer passed to build(), so that it is already off for the
    // manager's set-up; changing it after the fixture was built would test nothing about the first
    // request.
    void SetUp() override { build([](AdManager& a) { a.adsOpen = false; }); }
};

// The switch governs returns to the app and not the initial load.
TEST_F(AppOpenAdsOffTest, SetUpStillRequestsTheFirstAd) { EXPECT_EQ(appOpenLoads(), 1); }

struct AgeCase {
    const char* name;
    minutes age;
    bool shown;
};

class AppOpenAgeTest : public AppOpenAdTest, public ::testing::WithParamInterface<AgeCase> {};

// The limit is exclusive. At 3 h 59 min the ad is shown and the load count stays 1; at exactly 4 h
// nothing is shown and the count becomes 2.
TEST_P(AppOpenAgeTest, OnlyAnAdYoungerThanFourHoursIsShown) {
    const AgeCase c = GetParam();
    clock->advance(c.age);
    // Going to the background with no ad on screen leaves the loaded ad alone, or the youngest
    // case would have nothing to show.
    report(AppState::Background);
    report(AppState::Foreground);
    EXPECT_TRUE(logged(LogLevel::Info, "App State is Foreground"));
    EXPECT_EQ(appOpenShows(), c.shown ? 1 : 0);
    // Checked before a frame runs, so the shown ad has not closed yet and its successor is not in
    // the count.
    EXPECT_EQ(appOpenLoads(), c.shown ? 1 : 2) << "a stale ad is replaced by a new request";
    engine::runFixedFrames(engine, 1);
    EXPECT_FALSE(ads->isShowingAd);
}

INSTANTIATE_TEST_SUITE_P(, AppOpenAgeTest,
                         ::testing::Values(AgeCase{"ThreeHoursFiftyNine", hours(3) + minutes(59), true},
                                           AgeCase{"ExactlyFourHours", hours(4), false},
                                           AgeCase{"FiveHours", hours(5), false}),
                         testsupport::CaseName());

TEST_F(AppOpenAdTest, AStaleAdIsReplacedAndTheNewOneShownOnTheNextReturn) {
    clock->advance(hours(4));
    report(AppState::Foreground);
    // The return that finds the stale ad only requests a new one; the player sees no ad until the
    // following return.
    EXPECT_EQ(appOpenShows(), 0);
    engine::runFixedFrames(engine, 1); // the new ad loads
    report(AppState::Foreground);
    EXPECT_EQ(appOpenShows(), 1);
}

// Each case turns off one condition and leaves the other on, so each is shown to be enough to
// block by itself.
struct BlockedCase {
    const char* name;
    bool adsOpen;
    bool online;
};

class AppOpenBlockedTest : public AppOpenAdTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(AppOpenBlockedTest, NothingIsShownAndNoAdIsRequested) {
    const BlockedCase c = GetParam();
    ads->adsOpen = c.adsOpen;
    engine.app().setNetworkReachable(c.online);
    clock->advance(hours(5)); // even a stale ad is not replaced
    report(AppState::Foreground);
    engine::runFixedFrames(engine, 1);
    EXPECT_EQ(appOpenShows(), 0);
    // Still the single request from set-up. Without the block, the five-hour-old ad would have
    // raised this to 2.
    EXPECT_EQ(appOpenLoads(), 1);
}

INSTANTIATE_TEST_SUITE_P(, AppOpenBlockedTest,
                         ::testing::Values(BlockedCase{"AdsOpenFalse", false, true},
                                           BlockedCase{"Offline", true, false}),
                         testsupport::CaseName());

TEST_F(AppOpenAdTest, ClosingTheAdClearsTheFlagAndRequestsTheNextAtOnce) {
    // A long show leaves time to look at the flag while the ad is still on screen.
    services.ads->setShowSeconds(10.0);
    report(AppState::Foreground);
    EXPECT_FALSE(ads->isShowingAd) << "the flag waits for the presented event";
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(ads->isShowingAd);
    engine::runFixedSeconds(engine, 10.0);
    EXPECT_FALSE(ads->isShowingAd);
    // One request from set-up and one from the closing. The new ad becomes available only after
    // the next frame.
    EXPECT_EQ(appOpenLoads(), 2);
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(ads->IsAdAvailable());
}

TEST_F(AppOpenAdTest, AReturnDuringAnotherFullScreenAdShowsNothing) {
    services.ads->setShowSeconds(30.0);
    ads->ShowInterstitial(nullptr, nullptr);
    engine::runFixedFrames(engine, 1);
    // The loaded ad is fresh here, so the interstitial on screen is the only thing holding it
    // back.
    report(AppState::Foreground); // back from a click on the interstitial
    EXPECT_EQ(appOpenShows(), 0);
}

TEST_F(AppOpenAdTest, LeavingDuringARewardedVideoDiscardsTheLoadedAd) {
    services.ads->setShowSeconds(30.0);
    ads->ShowRewardVideo(nullptr, nullptr);
    engine::runFixedFrames(engine, 1);
    // Makes sure an ad was loaded, since otherwise its absence after leaving would prove nothing.
    ASSERT_TRUE(ads->ad());
    report(AppState::Background);
    EXPECT_FALSE(ads->ad());
    EXPECT_EQ(services.ads->liveAppOpenAds(), 0) << "the ad was destroyed";

    report(AppState::Foreground);
    // With the ad discarded, the return requests a second one but cannot show it yet.
    EXPECT_EQ(appOpenLoads(), 2);
    EXPECT_EQ(appOpenShows(), 0);
    // Loads the replacement. The next return therefore has a fresh ad, and only the running video
    // keeps it away.
    engine::runFixedFrames(engine, 1);
    report(AppState::Foreground);
    EXPECT_EQ(appOpenShows(), 0) << "the video is still on screen";

    // Ends the video without waiting out its 30 seconds; the frame after it delivers the closing,
    // which lets the next return show the ad.
    services.ads->finishShowing();
    engine::runFixedFrames(engine, 1);
    report(AppState::Foreground);
    EXPECT_EQ(appOpenShows(), 1);
}

TEST_F(AppOpenAdTest, AFailedLoadIsLoggedAndTheReturnAfterItRequestsAgain) {
    // Makes the ad from set-up stale, so that the return asks for a replacement and meets the
    // failure prepared below.
    clock->advance(hours(5));
    services.ads->failNextLoads(AdFormat::AppOpen, AdErrorCode::NoFill, 1);
    report(AppState::Foreground); // requests a replacement, which fails
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(logged(LogLevel::Info, "Failed to load the ad. (reason: NoFill)"));
    EXPECT_FALSE(ads->IsAdAvailable());

    report(AppState::Foreground);
    // Set-up, the failed replacement and this return make three. The failure itself triggered no
    // retry, or the count would be higher.
    EXPECT_EQ(appOpenLoads(), 3);
    EXPECT_EQ(appOpenShows(), 0);
    engine::runFixedFrames(engine, 1);
    report(AppState::Foreground);
    EXPECT_EQ(appOpenShows(), 1);
}

TEST_F(AppOpenAdTest, AFailureToPresentDropsTheAdAndRequestsAnother) {
    services.ads->queueOutcome(engine::ShowOutcome::DisplayFailed);
    report(AppState::Foreground);
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(logged(LogLevel::Info, "Failed to present the ad (reason: The ad could not be displayed.)"));
    EXPECT_FALSE(ads->isShowingAd);
    // The replacement is requested by the failure itself, without waiting for another return to
    // the app.
    EXPECT_EQ(appOpenLoads(), 2);
}

TEST_F(AppOpenAdTest, LeavingWhileTheAppOpenAdIsOnScreenEndsItsShow) {
    services.ads->setShowSeconds(30.0);
    report(AppState::Foreground);
    engine::runFixedFrames(engine, 1);
    ASSERT_TRUE(ads->isShowingAd);
    report(AppState::Background);
    // The closing of the destroyed ad is given a frame to arrive. If it never came, isShowingAd
    // would stay true and block later app-open ads.
    engine::runFixedFrames(engine, 1);
    EXPECT_FALSE(ads->isShowingAd) << "a destroyed ad reports its closing, so the flag never sticks";
    EXPECT_FALSE(services.ads->showing());
}

} // namespace
