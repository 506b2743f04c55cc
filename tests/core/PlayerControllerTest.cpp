// The character: the lift cycle with its automatic timer, muscle growth,
// the growth step, the sale, held items and the restore of a returning
// player.
#include "CoreScene.h"
#include "support/Models.h"

#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UpgradeManager.h"
#include "platform/SkinnedMeshRenderer.h"
#include "platform/ui/Image.h"
#include "screens/CameraController.h"

#include <glm/gtc/epsilon.hpp>

#include <set>

namespace {

using coretest::CoreScene;

// Helpers that read the interval, the earnings and the animator state anew on each call, so a test
// that changes the player or the upgrades does not work with old values.
class PlayerControllerTest : public CoreScene {
protected:
    float earn() const { return UpgradeManager::Instant()->earn(); }
    float interval() const { return UpgradeManager::Instant()->liftSpeed(); }
    float scale() const { return player->avatar()->localScale().y; }
    // The fallback of -1 keeps a missing key apart from a saved 0, which a sale writes.
    float savedFloat(const std::string& key, float fallback = -1.0f) { return engine.prefs().getFloat(key, fallback); }
    const std::string& liftState() { return animator().currentStateName(CharacterAnimation::LIFT_LAYER); }
    // State names are the stem plus a digit, so only the start is compared: rfind from position 0
    // can match nowhere else. Lifts of the other stem, LIFT_R, do not count here.
    bool inLiftState() {
        const std::string& s = liftState();
        return s.rfind(CONSTANT::LIFT_L, 0) == 0;
    }
};

// ---- Lift cycle -------------------------------------------------------------

TEST_F(PlayerControllerTest, ALiftPlaysARandomStateOfTheStemAndCompletesWhenItHasEnded) {
    startPlaying();
    player->Lift();
    EXPECT_TRUE(player->isLifting());
    const std::string state = player->currentLift();
    // The stem is followed by exactly one digit, from 1 to 3.
    ASSERT_EQ(state.size(), CONSTANT::LIFT_L.size() + 1);
    EXPECT_EQ(state.substr(0, CONSTANT::LIFT_L.size()), CONSTANT::LIFT_L);
    EXPECT_TRUE(state.back() >= '1' && state.back() <= '3') << state;
    EXPECT_EQ(liftState(), state);

    finishLift();
    EXPECT_EQ(liftState(), CharacterAnimation::EMPTY);
    EXPECT_EQ(player->currentLift(), CONSTANT::LIFT_L) << "back to the stem for the next lift";
    EXPECT_EQ(activeIcons().size(), 1u);
}

TEST_F(PlayerControllerTest, EveryDigitComesUpOverManyLifts) {
    startPlaying();
    std::set<char> digits;
    // With three equally likely digits, 30 lifts miss one of them with a chance of about 3 *
    // (2/3)^30, or 1.6 in 100,000, so a failure by chance is very rare.
    for (int i = 0; i < 30; ++i) {
        player->Lift();
        // The digit has to be read before the lift finishes, because completion resets the name to
        // the bare stem.
        digits.insert(player->currentLift().back());
        finishLift();
    }
    EXPECT_EQ(digits, (std::set<char>{'1', '2', '3'}));
}

TEST_F(PlayerControllerTest, ALiftRequestDuringALiftOnlyReArmsTheTimer) {
    startPlaying();
    player->Lift();
    const std::string state = player->currentLift();
    // Ten frames let the countdown fall below the full interval; without them the re-arming by the
    // second request could not be seen.
    engine::runFixedFrames(engine, 10);
    const float before = player->countDown();
    player->Lift();
    EXPECT_EQ(player->currentLift(), state) << "the lift in progress goes on";
    EXPECT_EQ(liftState(), state);
    EXPECT_LT(before, interval());
    EXPECT_EQ(player->countDown(), interval());
    finishLift();
    EXPECT_EQ(activeIcons().size(), 1u) << "the dropped request is not queued";
}

TEST_F(PlayerControllerTest, TheAutomaticLiftFiresAfterTheIntervalAndNotBeforePlayStarts) {
    buildPlayer();
    engine.tick(engine::FIXED_STEP);
    // This arms the timer before play starts, so the wait that follows shows that an armed timer
    // stands still and not merely that none was set.
    player->Init(items->_itemDataList[0]);
    engine::runFixedSeconds(engine, interval() + 0.5);
    EXPECT_FALSE(inLiftState()) << "without the camera (before StartGame) the timer does not run";

    game->StartGame(player, "");
    player->Init(items->_itemDataList[0]); // the item manager re-arms on every change of item
    // The extra second bounds the loop: if the timer never fires, the assertion below fails
    // instead of the test running forever.
    const double armed = engine.time().time();
    while (!inLiftState() && engine.time().time() < armed + interval() + 1.0) engine.tick(engine::FIXED_STEP);
    ASSERT_TRUE(inLiftState());
    // A lift can start only on a frame, so the measured time may miss the interval by a step; half
    // a step more leaves room for rounding.
    EXPECT_NEAR(engine.time().time() - armed, interval(), 1.5 * engine::FIXED_STEP);
}

TEST_F(PlayerControllerTest, TappingFasterThanTheIntervalKeepsTheAutomaticLiftFromFiring) {
    startPlaying();
    // At 0.6 of the interval each tap re-arms the timer while about 0.4 of it is left, so the
    // countdown does not reach zero.
    const float tapEvery = interval() * 0.6f;
    int liftsStarted = 0;
    int taps = 0;
    bool wasLifting = false;
    for (double next = 0.0; taps < 8;) {
        if (engine.time().time() >= next) {
            // A tap during a lift only re-arms the timer, so just the taps made while idle count
            // as started lifts.
            const bool idle = !player->isLifting();
            player->Lift();
            ++taps;
            if (idle) ++liftsStarted;
            next = engine.time().time() + tapEvery;
        }
        // Sampled after the tap and right before the tick: a lift that appears across the tick was
        // started by the timer and not by the tap.
        wasLifting = player->isLifting();
        engine.tick(engine::FIXED_STEP);
        if (!wasLifting && player->isLifting()) ADD_FAILURE() << "a lift started without a tap at " << engine.time().time();
    }
    // Guards against an empty success, in which no tap started a lift at all.
    EXPECT_GT(liftsStarted, 0);
}

TEST_F(PlayerControllerTest, TheTimerPausesDuringASalesShrink) {
    startPlaying();
    player->Lift();
    finishLift();
    // The countdown has to be under way, so that a timer that stops can be told from one that was
    // re-armed.
    engine::runFixedFrames(engine, 3);
    const float before = player->countDown();
    player->reduceMuscle();
    EXPECT_TRUE(player->isReducing());
    // The sale's animation takes 0.4 s in all. At 0.3 s it is in its second half, and the 0.15 s
    // below lead past its end to 0.45 s.
    engine::runFixedSeconds(engine, 0.3);
    EXPECT_TRUE(player->isReducing()) << "0.2 s shrinking and 0.2 s thinning";
    EXPECT_EQ(player->countDown(), before);
    EXPECT_FALSE(player->isLifting());
    engine::runFixedSeconds(engine, 0.15);
    EXPECT_FALSE(player->isReducing());
    engine.tick(engine::FIXED_STEP);
    EXPECT_LT(player->countDown(), before) << "the timer runs again";
}

TEST_F(PlayerControllerTest, ATapDuringASalesShrinkStillLifts) {
    // The shrink holds back the automatic timer only; a direct request is still accepted.
    startPlaying();
    player->reduceMuscle();
    player->Lift();
    EXPECT_TRUE(player->isLifting());
}

TEST_F(PlayerControllerTest, TheTimerPausesWhileABaseLayerClipIsNamedLikeAStem) {
    // An animation setup whose base-layer clip carries a stem's exact name.
    for (const std::string& stem : {CONSTANT::LIFT_L, CONSTANT::LIFT_R}) {
        SCOPED_TRACE(stem);
        // The added state goes into a copy, so the controller that build returned stays as it was.
        auto setup = std::make_shared<engine::AnimatorController>(
            *CharacterAnimation::build(&testsupport::shippedModels()->get("male")));
        // The state's own name is no stem, only its clip's name is. The pause therefore has to
        // follow from the clip that plays on the base layer.
        setup->layers[0].states.push_back({"Posing", stem, 1.0f, "", true});
        buildPlayer(setup);
        engine.tick(engine::FIXED_STEP);
        game->StartGame(player, "");
        player->Init(items->_itemDataList[0]);
        animator().play("Posing", 0);
        engine::runFixedSeconds(engine, interval() + 0.5);
        // The countdown still shows the full interval after more than an interval has passed, so
        // it did not run for even one frame.
        EXPECT_EQ(player->countDown(), interval());
        EXPECT_FALSE(player->isLifting());

        animator().play(CONSTANT::IDLE, 0);
        engine::runFixedSeconds(engine, interval() + 0.1);
        EXPECT_TRUE(player->isLifting()) << "the idle clip lets the timer run";
        // The next stem needs a player built with its own animation setup.
        removePlayer();
    }
}

TEST_F(PlayerControllerTest, TheTimerShowsTheFractionOfTheIntervalThatHasPassed) {
    startPlaying();
    EXPECT_FLOAT_EQ(player->timerFill(), 0.0f);
    engine::runFixedSeconds(engine, interval() * 0.5);
    // Half an interval gives a fill of 0.5; the tolerance covers the rounding of the wait to whole
    // frames.
    EXPECT_NEAR(player->timerFill(), 0.5f, 0.02f);
    // The widget's image has to show the same fraction as the player. The check is passed over
    // when no item widget is current.
    if (itemConfig* widget = items->currentItem()) {
        ASSERT_TRUE(widget->_timerImage);
        EXPECT_FLOAT_EQ(widget->_timerImage->fillAmount(), player->timerFill());
    }
}

// ---- Muscle growth ------------------------------------------------------------

TEST_F(PlayerControllerTest, AFinishedLiftGrowsTheBlendWeightWeightAndBody) {
    startPlaying();
    const float gain = items->_itemDataList[0]->muscleGain;
    const float before = player->weight();
    player->Lift();
    finishLift();
    engine::runFixedSeconds(engine, 0.3);
    // The two amounts differ by one factor: the blend weight is scaled by BlendShapeConfig as
    // well, while the body weight grows by gain times earnings alone. The blend weight starts from
    // 0, so the whole value is this lift's share.
    EXPECT_FLOAT_EQ(player->blendShape(), gain * game->BlendShapeConfig * earn());
    EXPECT_FLOAT_EQ(player->weight(), before + gain * earn());
    EXPECT_GT(scale(), 1.0f);
    // The second mesh is a renderer of its own and must receive the same blend weight, or the
    // clothes would no longer fit the body.
    const auto* clothes = player->_blendShapes[1].get();
    EXPECT_EQ(clothes->getBlendShapeWeight(0), player->blendShape()) << "both body meshes carry the muscle";
}

TEST_F(PlayerControllerTest, TheBlendWeightStopsAt100WhileTheWeightKeepsGrowing) {
    struct Case {
        float start;
    };
    // The starts cover growth across the cap, growth that begins on it, and a value that the
    // setter itself has to cut to 100 before the lift.
    for (Case c : {Case{99.0f}, Case{100.0f}, Case{130.0f}}) {
        SCOPED_TRACE(c.start);
        startPlaying();
        player->blendShape(c.start);
        EXPECT_LE(player->blendShape(), 100.0f) << "the setter caps";
        const float before = player->weight();
        player->Lift();
        finishLift();
        engine::runFixedSeconds(engine, 0.3);
        EXPECT_EQ(player->blendShape(), 100.0f);
        // The cap limits the look alone: the full gain goes into the weight even when the blend
        // weight cannot rise.
        EXPECT_FLOAT_EQ(player->weight(), before + items->_itemDataList[0]->muscleGain * earn());
        removePlayer();
    }
}

TEST_F(PlayerControllerTest, WithoutMuscleGainALiftShowsItsIconsAndChangesNothingElse) {
    startPlaying();
    // The flag switches off the growth of a completed lift, not the lift itself, so the icon still
    // appears.
    game->isGainMuscle = false;
    engine::runFixedFrames(engine, 2);
    const float blend = player->blendShape();
    const float weight = player->weight();
    const float s = scale();
    player->Lift();
    finishLift();
    engine::runFixedSeconds(engine, 0.3);
    EXPECT_EQ(activeIcons().size(), 1u);
    EXPECT_EQ(player->blendShape(), blend);
    EXPECT_EQ(player->weight(), weight);
    EXPECT_EQ(scale(), s);
}

TEST_F(PlayerControllerTest, NegativeBlendWeightsAreStoredAsGiven) {
    buildPlayer();
    // The setter limits the upper end only, so a value below 0 passes through.
    player->blendShape(-5.0f);
    EXPECT_EQ(player->blendShape(), -5.0f);
}

// ---- Growth step --------------------------------------------------------------

TEST_F(PlayerControllerTest, AGrowthStepAddsTheWeightAndTargetsTheScaleGrowth) {
    // From scale 1, an explicit weight of 10 and the item's gain of 10 make
    // the same step.
    for (float newWeight : {10.0f, 0.0f}) {
        SCOPED_TRACE(newWeight);
        startPlaying(); // the item's gain is 10
        // The scale is set explicitly so that both passes start from the same size, whatever the
        // previous pass saved.
        player->avatar()->setLocalScale(glm::vec3(1.0f));
        const float e = earn();
        const float before = player->weight();
        // A weight of 0 means that the held item's gain is used. With the gain at 10, both passes
        // add 10 times the earnings.
        player->scaleModel(newWeight);
        EXPECT_FLOAT_EQ(player->weight(), before + 10.0f * e);
        EXPECT_EQ(savedFloat(SavedProgress::MUSCLE), player->weight());
        // The height is saved when the step begins, before the animation has moved the scale, so
        // it still reads 1.
        EXPECT_EQ(savedFloat(SavedProgress::PLAYER_HEIGH), 1.0f) << "the scale from before the step";
        engine::runFixedSeconds(engine, 0.25);
        // The target is the old scale plus weight times earnings times MuscleGainConfig, reached
        // within the 0.25 s waited above.
        EXPECT_FLOAT_EQ(scale(), 1.0f + 10.0f * e * CONSTANT::MuscleGainConfig);
        EXPECT_EQ(player->avatar()->localScale(), glm::vec3(scale())) << "uniform";
        removePlayer();
    }
}

TEST_F(PlayerControllerTest, TheCapAt50AppliesOnlyToAnExplicitWeight) {
    struct Case {
        float newWeight;
        bool capped;
    };
    for (Case c : {Case{5.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.newWeight);
        startPlaying();
        // Just below the limit, a step of either kind would pass 50, so the two cases differ only
        // in whether the cap applies.
        player->avatar()->setLocalScale(glm::vec3(49.999f));
        player->scaleModel(c.newWeight);
        engine::runFixedSeconds(engine, 0.25);
        if (c.capped) {
            // The capped step ends on exactly 50, while the step by the item's gain runs past it.
            EXPECT_EQ(player->avatar()->localScale(), glm::vec3(50.0f));
        } else {
            EXPECT_GT(scale(), 50.0f);
        }
        removePlayer();
    }
}

TEST_F(PlayerControllerTest, TheSavedHeightIsTheScaleBeforeEachStep) {
    startPlaying();
    player->scaleModel(0.0f);
    EXPECT_EQ(savedFloat(SavedProgress::PLAYER_HEIGH), 1.0f);
    engine::runFixedSeconds(engine, 0.25);
    const float grown = scale();
    // The second step saves what the first one reached, so the saved height stays one step behind
    // the body.
    player->scaleModel(0.0f);
    EXPECT_EQ(savedFloat(SavedProgress::PLAYER_HEIGH), grown);
}

TEST_F(PlayerControllerTest, TheOfflineRewardSetsTheBlendWeightThenGrows) {
    startPlaying();
    const float before = player->weight();
    // The blend weight is set to 40 directly, without the earnings; only the weight is multiplied
    // by them.
    player->setMuscle(40.0f);
    EXPECT_EQ(player->blendShape(), 40.0f);
    EXPECT_FLOAT_EQ(player->weight(), before + 40.0f * earn());
}

TEST_F(PlayerControllerTest, HeldItemsEndEveryGrowthStepAtWorldScale1) {
    startPlaying();
    // On a body at scale 3, an item that merely inherited the scale of its parents would appear
    // three times too large, so the correction at the end is clearly visible.
    player->avatar()->setLocalScale(glm::vec3(3.0f));
    engine::runFixedFrames(engine, 1);
    player->scaleModel(20.0f);
    // Three frames lie inside the animation, where the item is not yet corrected.
    engine::runFixedFrames(engine, 3);
    EXPECT_GT(player->itemInHand_L->lossyScale().x, 1.0f) << "it grows with the body during the animation";
    engine::runFixedSeconds(engine, 0.25);
    // The world scale is compared because the item hangs under the growing body: its local scale
    // has to cancel that of its parents.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(player->itemInHand_L->lossyScale(), glm::vec3(1.0f), 1e-5f)));
    EXPECT_EQ(player->itemInHand_L->parent(), player->leftHand());
}

// ---- Sale ---------------------------------------------------------------------

TEST_F(PlayerControllerTest, ASaleReturnsTheWeightSavesAtOnceAndShrinksThenThins) {
    struct Case {
        float weight;
    };
    for (Case c : {Case{0.0f}, Case{30.0f}}) {
        SCOPED_TRACE(c.weight);
        startPlaying();
        // The growth multiplies by the earnings, so dividing first makes the gained weight exactly
        // 30. The other case sells without having grown.
        if (c.weight > 0.0f) player->setMuscle(c.weight / earn());
        engine::runFixedSeconds(engine, 0.25);
        player->avatar()->setLocalScale(glm::vec3(2.0f));
        player->blendShape(60.0f);
        // Read before the sale, which sets the weight to 0 at once and returns the old amount.
        const float weight = player->weight();

        EXPECT_FLOAT_EQ(player->reduceMuscle(), weight);
        EXPECT_EQ(player->weight(), 0.0f);
        EXPECT_EQ(savedFloat(SavedProgress::MUSCLE), 0.0f);
        // The body still stands at scale 2 here. Weight and height are saved in their final state
        // before the animation starts, so leaving the game during the shrink does not bring back
        // the sold weight.
        EXPECT_EQ(savedFloat(SavedProgress::PLAYER_HEIGH), 1.0f);

        engine::runFixedFrames(engine, 6); // 0.1 s: shrinking
        EXPECT_GT(scale(), 1.0f);
        EXPECT_LT(scale(), 2.0f);
        EXPECT_EQ(player->blendShape(), 60.0f) << "the thinning waits for the shrink";
        EXPECT_TRUE(glm::all(glm::epsilonEqual(player->itemInHand_L->lossyScale(), glm::vec3(1.0f), 1e-5f)))
            << "held items stay at world scale 1 on every update of the shrink";
        // Twelve more frames after the first six make 0.3 s: the 0.2 s shrink is over, so the
        // scale is exactly 1, and the thinning is half done.
        engine::runFixedFrames(engine, 6 + 6); // 0.3 s: thinning
        EXPECT_EQ(scale(), 1.0f);
        EXPECT_GT(player->blendShape(), 0.0f);
        EXPECT_LT(player->blendShape(), 60.0f);
        // The last six frames bring the total to 0.4 s, the end of both phases.
        engine::runFixedFrames(engine, 6);
        EXPECT_EQ(player->blendShape(), 0.0f);
        EXPECT_FALSE(player->isReducing());
        removePlayer();
    }
}

// ---- Held items ---------------------------------------------------------------

TEST_F(PlayerControllerTest, InitPutsTheItemInTheLeftHandAndReArmsTheTimer) {
    startPlaying();
    engine::Object* first = player->itemInHand_L.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), player->leftHand());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(first->position(), player->leftHand()->position(), 1e-5f)));
    EXPECT_FALSE(player->itemInHand_R) << "no right-hand item without the dual-hand offer";

    engine::runFixedFrames(engine, 10);
    // A handle and not the raw pointer is kept, because it can still be asked after the object is
    // gone.
    engine::Handle<engine::Object> old(first);
    player->Init(items->_itemDataList[1]);
    EXPECT_EQ(player->item(), items->_itemDataList[1]);
    EXPECT_EQ(player->countDown(), interval());
    EXPECT_EQ(player->timeAutoLift(), interval());
    // The replaced object leaves only with the end of the frame, so the handle reads empty after a
    // tick and not right after Init.
    engine.tick(engine::FIXED_STEP);
    EXPECT_FALSE(old) << "the previous item's object is removed";

    player->Init(nullptr);
    EXPECT_EQ(player->item(), items->_itemDataList[1]) << "no item keeps the one in hand and rebuilds it";
    EXPECT_TRUE(player->itemInHand_L);
}

