// Offline earnings: the recorded background moment in 128-second float
// steps, the amount on return, the pop-up text, and the claims.
#include "ProgressionScene.h"

#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using progressiontest::ProgressionScene;
using namespace std::chrono_literals;

// Tests call build and startPlay themselves, because some set preferences first or leave out
// startPlay.
class OfflineEarningsTest : public ::testing::Test {
protected:
    void leave() { s.services.appState->report(engine::AppState::Background); }
    void comeBack() { s.services.appState->report(engine::AppState::Foreground); }
    void awayFor(std::chrono::duration<double> d) {
        leave();
        s.clock->advance(d);
        comeBack();
    }

    ProgressionScene s;
};

TEST_F(OfflineEarningsTest, BackgroundRecordsTheMomentAsA32BitFloat) {
    s.build();
    s.startPlay();
    s.clock->advance(100s); // 2026-01-01 00:01:40 UTC, between two float steps
    leave();
    EXPECT_TRUE(s.log->contains(engine::LogLevel::Info, "App State is Background"));
    // Near 1.77 billion, floats are 128 seconds apart. Midnight, 1767225600, falls on a step, so
    // 100 seconds later rounds up by 28 to 1767225728 instead of down by 100.
    const float expected = static_cast<float>(1767225700.0);
    EXPECT_EQ(s.offers->timeOffline(), expected);
    EXPECT_EQ(s.prefs->getFloat("TIME", 0.0f), expected);
    EXPECT_EQ(expected, 1767225728.0f) << "the nearest float step of 128 seconds";
}

// The text is compared only when opens is true. The label becomes part of the test name, so it
// must be unique and hold only letters, digits or underscores.
struct AwayCase {
    const char* label;
    double seconds;
    bool opens;
    const char* text;
};

class OfflineAmount : public ::testing::TestWithParam<AwayCase> {};

TEST_P(OfflineAmount, OpensThePopUpFromOneHundredthUp) {
    const AwayCase& c = GetParam();
    ProgressionScene s;
    s.build();
    s.startPlay();
    s.services.appState->report(engine::AppState::Background);
    s.clock->advance(std::chrono::duration<double>(c.seconds));
    s.services.appState->report(engine::AppState::Foreground);
    EXPECT_EQ(s.afkPopUp->activeSelf(), c.opens);
    if (c.opens) {
        EXPECT_EQ(s.afkText->text, c.text);
    }
}

