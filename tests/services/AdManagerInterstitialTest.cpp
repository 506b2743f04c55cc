// Timed interstitials, the interstitial request itself, and the back-off
// reloads of failed loads.
#include "AdFixture.h"
#include "support/CaseName.h"

#include <cmath>

namespace {

using engine::AdErrorCode;
using engine::AdFormat;
using engine::LogLevel;
using engine::ShowOutcome;

// Drives the ad manager against the local ad service with time moved by fixed frames, and counts
// show and load requests to see what it asked for. A timed interstitial needs a full timer and
// then a tap, a direct request answers through its callbacks, and a failed load is asked for again
// after a growing delay. The fixture runs the set-up frame before a test body starts, so outcomes
// of the first loads have to be scripted in beforeFirstFrame.
class TimedInterstitialTest : public adtest::AdFixture {
protected:
    int interstitialShows() const { return services.ads->showRequests(AdFormat::Interstitial); }
};

TEST_F(TimedInterstitialTest, NoAttemptBeforeTheIntervalThenOneAtTheNextTapWhichRestartsTheTimer) {
    ASSERT_FLOAT_EQ(ads->interTimerMax, 120.0f);
    // Taps all through the first 119 seconds: no attempt.
    for (int second = 0; second < 119; ++second) {
        tap();
        // A tap takes two frames, so the rest of the second is shortened by two steps and each
        // pass lasts one second.
        engine::runFixedSeconds(engine, 1.0 - 2 * engine::FIXED_STEP);
    }
    EXPECT_EQ(interstitialShows(), 0);
    // 119 seconds plus 2 passes the 120 second interval.
    engine::runFixedSeconds(engine, 2.0);
    EXPECT_EQ(interstitialShows(), 0) << "a full timer waits for a tap";

    tap();
    EXPECT_EQ(interstitialShows(), 1);
    engine::runFixedFrames(engine, 1);
    EXPECT_FALSE(ads->isShowingAd) << "the shown interstitial has been closed";
    // The wait starts over at the tap that made the attempt.
    EXPECT_LT(ads->interTimerWait(), 1.0f);

    tap();
    EXPECT_EQ(interstitialShows(), 1) << "the next attempt waits for another full interval";
}

struct NotShownCase {
    const char* name;
    bool online;
    // False means that the loaded interstitial is taken away, so none is ready at the tap.
    bool filled;
};

class TimedInterstitialNotShownTest : public TimedInterstitialTest,
                                      public ::testing::WithParamInterface<NotShownCase> {};

TEST_P(TimedInterstitialNotShownTest, TheTapRestartsTheTimerAllTheSame) {
    const NotShownCase c = GetParam();
    if (!c.filled) services.ads->expireLoaded(AdFormat::Interstitial);
    engine.app().setNetworkReachable(c.online);
    engine::runFixedSeconds(engine, 121.0);
    ASSERT_GE(ads->interTimerWait(), 120.0f);
    tap();
    EXPECT_EQ(interstitialShows(), 0);
    EXPECT_FALSE(ads->isShowingAd);
    // A tap that could show nothing still uses up the full timer, so the next attempt is a whole
    // interval away and not at the next tap.
    EXPECT_LT(ads->interTimerWait(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(, TimedInterstitialNotShownTest,
                         ::testing::Values(NotShownCase{"Offline", false, true}, NotShownCase{"NoneReady", true, false}),
                         testsupport::CaseName());

TEST_F(TimedInterstitialTest, TapsDuringAFullScreenAdNeitherShowNorRestartTheTimer) {
    // Long enough for the video to be still on screen at 130 seconds, when the timer is already
    // full.
    services.ads->setShowSeconds(200.0);
    ads->ShowRewardVideo(nullptr, nullptr);
    engine::runFixedSeconds(engine, 130.0);
    ASSERT_TRUE(ads->isShowingAd);
    const float full = ads->interTimerWait();
    ASSERT_GE(full, 120.0f);
    tap();
    tap();
    EXPECT_EQ(interstitialShows(), 0);
    // The four frames of the two taps leave the value as it was: a full timer neither restarts nor
    // runs on.
    EXPECT_FLOAT_EQ(ads->interTimerWait(), full);

    ASSERT_TRUE(services.ads->finishShowing());
    // One frame lets the close reach the manager, which must clear its flag before a tap counts
    // again.
    engine::runFixedFrames(engine, 1);
    tap();
    EXPECT_EQ(interstitialShows(), 1) << "the first tap once the video is closed attempts one";
}

TEST_F(TimedInterstitialTest, AnIntervalOfZeroOrLessMakesEveryFreeTapAnAttempt) {
    for (float interval : {0.0f, -5.0f}) {
        // Both intervals share one scene, so shows are counted from here.
        const int before = interstitialShows();
        ads->interTimerMax = interval;
        for (int i = 0; i < 3; ++i) {
            tap();
            engine::runFixedFrames(engine, 1); // the interstitial is closed
        }
        EXPECT_EQ(interstitialShows(), before + 3) << "interval " << interval;
    }
}

class ShowInterstitialTest : public adtest::AdFixture {};

TEST_F(ShowInterstitialTest, TheCallbackGetsClosedWhenThePlayerClosesIt) {
    // Keeps the ad open across the check at 2 seconds and closes it before the one at 6, which
    // separates the paid impression from the close.
    services.ads->setShowSeconds(5.0);
    std::vector<InterVideoState> got;
    ads->ShowInterstitial([&](InterVideoState s) { got.push_back(s); }, [] { FAIL() << "one was ready"; });
    EXPECT_TRUE(ads->isShowingAd);
    engine::runFixedSeconds(engine, 2.0);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(countOf("Inter_complete"), 1) << "the impression is paid before the player closes it";
    engine::runFixedSeconds(engine, 4.0);
    EXPECT_EQ(got, std::vector<InterVideoState>{InterVideoState::Closed});
    EXPECT_FALSE(ads->isShowingAd);
    EXPECT_FALSE(ads->hasInterCallback());
    EXPECT_TRUE(logged(LogLevel::Info, "Interstitial dismissed"));
    EXPECT_TRUE(ads->InterstitialIsLoaded()) << "the next one is loaded after the close";
}

// Offline, the request ends in silence, so a caller must not wait for either callback before going
// on.
TEST_F(ShowInterstitialTest, OfflineNeitherTheCallbackNorOnFailIsCalled) {
    engine.app().setNetworkReachable(false);
    ads->ShowInterstitial([](InterVideoState) { FAIL(); }, [] { FAIL(); });
    engine::runFixedFrames(engine, 2);
    EXPECT_FALSE(ads->isShowingAd);
    EXPECT_EQ(services.ads->showRequests(AdFormat::Interstitial), 0);
}

TEST_F(ShowInterstitialTest, NoneReadyCallsOnFail) {
    services.ads->expireLoaded(AdFormat::Interstitial);
    int failures = 0;
    ads->ShowInterstitial([](InterVideoState) { FAIL(); }, [&] { ++failures; });
    // No frame has run: onFail is called before ShowInterstitial returns.
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(ads->isShowingAd);
}

TEST_F(ShowInterstitialTest, AFailureOfTheServiceIsCaughtAndClearsTheFlag) {
    // Set by hand because a flag that was already false could not show that the failure path
    // clears it.
    ads->isShowingAd = true; // left over from another full-screen ad
    services.ads->failNextCall();
    ads->ShowInterstitial([](InterVideoState) { FAIL(); }, [] { FAIL(); });
    EXPECT_FALSE(ads->isShowingAd);
}

TEST_F(ShowInterstitialTest, AFailedDisplayIsLoggedReloadedAndEndsTheShowing) {
    services.ads->queueOutcome(ShowOutcome::DisplayFailed);
    // Read before the request, so that exactly one reload can be told from the load of the set-up.
    const int loads = services.ads->loadRequests(AdFormat::Interstitial);
    ads->ShowInterstitial([](InterVideoState) { FAIL(); }, nullptr);
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(logged(LogLevel::Info, "Interstitial failed to display with error code: InternalError"));
    EXPECT_EQ(services.ads->loadRequests(AdFormat::Interstitial), loads + 1);
    EXPECT_FALSE(ads->isShowingAd) << "nothing is on screen";
    EXPECT_FALSE(ads->hasInterCallback()) << "nothing will close";
    EXPECT_FALSE(popup->activeSelf()) << "the player asked for nothing";
}

TEST_F(ShowInterstitialTest, AShowRefusedWhileAnotherAdIsOnScreenKeepsTheShowing) {
    services.ads->setShowSeconds(10.0);
    ads->ShowRewardVideo(nullptr, nullptr);
    ASSERT_TRUE(services.ads->showing());
    ads->ShowInterstitial([](InterVideoState) { FAIL(); }, nullptr);
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(logged(LogLevel::Info, "Interstitial failed to display with error code: FullscreenAdAlreadyShowing"));
    // The flag belongs to whichever ad is on screen. Clearing it on this refusal would let timed
    // interstitials through while the video still plays, so only the refused request's callback is
    // dropped.
    EXPECT_TRUE(ads->isShowingAd) << "the video is still on screen";
    EXPECT_FALSE(ads->hasInterCallback());
    engine::runFixedSeconds(engine, 11.0);
    EXPECT_FALSE(ads->isShowingAd) << "until it is closed";
}

// ---- Back-off -----------------------------------------------------------------

struct BackOffCase {
    const char* name;
    AdFormat format;
    // The start of the log line; the name of the error code follows it directly, as in "error
    // code: NoFill".
    const char* failureLine;
};

class BackOffTest : public adtest::AdFixture, public ::testing::WithParamInterface<BackOffCase> {
protected:
    // Seven failures cover the first load and six reloads, so the seventh reload succeeds. They
    // are queued here because the set-up frame already asks for the first load.
    void beforeFirstFrame() override { services.ads->failNextLoads(GetParam().format, AdErrorCode::NoFill, 7); }

    // Frame times of the load requests of the format from now on, until
    // `count` more have been made.
    std::vector<double> nextLoadTimes(int count) {
        std::vector<double> times;
        int seen = services.ads->loadRequests(GetParam().format);
        // The time limit ends the wait if reloads stop coming. The seven delays expected below add
        // up to 190 seconds.
        while (static_cast<int>(times.size()) < count && engine.time().time() < 1000.0) {
            engine::runFixedFrames(engine, 1);
            const int now = services.ads->loadRequests(GetParam().format);
            // Adds one entry per request, so two requests in one frame give the same time twice
            // and are not merged.
            for (; seen < now; ++seen) times.push_back(engine.time().time());
        }
        return times;
    }
    int retryAttempt() const {
        return GetParam().format == AdFormat::Interstitial ? ads->interstitialRetryAttempt : ads->rewardedRetryAttempt;
    }
};

TEST_P(BackOffTest, DelaysDoubleUpToSixtyFourSecondsAndResetAfterASuccess) {
    const BackOffCase c = GetParam();
    double last = engine.time().time(); // the first load was asked for in the first frame
    const std::vector<double> times = nextLoadTimes(7);
    ASSERT_EQ(times.size(), 7u);
    // Two to the power of the attempt, with the power held at 6: attempt 1 waits 2 seconds,
    // attempt 6 waits 64, and attempt 7 waits 64 again instead of 128.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Two frames of tolerance, since results and retries are both handled on frame boundaries.
        EXPECT_NEAR(times[i] - last, expected[i], 2 * engine::FIXED_STEP) << "retry " << i + 1;
        last = times[i];
    }
    EXPECT_TRUE(logged(LogLevel::Info, std::string(c.failureLine) + "NoFill"));
    // The seventh reload succeeds when it completes, in the next frame.
    engine::runFixedFrames(engine, 1);
    EXPECT_EQ(retryAttempt(), 0);

    // A later failure starts again at 2 seconds.
    services.ads->failNextLoads(c.format, AdErrorCode::NetworkTimeout, 1);
    // Showing the loaded ad and closing it makes the manager load the next one, and that load is
    // the one scripted to fail.
    services.ads->queueOutcome(ShowOutcome::ClosedEarly);
    if (c.format == AdFormat::Interstitial)
        ads->ShowInterstitial(nullptr, nullptr);
    else
        ads->ShowRewardVideo(nullptr, nullptr);
    const std::vector<double> after = nextLoadTimes(2); // the reload on close, then the retry
    ASSERT_EQ(after.size(), 2u);
    // Without the reset after the success this gap would still be 64 seconds.
    EXPECT_NEAR(after[1] - after[0], 2.0, 2 * engine::FIXED_STEP);
    EXPECT_TRUE(logged(LogLevel::Info, std::string(c.failureLine) + "NetworkTimeout"));
}

INSTANTIATE_TEST_SUITE_P(, BackOffTest,
                         ::testing::Values(BackOffCase{"Interstitial", AdFormat::Interstitial,
                                                       "Interstitial failed to load with error code: "},
                                           BackOffCase{"Rewarded", AdFormat::Rewarded,
                                                       "Rewarded ad failed to load with error code: "}),
                         testsupport::CaseName());

} // namespace

namespace {

// ---- Banner set-up --------------------------------------------------------------

struct BannerCase {
    const char* name;
    bool adsBanner;
};

class BannerSetUpTest : public adtest::AdFixture, public ::testing::WithParamInterface<BannerCase> {
protected:
    void SetUp() override {
        // Replaces the fixture's SetUp, so the scene is built once. The setting goes in through
        // the callback because build also runs the set-up frame, and a later change would miss it.
        build([](AdManager& a) { a.adsBanner = GetParam().adsBanner; });
    }
};

TEST_P(BannerSetUpTest, TheBannerIsAlwaysConfiguredButShownOnlyWhenAllowed) {
    const auto& net = *services.ads;
    EXPECT_EQ(net.sdkKey(), std::string(86, 'k'));
    EXPECT_TRUE(net.isInitialized());
    EXPECT_TRUE(net.bannerCreated());
    EXPECT_EQ(net.bannerPosition(), engine::BannerPosition::BottomCenter);
    EXPECT_EQ(net.bannerExtraParameter("adaptive_banner"), "false");
    const engine::AdColor bg = net.bannerBackground();
    // White with zero alpha, so the background is fully transparent.
    EXPECT_EQ((std::vector<float>{bg.r, bg.g, bg.b, bg.a}), (std::vector<float>{1, 1, 1, 0}));
    EXPECT_EQ(net.bannerShown(), GetParam().adsBanner);
    EXPECT_TRUE(logged(engine::LogLevel::Error, "Init banner"));
    // Logged in both cases, so this line does not tell whether the banner is on screen;
    // bannerShown does.
    EXPECT_TRUE(logged(engine::LogLevel::Info, "showbanner"));
    // The full-screen formats are loaded after the banner.
    EXPECT_EQ(net.loadRequests(engine::AdFormat::Interstitial), 1);
    EXPECT_EQ(net.loadRequests(engine::AdFormat::Rewarded), 1);
}

INSTANTIATE_TEST_SUITE_P(, BannerSetUpTest,
                         ::testing::Values(BannerCase{"Allowed", true}, BannerCase{"Off", false}),
                         testsupport::CaseName());

} // namespace
