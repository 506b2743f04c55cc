// The HUD: money and weight texts, the sale's count-up with its flying money
// icons, and the height gauge with the best height.
#include "ScreenScene.h"

#include <functional>

#include "core/NumberFormat.h"
#include "core/SavedProgress.h"
#include "gameplay/UIManager.h"
#include "platform/Bounds.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the HUD through a whole screen scene and reads back its texts, lines and icons after
// fixed frames. A sale goes through InCreaseMoney, which pays and saves at once, while the shown
// amount climbs over the following frames and launches an icon on each. Gauge lines are checked by
// projecting the character's world boxes with the scene's own camera and comparing the top with
// the line's height on screen. The gauge needs a character, so those tests call startPlay first.
class UIManagerTest : public ::testing::Test {
protected:
    // The flying money icons made so far: the pool's instances of the icon
    // template, which the HUD puts under its UI layer.
    std::vector<engine::Object*> icons() const {
        // Filled in child order. The flight test relies on this: while no icon is being reused,
        // the front one was launched first and the back one last.
        std::vector<engine::Object*> out;
        engine::Object& layer = s.uiMain->object();
        for (std::size_t i = 0; i < layer.childCount(); ++i)
            if (layer.child(i).name() == "money icon") out.push_back(&layer.child(i));
        return out;
    }
    int activeIcons() const {
        int n = 0;
        // An icon that has landed stays under the layer but is inactive, so this count falls while
        // the size of icons() does not.
        for (auto* i : icons()) n += i->activeSelf() ? 1 : 0;
        return n;
    }
    // The top edge on screen of a world box, found through its corners.
    float projectedTop(const engine::Bounds& box) const {
        // Starts far below zero because a projected corner may lie under the screen. All the
        // corners are tried, since which one projects highest depends on the camera's position and
        // angle.
        float top = -1e30f;
        for (const glm::vec3& c : box.corners()) top = std::max(top, s.camera->worldToScreenPoint(c).y);
        return top;
    }
    float lineY(engine::UIElement* l) const { return l->object().position().y; }
    // The height shown by the gauge follows the scale of this object, so tests set a height by
    // scaling it: 1.25 reads as 1.25ft.
    engine::Object& avatar(PlayerController& p) const { return *p.avatar(); }

    ScreenScene s;
};

TEST_F(UIManagerTest, MoneyIsShownWithOneDecimalAndInThousandsFrom1000) {
    struct Case {
        float money;
        const char* text;
    };
    s.frames(1);
    // The switch to thousands looks at the amount before rounding. 999.96 is below 1000, so it
    // gets no K although it rounds to 1000.0, while 12345 becomes 12.345 and shows as 12.3K.
    for (Case c : {Case{0.0f, "0.0"}, Case{999.0f, "999.0"}, Case{1000.0f, "1.0K"}, Case{1500.0f, "1.5K"},
                   Case{12345.0f, "12.3K"}, Case{999.96f, "1000.0"}}) {
        s.game->currentMoney(c.money);
        // No frame runs between the change and this check, so the money setter has to refresh the
        // text itself.
        EXPECT_EQ(s.moneyText->text, c.text) << c.money;
    }
    EXPECT_TRUE(icons().empty()) << "a plain change of money launches no icon";
}

TEST_F(UIManagerTest, TheTextsShowWhatIsLoadedAtStartWhateverTheOrderOfFirstFrames) {
    // Saved values must be written before the first frame, which is when they are loaded.
    s.prefs().setFloat(SavedProgress::MONEY, 1500.0f);
    s.prefs().setFloat(SavedProgress::MUSCLE, 12.34f);
    s.frames(1);
    EXPECT_EQ(s.moneyText->text, "1.5K");
    EXPECT_EQ(s.weightText->text, "12.3");
}

TEST_F(UIManagerTest, AFirstRunShowsNoMoneyAndNoWeight) {
    s.frames(1);
    EXPECT_EQ(s.moneyText->text, "0.0") << "the loaded money, through the money setter";
    EXPECT_EQ(s.weightText->text, "0.0") << "the loaded weight, as the character reports it";
}