TEST_F(PlayerControllerTest, WithoutTheDualHandOfferTheRightHandStaysEmpty) {
    startPlaying();
    // Without the offer the call is dropped as a whole: it neither fills the right hand nor
    // changes the current item.
    player->InitRightHand(items->_itemDataList[1]);
    EXPECT_FALSE(player->itemInHand_R);
    EXPECT_EQ(player->item(), items->_itemDataList[0]);
    player->DestroyRightHand(); // nothing to remove
    EXPECT_FALSE(player->itemInHand_R);
}

// ---- Start and restore --------------------------------------------------------

TEST_F(PlayerControllerTest, TheFirstFrameLoadsTheWeightWithoutSavingIt) {
    // Stored before the player is built, because the weight is read on the player's first frame.
    engine.prefs().setFloat(SavedProgress::MUSCLE, 42.0f);
    buildPlayer();
    EXPECT_EQ(player->weight(), 1.0f) << "the weight before the first frame";
    engine.tick(engine::FIXED_STEP);
    EXPECT_EQ(player->weight(), 42.0f);
    // A growth step or a sale would write the height together with the weight, so the absent key
    // shows that loading took neither path.
    EXPECT_FALSE(engine.prefs().hasKey(SavedProgress::PLAYER_HEIGH)) << "loading saves nothing";
}