// The clock starts on a float step, so 50 seconds rounds back to it and gives zero. 128 seconds is
// 2.13 minutes, shown as 0.02 at 0.01 a minute; 64 minutes is exactly 30 steps, hence 0.64. A
// clock set back gives a negative time, which must not open the pop-up.
INSTANTIATE_TEST_SUITE_P(
    Returns, OfflineAmount,
    ::testing::Values(AwayCase{"sameStep", 50.0, false, ""},
                      AwayCase{"oneStep", 128.0, true, "0.02 MUSCLE"},
                      AwayCase{"sixtyFourMinutes", 64.0 * 60.0, true, "0.64 MUSCLE"},
                      AwayCase{"clockMovedBack", -3600.0, false, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(OfflineEarningsTest, ReturnWithinTheSameStepLogsZeroMinutes) {
    s.build();
    s.startPlay();
    awayFor(50s);
    EXPECT_TRUE(s.log->contains(engine::LogLevel::Error, "total time ==>0"));
    EXPECT_TRUE(s.log->contains(engine::LogLevel::Info, "App State is Foreground"));
}

TEST_F(OfflineEarningsTest, ClaimOfOneSetsTheBlendWeightAndAddsTheAmountTimesEarn) {
    s.build();
    s.startPlay();
    const float before = s.player->weight();
    awayFor(64min);
    ASSERT_TRUE(s.afkPopUp->activeSelf());
    EXPECT_FLOAT_EQ(s.offers->weightAfk(), 0.64f);
    // A claim of 1 pays without a video: the blend weight is set to the amount, while the player's
    // weight grows by it and is saved.
    s.offers->ClaimAfk(1);
    EXPECT_FLOAT_EQ(s.player->blendShape(), 0.64f);
    EXPECT_FLOAT_EQ(s.player->weight(), before + 0.64f);
    EXPECT_FLOAT_EQ(s.prefs->getFloat("MUSCLE", -1.0f), before + 0.64f);
    EXPECT_FALSE(s.afkPopUp->activeSelf());
}

TEST_F(OfflineEarningsTest, LargeAmountsShowInThousands) {
    s.prefs->setInt("Afk", 1); // the offline value 18.75
    s.build();
    s.startPlay();
    // 8000 minutes is exactly 3750 float steps; at 18.75 hundredths a minute that makes 1500,
    // shown as 1.50K.
    awayFor(8000min);
    EXPECT_EQ(s.afkText->text, "1.50K MUSCLE");
}

TEST_F(OfflineEarningsTest, TwoBackgroundsKeepTheLaterMoment) {
    s.build();
    s.startPlay();
    leave();
    // The hour is 28.125 steps and rounds to 28; the return lands on step 58, so 30 steps, or 64
    // minutes, count. Counting from the first background would give about 1.24.
    s.clock->advance(1h);
    awayFor(64min);
    EXPECT_EQ(s.afkText->text, "0.64 MUSCLE");
}

TEST_F(OfflineEarningsTest, NothingIsComputedWithoutACharacterOrABackgroundMoment) {
    s.build();
    // A frame runs without startPlay, so the return finds no character.
    engine::runFixedFrames(s.engine, 1);
    awayFor(64min);
    EXPECT_FALSE(s.afkPopUp->activeSelf());
    EXPECT_FALSE(s.log->contains(engine::LogLevel::Error, "total time ==>64"));

    ProgressionScene fresh;
    fresh.build();
    fresh.startPlay();
    fresh.clock->advance(64min);
    fresh.services.appState->report(engine::AppState::Foreground);
    EXPECT_FALSE(fresh.afkPopUp->activeSelf()) << "no moment recorded in any run";
}

TEST_F(OfflineEarningsTest, ASavedMomentOlderThanThisRunsBackgroundCountsFromThisRuns) {
    s.build();
    s.startPlay();
    leave();
    // The store holds an older moment than the one this run recorded (a
    // write that did not land, an earlier run's value): the time away still
    // counts from this run's own moment.
    s.prefs->setFloat("TIME", s.offers->timeOffline() - 3600.0f);
    s.clock->advance(64min);
    comeBack();
    EXPECT_EQ(s.afkText->text, "0.64 MUSCLE") << "not the hour before it as well";
}

TEST_F(OfflineEarningsTest, SavedMomentOfAnEarlierRunCountsOnTheFirstReturn) {
    s.build();
    s.startPlay();
    leave();
    // Sharing the preferences acts as a restart: this scene gets no background report, so the
    // saved moment is all it can count from. Its clock is separate and must be set from the first
    // one's.
    ProgressionScene next(s.prefs);
    next.clock->set(s.clock->utcNow() + 64min);
    next.build();
    next.startPlay();
    next.services.appState->report(engine::AppState::Foreground);
    EXPECT_EQ(next.afkText->text, "0.64 MUSCLE");
}

TEST_F(OfflineEarningsTest, MultipliedClaimNeedsAWatchedVideo) {
    s.build();
    s.startPlay();
    const float before = s.player->weight();
    awayFor(64min);

    s.nextVideoClosedEarly();
    // The count before the claim is the index of the first event the claim sends.
    const std::size_t sent = s.eventNames().size();
    s.offers->ClaimAfk(3);
    ASSERT_GT(s.eventNames().size(), sent);
    EXPECT_EQ(s.eventNames()[sent], "click_x3_offline_popup") << "sent before the video";
    // A video closed early grants nothing, and the open pop-up lets the same amount be claimed
    // again below.
    s.finishVideo();
    EXPECT_TRUE(s.afkPopUp->activeSelf()) << "the pop-up stays open";
    EXPECT_FLOAT_EQ(s.player->weight(), before);

    s.nextVideoWatched();
    s.offers->ClaimAfk(3);
    s.finishVideo();
    EXPECT_FALSE(s.afkPopUp->activeSelf());
    EXPECT_FLOAT_EQ(s.player->blendShape(), 0.64f * 3.0f);
    EXPECT_FLOAT_EQ(s.player->weight(), before + 0.64f * 3.0f);
}

TEST_F(OfflineEarningsTest, ClaimDuringTheDoubleOfferAddsTwiceTheWeight) {
    s.build();
    s.startPlay();
    const float before = s.player->weight();
    // The double offer needs a watched video of its own, finished before isX2 holds.
    s.nextVideoWatched();
    s.offers->OfferCall(static_cast<int>(OfferController::ID_BTN::X2));
    s.finishVideo();
    ASSERT_TRUE(s.offers->isX2());
    awayFor(64min);
    s.offers->ClaimAfk(1);
    // The offer doubles only what is added, 0.64 to 1.28; a claim of 3 triples the blend weight
    // too.
    EXPECT_FLOAT_EQ(s.player->blendShape(), 0.64f);
    EXPECT_FLOAT_EQ(s.player->weight(), before + 1.28f);
}

} // namespace