TEST_F(UIManagerTest, ASaleAddsItsAmountOnceAndTheTextCountsUpToIt) {
    s.frames(1);
    s.startPlay();
    s.game->currentMoney(100.1f);
    s.hud->showCurrentWeight(25.7f);
    s.hud->InCreaseMoney(25.7f);
    // A sale writes a plain 0, unlike the 0.0 of a loaded weight, so the text tells which of the
    // two wrote it last.
    EXPECT_EQ(s.weightText->text, "0") << "the sale has emptied the weight";
    EXPECT_EQ(s.game->currentMoney(), 100.1f + 25.7f) << "paid at once";
    EXPECT_EQ(s.prefs().getFloat(SavedProgress::MONEY), 100.1f + 25.7f) << "and saved at once";
    EXPECT_EQ(s.moneyText->text, "100.1") << "the text counts up from the next frame on";

    s.frames(1);
    const float first = s.hud->shownMoney();
    EXPECT_GT(first, 100.1f);
    EXPECT_LT(first, 100.1f + 25.7f);
    EXPECT_EQ(s.moneyText->text, formatKNumber(first, "0.0"));

    s.seconds(UIManager::COUNT_UP_SECONDS);
    EXPECT_EQ(s.game->currentMoney(), 100.1f + 25.7f);
    // Compared exactly: the count-up has to finish on the money itself, because a sum of small
    // float steps could end slightly off.
    EXPECT_EQ(s.hud->shownMoney(), 100.1f + 25.7f);
    EXPECT_EQ(s.prefs().getFloat(SavedProgress::MONEY), 100.1f + 25.7f);
    EXPECT_EQ(s.moneyText->text, "125.8");
    EXPECT_EQ(s.weightText->text, "0") << "until the next lift reports a weight";
}

// Changes of money during a count-up: each counts once, on top of the money
// of its own moment, and the text ends at the money.
TEST_F(UIManagerTest, ChangesDuringACountUpEachCountOnce) {
    struct Case {
        const char* name;
        float start, sale;
        int framesBefore; // frames of the count-up before the change
        float change;     // added to the money (a purchase is negative); 0: a second sale
        float secondSale;
        float end;
        const char* text;
    };
    // In the first case 100 plus a sale of 100 minus 1 leaves 199. The third spends the whole 100
    // after one frame, when only a fraction of it is shown, so taking the price off the shown
    // amount would drop it below zero. The last adds 2.5 to 9 + 4 while the first count-up is
    // under way and must end at 15.5.
    const Case cases[] = {
        {"purchase", 100.0f, 100.0f, 2, -1.0f, 0.0f, 199.0f, "199.0"},
        {"purchase of all that is shown", 100.0f, 100.0f, 2, -100.0f, 0.0f, 100.0f, "100.0"},
        {"purchase of the whole money", 0.0f, 100.0f, 1, -100.0f, 0.0f, 0.0f, "0.0"},
        {"second sale of nothing", 9.0f, 4.0f, 2, 0.0f, 0.0f, 13.0f, "13.0"},
        {"second sale", 9.0f, 4.0f, 5, 0.0f, 2.5f, 15.5f, "15.5"},
    };
    s.frames(1);
    s.startPlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.game->currentMoney(c.start);
        // Half a second outlasts a count-up, so the shown amount rests at the start money before
        // the sale.
        s.seconds(0.5);
        s.hud->InCreaseMoney(c.sale);
        s.frames(c.framesBefore);
        if (c.change != 0.0f)
            s.game->currentMoney(s.game->currentMoney() + c.change);
        else
            s.hud->InCreaseMoney(c.secondSale);
        // Reset for each case and below any valid amount, so the first comparison passes.
        float last = -1.0f;
        // Twenty frames are about 0.33 seconds, enough for a 0.2 second count-up to finish even if
        // the second sale starts it afresh.
        for (int i = 0; i < 20; ++i) {
            s.frames(1);
            EXPECT_GE(s.hud->shownMoney(), 0.0f) << "never below zero on account of the count-up";
            // Only sales must keep the text rising; a purchase may pull it down.
            if (c.change == 0.0f) {
                EXPECT_GE(s.hud->shownMoney(), last) << "the text only rises";
            }
            last = s.hud->shownMoney();
        }
        EXPECT_EQ(s.game->currentMoney(), c.end);
        EXPECT_EQ(s.prefs().getFloat(SavedProgress::MONEY), c.end);
        EXPECT_EQ(s.hud->shownMoney(), c.end);
        EXPECT_EQ(s.moneyText->text, c.text);
    }
}