TEST_F(PlayerControllerTest, ARestoreSetsTheBlendWeightFromTheWeightAndTheSavedScale) {
    struct Case {
        float weight;
        float height;
        float blend;
    };
    // The blend weight follows the weight up to 100: 42 stays 42, and 250 is cut to 100. The scale
    // comes from the saved height as it is.
    for (Case c : {Case{42.0f, 1.5f, 42.0f}, Case{250.0f, 3.0f, 100.0f}}) {
        SCOPED_TRACE(c.weight);
        engine.prefs().setFloat(SavedProgress::MUSCLE, c.weight);
        engine.prefs().setFloat(SavedProgress::PLAYER_HEIGH, c.height);
        startPlaying();
        // The call uses the weight already loaded by the first frame, which is why startPlaying
        // comes before it.
        player->getOldSacle();
        EXPECT_EQ(player->blendShape(), c.blend);
        EXPECT_EQ(player->avatar()->localScale(), glm::vec3(c.height));
        EXPECT_EQ(player->height(), c.height);
        // The body's scale is set at once and without an animation, and the held item has to be
        // corrected in the same call.
        EXPECT_TRUE(glm::all(glm::epsilonEqual(player->itemInHand_L->lossyScale(), glm::vec3(1.0f), 1e-5f)));
        removePlayer();
    }
}

