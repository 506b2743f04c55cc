// Rewarded videos: the requester's callback, the no-video pop-up, and the
// events of a watched video.
#include "AdFixture.h"
#include "support/CaseName.h"

namespace {

using engine::AdFormat;
using engine::ShowOutcome;

// Drives ShowRewardVideo through each way a request can end and checks who gets told. A show marks
// isShowingAd at once, and the frames run afterwards deliver the ad's events, which settle the
// flag, the callback and the next load. When no video can start, the pop-up and the fail callback
// take the place of the show. Outcomes are queued on the local ads service before the request,
// because the show that follows uses them up.
class AdManagerRewardTest : public adtest::AdFixture {};

TEST_F(AdManagerRewardTest, AWatchedVideoCallsBackOnceWithWatched) {
    ASSERT_TRUE(ads->VideoRewardIsLoaded());
    std::vector<RewardVideoState> got;
    int failures = 0;
    ads->ShowRewardVideo([&](RewardVideoState s) { got.push_back(s); }, [&] { ++failures; });
    EXPECT_TRUE(ads->isShowingAd);
    engine::runFixedFrames(engine, 2);

    // Comparing the whole vector checks the state and the count together: a second call or a
    // different state would both fail here.
    EXPECT_EQ(got, std::vector<RewardVideoState>{RewardVideoState::Watched});
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(ads->isShowingAd);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(countOf("reward_complete"), 1);
    // The next video is requested as soon as this one is closed.
    EXPECT_TRUE(ads->VideoRewardIsLoaded());
}

TEST_F(AdManagerRewardTest, AVideoClosedEarlyNeverCallsBackAndALaterRequestReplacesTheCallback) {
    // The queued outcome covers one show only, so the second video below plays to its end without
    // further set-up.
    services.ads->queueOutcome(ShowOutcome::ClosedEarly);
    int first = 0, second = 0;
    ads->ShowRewardVideo([&](RewardVideoState) { ++first; }, nullptr);
    engine::runFixedFrames(engine, 2);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(ads->isShowingAd);
    EXPECT_EQ(countOf("reward_complete"), 0);

    ads->ShowRewardVideo([&](RewardVideoState) { ++second; }, nullptr);
    engine::runFixedFrames(engine, 2);
    // The first requester stays at 0 even though a video was now watched: its callback was
    // replaced and not queued behind the new one.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdManagerRewardTest, AFailedDisplayEndsTheShowingDropsTheCallbackAndTellsThePlayer) {
    services.ads->queueOutcome(ShowOutcome::DisplayFailed);
    int calls = 0;
    // Taken before the show, so the later "+ 1" counts only the request made because of the failed
    // display.
    const int loadsBefore = services.ads->loadRequests(AdFormat::Rewarded);
    // Hidden first, so that finding it active afterwards can only be the work of the failure.
    popup->setActive(false);
    ads->ShowRewardVideo([&](RewardVideoState) { ++calls; }, nullptr);
    engine::runFixedFrames(engine, 2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ads->isShowingAd);
    EXPECT_FALSE(ads->hasRewardCallback());
    EXPECT_TRUE(popup->activeSelf()) << "no video is available";
    EXPECT_EQ(services.ads->loadRequests(AdFormat::Rewarded), loadsBefore + 1);
    EXPECT_TRUE(logged(engine::LogLevel::Info, "Rewarded ad failed to display with error code: InternalError"));

    // The next video, once loaded, plays and rewards its own requester only.
    engine::runFixedSeconds(engine, 1.0);
    int later = 0;
    // The comparison adds 1 for Watched and 0 for another state, so a final 1 means exactly one
    // Watched call.
    ads->ShowRewardVideo([&](RewardVideoState s) { later += s == RewardVideoState::Watched; }, nullptr);
    engine::runFixedSeconds(engine, 10.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(later, 1);
}

struct NoVideoCase {
    const char* name;
    bool online;
    // When false, onFail stays default-constructed and ShowRewardVideo has to cope with an empty
    // callback.
    bool withOnFail;
};

class AdManagerNoVideoTest : public adtest::AdFixture, public ::testing::WithParamInterface<NoVideoCase> {};

TEST_P(AdManagerNoVideoTest, ShowsThePopUpThenCallsOnFail) {
    const NoVideoCase c = GetParam();
    // The loaded ads are expired in every case, so Offline differs from NoneLoaded by the network
    // alone.
    services.ads->expireLoaded();
    engine.app().setNetworkReachable(c.online);
    std::vector<std::string> order;
    popup->setActive(false);
    AdFailCallback onFail;
    // The text is chosen at the moment of the call, so it records whether the pop-up was already
    // up. One vector shared with the reward callback also exposes a stray reward or a repeated
    // onFail.
    if (c.withOnFail) onFail = [&] { order.push_back(popup->activeSelf() ? "onFail after pop-up" : "onFail before pop-up"); };
    ads->ShowRewardVideo([&](RewardVideoState) { order.push_back("callback"); }, onFail);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_FALSE(ads->isShowingAd);
    if (c.withOnFail)
        EXPECT_EQ(order, std::vector<std::string>{"onFail after pop-up"});
    else
        EXPECT_TRUE(order.empty());
}

INSTANTIATE_TEST_SUITE_P(, AdManagerNoVideoTest,
                         ::testing::Values(NoVideoCase{"NoneLoaded", true, true}, NoVideoCase{"Offline", false, true},
                                           NoVideoCase{"EmptyOnFail", true, false}),
                         testsupport::CaseName());

// Built by hand instead of on AdFixture, since no local services are installed on this engine.
// Both components must still run their frames and accept calls.
TEST(AdManagerWithoutServices, NothingIsReadyAndNothingCrashes) {
    engine::Engine engine;
    engine.log().setSink(std::make_shared<engine::CapturingLogSink>());
    engine::Object& popup = engine.createObject("PopupNoAds");
    popup.setActive(false);
    engine::Object& managers = engine.createObject("Managers");
    auto& controller = managers.addComponent<AnalyticsController>();
    auto& ads = managers.addComponentWith<AdManager>([&](AdManager& a) { a._popupNoAds = &popup; });
    engine::runFixedFrames(engine, 3);

    int failures = 0;
    ads.ShowRewardVideo([](RewardVideoState) { FAIL() << "no video can be watched"; }, [&] { ++failures; });
    ads.ShowInterstitial([](InterVideoState) { FAIL() << "no interstitial can be shown"; }, [&] { ++failures; });
    // One failure from each request. The counter is shared, so a doubled or a lost onFail changes
    // the sum.
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(popup.activeSelf());
    controller.LogEventWithOneParam("reward_complete");
    controller.LogEventWithParameter("object_unlocked", {{"ID", AnalyticsValue{3}}});
    ads.OnAppStateChanged(engine::AppState::Foreground);
    EXPECT_FALSE(controller.isFetchDOne());
}

} // namespace