TEST_F(UIManagerTest, EachCountUpFrameLaunchesOneIconThatFliesHomeAndReturnsToThePool) {
    s.frames(1);
    s.startPlay();
    s.hud->InCreaseMoney(40.0f);
    const glm::vec3 centre = s.uiMain->object().position();
    const glm::vec3 home = s.moneyText->object().position();

    int frames = 0;
    while (s.hud->shownMoney() < 40.0f) {
        s.frames(1);
        ++frames;
        // Active icons can be matched with frames because a flight takes 0.5 seconds and the
        // count-up 0.2, so none lands during this loop.
        ASSERT_EQ(activeIcons(), frames) << "one more icon on every frame of the count-up";
        engine::Object* launched = icons().back();
        EXPECT_EQ(launched->parent(), &s.uiMain->object());
        // The scatter can be checked only on the launch frame, since the icon starts moving on the
        // next one.
        EXPECT_LE(std::abs(launched->position().x - centre.x), UIManager::ICON_SCATTER);
        EXPECT_LE(std::abs(launched->position().y - centre.y), UIManager::ICON_SCATTER);
        EXPECT_EQ(launched->position().z, 0.0f);
        // Also ends the loop if the shown amount never reaches the sale.
        ASSERT_LE(frames, 20) << "the count-up lasts 0.2 seconds";
    }
    // 0.2 seconds at 60 frames a second.
    EXPECT_EQ(frames, 12);

    // The first icon left on the count-up's first frame; its flight moves
    // from the next frame on, 30 frames of 1/60 s.
    engine::Handle<engine::Object> firstIcon(icons().front());
    // With the 12 frames of the count-up this makes 30 since the sale. The first icon left on
    // frame 1 and moved from frame 2, so it has 29 of its 30 steps behind it and lands on the next
    // frame.
    s.frames(30 - frames);
    EXPECT_TRUE(firstIcon->activeSelf()) << "still flying just before 0.5 s";
    s.frames(1);
    EXPECT_FALSE(firstIcon->activeSelf()) << "back in the pool after 0.5 s";
    EXPECT_EQ(firstIcon->position(), home) << "it arrived at the money text";

    // The last icon left on frame 12 and lands on frame 42, well within this half second. All
    // twelve must be free before the next sale, or the pool would have to make more.
    s.seconds(0.5);
    EXPECT_EQ(activeIcons(), 0);
    s.hud->InCreaseMoney(1.0f);
    s.seconds(0.25);
    EXPECT_EQ(icons().size(), 12u) << "a later count-up reuses the free icons";
}

TEST_F(UIManagerTest, ASaleOfNothingStillCountsUpAndRecordsTheBestHeight) {
    s.frames(1);
    s.startPlay();
    s.game->currentMoney(7.0f);
    s.hud->InCreaseMoney(0.0f);
    EXPECT_EQ(s.weightText->text, "0");
    EXPECT_FLOAT_EQ(s.hud->heightMax(), 1.0f);
    s.seconds(0.25);
    // The icons follow the frames of the count-up and not the amount, so a sale of zero launches
    // the usual twelve.
    EXPECT_EQ(icons().size(), 12u);
    EXPECT_EQ(s.game->currentMoney(), 7.0f);
    EXPECT_EQ(s.prefs().getFloat(SavedProgress::MONEY), 7.0f);
}