TEST_F(PlayerControllerTest, ARestoreWithoutSavedProgressGivesScale1) {
    buildPlayer();
    // No frame has run, so the blend weight comes from the initial weight of 1 and the height from
    // its default of 1.
    player->getOldSacle();
    EXPECT_EQ(player->height(), 1.0f);
    EXPECT_EQ(player->blendShape(), 1.0f) << "before its first frame the weight is 1";
}

} // namespace

namespace {

// ---- Dual-hand offer ----------------------------------------------------------

class PlayerControllerDualHandTest : public coretest::CoreScene {
protected:
    // Brings each test to the same point: offer active, no lift in progress and an empty log. The
    // order matters, because the offer's length is set before it is taken and the log is cleared
    // after the last leftover lift has written its line.
    void SetUp() override {
        startPlaying();
        offers->_timeOffer = 6.0f;
        takeOffer(static_cast<int>(OfferController::ID_BTN::DUAL));
        ASSERT_TRUE(offers->isDual());
        // Lifts that started during the video are over by now.
        engine::runFixedSeconds(engine, 0.1);
        finishLift();
        log->clear();
    }
    // Cuts off the digit and therefore needs the name of a running lift; the bare stem would lose
    // its own last character.
    static std::string stemOf(const std::string& state) { return state.substr(0, state.size() - 1); }
};

TEST_F(PlayerControllerDualHandTest, TheRightHandHoldsACopyTurnedOverAndASecondCallReplacesIt) {
    engine::Object* right = player->itemInHand_R.get();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->parent(), player->rightHand());
    const glm::quat turned = glm::angleAxis(glm::radians(180.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product has to be 1.
    EXPECT_NEAR(std::abs(glm::dot(right->localRotation(), turned)), 1.0f, 1e-5f);

    engine::Handle<engine::Object> old(right);
    player->InitRightHand(items->_itemDataList[1]);
    // The old object still exists until the next tick, so the new one cannot have its address and
    // the comparison of pointers is meaningful.
    EXPECT_NE(player->itemInHand_R.get(), right);
    EXPECT_EQ(player->item(), items->_itemDataList[1]);
    engine.tick(engine::FIXED_STEP);
    EXPECT_FALSE(old);

    player->DestroyRightHand();
    EXPECT_FALSE(player->itemInHand_R);
}

TEST_F(PlayerControllerDualHandTest, LiftsAlternateTheStemsAndEachCompletionLogsTheNextStem) {
    // The services write lines of their own as their events arrive; only
    // the lines that name a stem are the lift cycle's.
    auto stemLines = [this] {
        std::vector<engine::LogLine> out;
        for (const auto& l : log->lines())
            if (l.text == CONSTANT::LIFT_L || l.text == CONSTANT::LIFT_R) out.push_back(l);
        return out;
    };
    std::vector<std::string> stems;
    // Four lifts make two full rounds, so the return to the first stem is checked as well as the
    // change to the second.
    for (int i = 0; i < 4; ++i) {
        const std::size_t linesBefore = stemLines().size();
        player->Lift();
        // The stem is taken while the lift runs, since completion moves currentLift on to the stem
        // of the next one.
        stems.push_back(stemOf(player->currentLift()));
        EXPECT_EQ(player->currentLift().size(), stems.back().size() + 1);
        finishLift();
        const auto lines = stemLines();
        ASSERT_EQ(lines.size(), linesBefore + 1) << "one debug line per completion";
        EXPECT_EQ(lines.back().level, engine::LogLevel::Error);
        EXPECT_EQ(lines.back().text, player->currentLift()) << "the next stem";
    }
    // The order is built from the first two observed stems, because lifts during the setup may
    // have left either stem as the next one.
    const std::vector<std::string> expected{stems[0], stems[1], stems[0], stems[1]};
    EXPECT_EQ(stems, expected);
    EXPECT_NE(stems[0], stems[1]);
    for (const std::string& s : stems) EXPECT_TRUE(s == CONSTANT::LIFT_L || s == CONSTANT::LIFT_R) << s;
}

TEST_F(PlayerControllerDualHandTest, WhenTheOfferEndsEveryLiftUsesTheDefaultStem) {
    // The offer lasts 6 s and has been running since the setup, so 6.5 s more lead past its end.
    engine::runFixedSeconds(engine, 6.5);
    ASSERT_FALSE(offers->isDual());
    EXPECT_FALSE(player->itemInHand_R) << "the offer's end removes the right-hand item";
    for (int i = 0; i < 3; ++i) {
        // The automatic timer may have started a lift already; a request would then only re-arm
        // it, so the running lift is examined instead.
        if (!player->isLifting()) player->Lift();
        EXPECT_EQ(stemOf(player->currentLift()), CONSTANT::LIFT_L);
        finishLift();
    }
}

} // namespace
