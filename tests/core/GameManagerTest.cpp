// The game flow: the first frame, the money setter and its fan-out, the
// start of play, the sale, the gain icons of a finished lift, the
// no-internet pop-up and the lift-listen object.
#include "CoreScene.h"

#include "core/NumberFormat.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UpgradeManager.h"
#include "platform/BoxCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/CameraController.h"

#include <glm/gtc/epsilon.hpp>

#include <cmath>

namespace {

using coretest::CoreScene;

// What the HUD shows at one moment.
struct HudState {
    // The amount the game holds, which can run ahead of moneyText while a sale counts up.
    float money = 0.0f;
    std::string moneyText;
    std::string buySprite;
    std::string badge;
    // Compares all four members, the money exactly. That suits a snapshot at the save and one just
    // after, when nothing should have changed in between.
    friend bool operator==(const HudState&, const HudState&) = default;
};

// Lets a failed comparison print the two HUD states in readable form.
std::ostream& operator<<(std::ostream& os, const HudState& s) {
    return os << "{" << s.money << ", \"" << s.moneyText << "\", " << s.buySprite << ", badge \"" << s.badge << "\"}";
}

class GameManagerTest : public CoreScene {
protected:
    HudState hud() const {
        // The look of the Buy control is read from its sprite's name. A missing graphic or sprite
        // gives an empty string, which matches neither of the two names.
        const engine::Image* image = buyItem->targetGraphic.get();
        return {game->currentMoney(), moneyText->text, image && image->sprite ? image->sprite->name : "",
                badgeText->text};
    }
    // The HUD at every save of the money, from now on.
    std::vector<HudState>& watchMoneySaves() {
        // Each save appends a snapshot taken inside the store's write, so it shows the HUD as it
        // was at that moment. Calling this again replaces the callback but keeps the old
        // snapshots, so a test that loops has to clear them.
        prefs->onMoneySaved = [this](float) { saves.push_back(hud()); };
        return saves;
    }
    std::vector<HudState> saves;
};

// ---- First frame --------------------------------------------------------------

// A first run (no character yet) and a returning player.
struct FirstFrameCase {
    int savedModel; // -1: none saved
    bool uiShown;
};

class GameManagerFirstFrameTest : public CoreScene, public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(GameManagerFirstFrameTest, LoadsTheMoneyThroughTheSetterAndPreparesTheRun) {
    const FirstFrameCase c = GetParam();
    // For -1 the key is left out altogether, since a missing key is what marks a first run. Both
    // values have to be stored before the first tick, which reads them.
    if (c.savedModel >= 0) prefs->setInt(SavedProgress::PLAYER_MODEL, c.savedModel);
    prefs->setFloat(SavedProgress::MONEY, 120.0f);
    int moneySaves = 0;
    // Installed after the 120 was stored, so the count holds only the game's own saves.
    prefs->onMoneySaved = [&](float v) {
        ++moneySaves;
        EXPECT_EQ(v, 120.0f);
    };
    engine.tick(engine::FIXED_STEP);
    EXPECT_EQ(game->currentMoney(), 120.0f);
    EXPECT_EQ(moneySaves, 1) << "loaded through the setter, so saved again";
    EXPECT_EQ(moneyText->text, "120.0");
    EXPECT_EQ(uiGamePlay->activeSelf(), c.uiShown);
    EXPECT_EQ(engine.app().targetFrameRate(), 60);
    EXPECT_TRUE(engine.app().neverSleep());
    // The callback refers to a local counter while the store outlives this function, so it is
    // removed before the test ends.
    prefs->onMoneySaved = nullptr;
    // Loading an empty scene would remove ordinary objects, so finding the same instance
    // afterwards shows that the manager survives a scene change.
    engine.loadScene([](engine::Engine&) {});
    EXPECT_EQ(GameManager::Instant(), game) << "the manager lives for the whole run";
}

INSTANTIATE_TEST_SUITE_P(SavedCharacter, GameManagerFirstFrameTest,
                         ::testing::Values(FirstFrameCase{-1, false}, FirstFrameCase{1, true}),
                         [](const auto& info) { return info.param.savedModel < 0 ? "FirstRun" : "ReturningPlayer"; });

TEST_F(GameManagerTest, AFirstRunStartsWithNoMoney) {
    engine.tick(engine::FIXED_STEP);
    EXPECT_EQ(game->currentMoney(), 0.0f);
    EXPECT_EQ(moneyText->text, "0.0");
    // The fallback of -1 tells a stored zero from a key that was never written.
    EXPECT_EQ(prefs->getFloat(SavedProgress::MONEY, -1.0f), 0.0f);
}

// ---- Money ------------------------------------------------------------------------

TEST_F(GameManagerTest, EveryAssignmentRefreshesTheHudBeforeTheMoneyIsSaved) {
    engine.tick(engine::FIXED_STEP);
    // Installed after the first frame, so the save made while loading the money is not among those
    // counted.
    watchMoneySaves();
    // 45 affords the earnings row (40) only, 120 the first item (100) and both rows.
    const float values[] = {0.0f, 45.0f, 120.0f, 10.0f};
    std::vector<HudState> after;
    for (float v : values) {
        game->currentMoney(v);
        // Taken as soon as the setter returns, so it pairs with the snapshot its save made under
        // the same index.
        after.push_back(hud());
    }
    // Fatal because the loop below uses one index for the values, the saves and the later
    // snapshots.
    ASSERT_EQ(saves.size(), std::size(values)) << "one save per assignment";
    for (std::size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE(values[i]);
        // Equality means that nothing in the HUD changed after the save. A refresh that came later
        // would leave the old text, sprite or badge in the first snapshot.
        EXPECT_EQ(saves[i], after[i]) << "the upgrade badge, the money text and the Buy control are refreshed first";
        EXPECT_EQ(saves[i].moneyText, formatKNumber(values[i], "0.0"));
        EXPECT_EQ(prefs->getFloat(SavedProgress::MONEY), values[3]);
    }
    // Index 0 is an amount of 0 and index 2 is 120, on either side of the next item's price of
    // 100.
    EXPECT_EQ(saves[0].buySprite, "buy_locked");
    EXPECT_EQ(saves[2].buySprite, "buy_available");
    EXPECT_NE(saves[0].badge, saves[1].badge) << "the upgrade tracks see each new value";
    EXPECT_NE(saves[1].badge, saves[2].badge);
}

TEST_F(GameManagerTest, MoneyHasNoBoundsAndNoRounding) {
    engine.tick(engine::FIXED_STEP);
    // A negative amount, a fraction with no exact binary form, and a large one. Near 1e9
    // neighbouring floats are 64 apart, so the last value is the very next float after 1e9 and
    // even the smallest rounding would show.
    for (float v : {-3.25f, 0.1f, 1.0e9f + 64.0f}) {
        game->currentMoney(v);
        EXPECT_EQ(game->currentMoney(), v);
        EXPECT_EQ(prefs->getFloat(SavedProgress::MONEY), v);
    }
}

// ---- Selling ----------------------------------------------------------------------

TEST_F(GameManagerTest, ASalePaysTheWeightAtOnceWhileTheTextCountsUp) {
    struct Case {
        float muscle;
    };
    // The first case sells nothing and the second sells 37.5, which takes the money from 100 to
    // 137.5.
    for (Case c : {Case{0.0f}, Case{37.5f}}) {
        SCOPED_TRACE(c.muscle);
        // Stored before the character is built, so the new character starts with this weight.
        prefs->setFloat(SavedProgress::MUSCLE, c.muscle);
        startPlaying();
        // Sets the same starting amount in each round, whatever the previous sale left.
        game->currentMoney(100.0f);
        // The avatar is enlarged by hand, so the return to a height of 1 is visible even when the
        // weight sold is zero.
        player->avatar()->setLocalScale(glm::vec3(1.4f));
        watchMoneySaves();
        // The list belongs to the fixture and still holds the previous round's snapshots.
        saves.clear();

        game->SellMuscle();
        EXPECT_EQ(player->weight(), 0.0f);
        ASSERT_EQ(saves.size(), 1u) << "the sale is one change of money, saved at once";
        EXPECT_EQ(saves[0].money, 100.0f + c.muscle) << "one unit of money per unit of muscle";
        EXPECT_EQ(saves[0].moneyText, "100.0") << "the text has not counted up yet";

        std::vector<float> shown;
        // Fifteen frames are 0.25 s, enough for the text to reach the full amount.
        for (int frame = 0; frame < 15; ++frame) {
            engine.tick(engine::FIXED_STEP);
            shown.push_back(std::stof(moneyText->text));
        }
        // Still one save after all those frames: the money was final at the sale, and the frames
        // in between must not write partial sums.
        EXPECT_EQ(saves.size(), 1u) << "the count-up only moves the text";
        for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
        // With nothing sold the text stays at 100 from the first frame, so there is no rise to
        // check.
        if (c.muscle > 0.0f) {
            EXPECT_LT(shown.front(), 100.0f + c.muscle) << "it rises over several frames";
        }
        EXPECT_EQ(moneyText->text, formatKNumber(100.0f + c.muscle, "0.0"));
        EXPECT_EQ(game->currentMoney(), 100.0f + c.muscle);
        EXPECT_EQ(prefs->getFloat(SavedProgress::MONEY), 100.0f + c.muscle);
        // At 0.25 s the height is already back to 1 but the shrink still counts as running. It has
        // to be over after another 0.25 s.
        EXPECT_TRUE(player->isReducing()) << "the shrink plays whatever was sold";
        EXPECT_EQ(player->height(), 1.0f);
        engine::runFixedSeconds(engine, 0.25);
        EXPECT_FALSE(player->isReducing());
        // The next round saves money while it starts up, and those saves must not be recorded.
        prefs->onMoneySaved = nullptr;
        removePlayer();
    }
}

TEST_F(GameManagerTest, SellingOrLiftingBeforePlayStartsDoesNothing) {
    engine.tick(engine::FIXED_STEP);
    // No character has been handed to StartGame yet, so both calls have to cope without a player.
    // The frames that follow would bring out any delayed effect.
    game->SellMuscle();
    game->playerLift();
    engine::runFixedSeconds(engine, 0.3);
    EXPECT_EQ(game->currentMoney(), 0.0f);
}

// ---- Start of play ------------------------------------------------------------------

TEST_F(GameManagerTest, StartGameUsesTheNameGivenOrTheSavedOneAndSavesIt) {
    struct Case {
        const char* saved; // nullptr: none saved
        const char* given;
        const char* used;
    };
    // The order matters. The first case needs a store without a name, and each StartGame saves the
    // name it used, so "Player" would otherwise be found as a saved name.
    for (Case c : {Case{nullptr, "", "Player"}, Case{"Bo", "", "Bo"}, Case{"Bo", "Ana", "Ana"}}) {
        SCOPED_TRACE(c.used);
        if (c.saved) prefs->setString(SavedProgress::NAME, c.saved);
        startPlaying(c.given);
        EXPECT_EQ(game->playerName(), c.used);
        EXPECT_EQ(prefs->getString(SavedProgress::NAME), c.used);
        removePlayer();
    }
}

TEST_F(GameManagerTest, StartGameBindsTheCameraAndTheCharacterAndShowsTheGameplayUi) {
    // The steps of startPlaying are written out here so that the hidden gameplay UI can be checked
    // between the first frame and the start of play.
    buildPlayer();
    engine.tick(engine::FIXED_STEP); // a first run: the gameplay UI is hidden
    ASSERT_FALSE(uiGamePlay->activeSelf());
    // The avatar is moved away from the origin before play starts, so a rig that was attached but
    // not moved to the character would be noticed.
    player->avatar()->setPosition(glm::vec3(2.0f, 0.0f, 5.0f));

    game->StartGame(player, "Ana");
    EXPECT_EQ(game->player(), player);
    EXPECT_EQ(camera->object().parent(), &player->object()) << "the rig follows the character";
    // The rig is a child of the player object but is expected at the avatar's world position, here
    // (2, 0, 5).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(camera->object().position(), glm::vec3(2.0f, 0.0f, 5.0f), 1e-5f)));
    EXPECT_EQ(camera->colliderTarget.get(), player->avatar()->getComponent<engine::BoxCollider>());
    EXPECT_TRUE(uiGamePlay->activeSelf());
    EXPECT_EQ(currentWidget->currentData(), items->_itemDataList[0]) << "the item widgets are filled";
    ASSERT_TRUE(player->itemInHand_L) << "the character holds the item in use";

    const float armed = player->countDown();
    // One frame is enough, because a running timer has to be lower after it.
    engine.tick(engine::FIXED_STEP);
    EXPECT_LT(player->countDown(), armed) << "the lift timer runs from now on";
}

TEST_F(GameManagerTest, TheHandHintHidesTenSecondsAfterStartGame) {
    startPlaying();
    const double started = engine.time().time();
    // The 12 s limit ends the loop even if the hint never hides. The clock then stands at the
    // first frame on which it was hidden.
    while (hand->activeSelf() && engine.time().time() < started + 12.0) {
        engine.tick(engine::FIXED_STEP);
    }
    EXPECT_FALSE(hand->activeSelf());
    // The delay is seen in whole frames, so the tolerance is one and a half of them.
    EXPECT_NEAR(engine.time().time() - started, 10.0, 1.5 * engine::FIXED_STEP);
}

// ---- Gain icons ---------------------------------------------------------------------

TEST_F(GameManagerTest, AFinishedLiftShowsOneIconWithTheWholeGain) {
    startPlaying();
    player->Lift();
    finishLift();
    const auto icons = activeIcons();
    ASSERT_EQ(icons.size(), 1u);
    // The first item gains 10 and the earnings multiplier is 1 at level 0, so the whole gain is
    // 10.
    const float gain = 10.0f * UpgradeManager::Instant()->earn();
    EXPECT_EQ(icons[0]->muscleText()->text, "+" + formatKNumber(gain, ""));
    engine::Object& o = icons[0]->object();
    EXPECT_EQ(o.parent(), uiGamePlay);
    EXPECT_EQ(o.position().y, 1000.0f) << "on the gameplay UI's centre line";
    // The UI is centred at x = 500 and a fifth of 1000 is 200, so the icon may stand anywhere from
    // 300 to 700.
    EXPECT_LE(std::abs(o.position().x - 500.0f), 200.0f) << "within a fifth of the screen width";
}

TEST_F(GameManagerTest, WithTheX2OfferAFinishedLiftShowsTwoIconsOfHalfTheDoubledGain) {
    startPlaying();
    // Read before the offer so that the doubling is checked against the real value: 1 becomes 2.
    const float earnBefore = UpgradeManager::Instant()->earn();
    takeOffer(static_cast<int>(OfferController::ID_BTN::X2));
    ASSERT_TRUE(offers->isX2());
    const float earn = UpgradeManager::Instant()->earn();
    EXPECT_EQ(earn, 2.0f * earnBefore);

    // Icons already rising from lifts during the video are left to fade.
    engine::runFixedSeconds(engine, 1.1);
    // After 1.1 s the icons of earlier lifts, which live for 1 s, are gone, so the count below
    // belongs to this lift.
    player->Lift();
    finishLift();
    const auto icons = activeIcons();
    ASSERT_EQ(icons.size(), 2u);
    for (iconMuscleFly* icon : icons) {
        // With a multiplier of 2 the gain is 10 * 2 = 20, and each icon shows half of it, 10.
        // Together they show the whole gain.
        EXPECT_EQ(icon->muscleText()->text, "+" + formatKNumber(10.0f * earn * 0.5f, ""));
        EXPECT_EQ(icon->object().parent(), uiGamePlay);
        EXPECT_LE(std::abs(icon->object().position().x - 500.0f), 200.0f);
    }
    // Only the second icon gets this check; its height may differ from the centre line by up to
    // 200 either way.
    EXPECT_LE(std::abs(icons[1]->object().position().y - 1000.0f), 200.0f) << "the second one scatters vertically";
}

TEST_F(GameManagerTest, IconsOfEarlierLiftsAreReusedOnceFaded) {
    startPlaying();
    player->Lift();
    finishLift();
    // Kept to compare identity later. at() throws if no icon appeared, which fails the test
    // instead of reading past the end.
    engine::Object* first = &activeIcons().at(0)->object();
    engine::runFixedSeconds(engine, 1.1); // faded out and given back
    EXPECT_TRUE(activeIcons().empty());
    // Called directly, without a lift, so the single icon comes from this call. Its address shows
    // that the faded object was used again rather than a new one made.
    game->ShowIconLift();
    ASSERT_EQ(activeIcons().size(), 1u);
    EXPECT_EQ(&activeIcons()[0]->object(), first);
}

// ---- Every frame --------------------------------------------------------------------

TEST_F(GameManagerTest, TheNoInternetPopUpComesBackEveryFrameWhileOffline) {
    engine.tick(engine::FIXED_STEP);
    EXPECT_FALSE(disconnectPopUp->activeSelf());
    engine.app().setNetworkReachable(false);
    engine.tick(engine::FIXED_STEP);
    EXPECT_TRUE(disconnectPopUp->activeSelf());
    disconnectPopUp->setActive(false); // the player closes it
    engine.tick(engine::FIXED_STEP);
    EXPECT_TRUE(disconnectPopUp->activeSelf());

    // The network comes back before the pop-up is closed. In the other order a frame in between
    // would open it again.
    engine.app().setNetworkReachable(true);
    disconnectPopUp->setActive(false);
    engine::runFixedFrames(engine, 3);
    EXPECT_FALSE(disconnectPopUp->activeSelf());
}

TEST_F(GameManagerTest, HoldingThePointerHidesTheLiftListenObjectUntilRelease) {
    engine.tick(engine::FIXED_STEP);
    engine.input().press(glm::vec2(10.0f, 10.0f));
    engine.tick(engine::FIXED_STEP);
    EXPECT_FALSE(liftListen->activeSelf());
    // More frames with no new input show that the object stays hidden while the pointer is held,
    // not just on the frame of the press.
    engine::runFixedFrames(engine, 5);
    EXPECT_FALSE(liftListen->activeSelf()) << "hidden while held";
    engine.input().release(glm::vec2(10.0f, 10.0f));
    engine.tick(engine::FIXED_STEP);
    EXPECT_TRUE(liftListen->activeSelf());

    // Both events arrive before a single tick, so that frame sees the press and the release
    // together. The release has to win, or the object would stay hidden with no pointer down.
    engine.input().press(glm::vec2(10.0f, 10.0f));
    engine.input().release(glm::vec2(10.0f, 10.0f));
    engine.tick(engine::FIXED_STEP);
    EXPECT_TRUE(liftListen->activeSelf()) << "a press and release in one frame ends shown";
}

TEST_F(GameManagerTest, TheLiftControlAndQuit) {
    startPlaying();
    // The same call as in the test before play starts, but now a character is bound, so it begins
    // a lift at once without waiting for the timer.
    game->playerLift();
    EXPECT_TRUE(player->isLifting());
    EXPECT_FALSE(engine.app().quitRequested());
    // Quitting sets a request on the engine's application object, so the test can read it and
    // carry on.
    game->QuitGame();
    EXPECT_TRUE(engine.app().quitRequested());
}

} // namespace