TEST_F(UIManagerTest, BeforeACharacterExistsTheGaugeIsLeftAlone) {
    // Marker values that the gauge would overwrite if it ran. startPlay is not called, so there is
    // no character to measure.
    s.heighText->text = "untouched";
    s.heightMaxText->text = "untouched";
    s.line->object().setPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    s.frames(10);
    // Recording a best with no character must be harmless: the best stays at 0 and its line stays
    // hidden.
    s.hud->saveHighScore();
    s.frames(1);
    EXPECT_EQ(s.heighText->text, "untouched");
    EXPECT_EQ(s.heightMaxText->text, "untouched");
    EXPECT_EQ(s.line->object().position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(s.lineMax->object().activeSelf());
    EXPECT_EQ(s.hud->heightMax(), 0.0f);
    EXPECT_EQ(s.hud->playerHeadRender(), nullptr);
}

TEST_F(UIManagerTest, TheHeadLineSitsAtTheTopOfTheProjectedHeadUnclamped) {
    s.frames(1);
    PlayerController& p = s.startPlay(0, "Ana");
    s.frames(1);
    EXPECT_EQ(s.hud->playerHeadRender(), p.playerHead());
    const float top = projectedTop(p.playerHead()->worldBounds());
    EXPECT_FLOAT_EQ(lineY(s.line), top);
    EXPECT_EQ(s.line->object().position().x, 540.0f) << "centred: half the screen width";
    EXPECT_EQ(s.heighText->text, "<color=yellow>Ana</color> 1.00ft");
    // The name is coloured by markup inside the text, so the raw string and the displayed one
    // differ.
    EXPECT_EQ(s.heighText->displayedText(), "Ana 1.00ft");

    // The camera sinks far below the head: the line goes above the screen.
    s.camera->object().translate(glm::vec3(0.0f, -6.0f, 0.0f));
    s.frames(1);
    // 1920 is the screen height. The line has to go past it, as holding it at the edge would give
    // a wrong height.
    EXPECT_GT(lineY(s.line), 1920.0f);
    EXPECT_FLOAT_EQ(lineY(s.line), projectedTop(p.playerHead()->worldBounds()));

    avatar(p).setLocalScale(glm::vec3(1.25f));
    s.frames(1);
    EXPECT_EQ(s.heighText->text, "<color=yellow>Ana</color> 1.25ft");
}

TEST_F(UIManagerTest, TheBestIsReplacedOnlyByAHeightAtLeastAStepAbove) {
    struct Case {
        float height;
        bool newBest;
    };
    s.frames(1);
    PlayerController& p = s.startPlay();
    s.hud->saveHighScore(); // the first sale of the run: 1.00
    ASSERT_FLOAT_EQ(s.hud->heightMax(), 1.0f);
    EXPECT_TRUE(s.lineMax->object().activeSelf());

    float best = 1.0f;
    // The cases build on each other. 1.004 is too close to 1.00, 1.01 is accepted, and 1.012 is
    // then compared with 1.01 and fails by the same rule although it is over 1.00 by more than the
    // step. A lower height never replaces the best.
    for (Case c : {Case{1.004f, false}, Case{1.01f, true}, Case{1.012f, false}, Case{2.5f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.height);
        avatar(p).setLocalScale(glm::vec3(c.height));
        // A copy, so that it still holds the old corners after the next call.
        const std::vector<glm::vec3> before = s.hud->bestCorners();
        s.hud->saveHighScore();
        if (c.newBest) best = c.height;
        EXPECT_FLOAT_EQ(s.hud->heightMax(), best);
        if (!c.newBest) {
            EXPECT_EQ(s.hud->bestCorners(), before) << "the stored box stays";
            continue;
        }
        // The box of the character's first renderer at that moment.
        const auto* first = p.object().getComponentInChildren<engine::Renderer>();
        // The scale has not changed and no frame has run since the best was recorded, so the
        // corners can be compared exactly.
        const auto expected = first->worldBounds().corners();
        EXPECT_EQ(s.hud->bestCorners(), std::vector<glm::vec3>(expected.begin(), expected.end()));
    }
    s.frames(1);
    EXPECT_EQ(s.heightMaxText->text, "2.50ft");
}

TEST_F(UIManagerTest, TheBestLineStaysWithTheRecordedBoxWhileTheCharacterShrinks) {
    s.prefs().setFloat(SavedProgress::MUSCLE, 30.0f);
    s.frames(1);
    PlayerController& p = s.startPlay();
    avatar(p).setLocalScale(glm::vec3(2.0f));
    s.frames(1);
    // Taken before the sale, because the body shrinks afterwards and its renderer would then give
    // a smaller box than the one recorded.
    const engine::Bounds bodyAtSale = p.object().getComponentInChildren<engine::Renderer>()->worldBounds();

    s.game->SellMuscle();
    EXPECT_FLOAT_EQ(s.hud->heightMax(), 2.0f) << "measured before the shrink moves";
    // Gives the shrink time to finish, so the two lines are clearly apart.
    s.seconds(0.5);
    ASSERT_FLOAT_EQ(p.height(), 1.0f);

    EXPECT_FLOAT_EQ(lineY(s.lineMax), projectedTop(bodyAtSale)) << "the best line follows the stored box only";
    EXPECT_LT(lineY(s.line), lineY(s.lineMax)) << "the head line came down with the body";
    EXPECT_EQ(s.heightMaxText->text, "2.00ft");
    EXPECT_EQ(s.game->currentMoney(), 30.0f);
}

// The best box is projected again only when something it depends on
// changed: each change of the camera or of the screen moves the line.
TEST_F(UIManagerTest, TheBestLineFollowsTheCameraAndTheScreen) {
    s.prefs().setFloat(SavedProgress::MUSCLE, 30.0f);
    s.frames(1);
    PlayerController& p = s.startPlay();
    s.frames(1);
    // No frame runs between this and the sale, so it equals the box that the sale records.
    const engine::Bounds body = p.object().getComponentInChildren<engine::Renderer>()->worldBounds();
    s.game->SellMuscle();
    s.seconds(0.5);
    engine::Object& cam = s.camera->object();
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps add up, as no change is undone. The first one checks that the line is also right
    // when there is no reason to project again.
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"camera moved up", [&] { cam.setPosition(cam.position() + glm::vec3(0.0f, 0.5f, 0.0f)); }},
        {"camera turned", [&] { cam.rotateLocal({1.0f, 0.0f, 0.0f}, 3.0f); }},
        {"wider view", [&] { s.camera->fieldOfView += 10.0f; }},
        {"taller screen", [&] { s.engine.app().setScreenSize(1080, 2400); }},
    };
    for (const Step& step : steps) {
        step.change();
        s.frames(1);
        // The expected value is projected anew with the camera as it is now, so a line left at its
        // earlier place fails.
        EXPECT_FLOAT_EQ(lineY(s.lineMax), projectedTop(body)) << step.what;
    }
}

TEST_F(UIManagerTest, ANewRunPlacesNoBestLineUntilItsFirstSale) {
    // Progress of an earlier run: a best height and a model, but no box that could place the line.
    s.prefs().setFloat(SavedProgress::PLAYER_HEIGH, 1.6f);
    s.prefs().setInt(SavedProgress::PLAYER_MODEL, 0);
    s.frames(1);
    PlayerController& p = s.startPlay();
    p.getOldSacle();
    // Markers again: they must survive five frames, which shows that a loaded best alone draws
    // nothing.
    s.lineMax->object().setPosition(glm::vec3(-1.0f));
    s.heightMaxText->text = "";
    s.frames(5);
    EXPECT_EQ(s.lineMax->object().position(), glm::vec3(-1.0f));
    EXPECT_EQ(s.heightMaxText->text, "");
    s.hud->saveHighScore();
    s.frames(1);
    EXPECT_EQ(s.heightMaxText->text, "1.60ft");
}

} // namespace
