// The tutorial: the sell and buy hints of a first run, and when it ends.
#include "ScreenScene.h"

#include "core/SavedProgress.h"
#include "gameplay/TutorialController.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the tutorial inside a whole screen scene, with two hint objects and three buttons made by
// hand. A test writes saved progress first, then adds the tutorial, steps a frame, starts play,
// and finally changes money or weight and reads which hints are active. The raw pointers refer to
// objects of the scene's engine, so they hold only until the next rebuild.
class TutorialControllerTest : public ::testing::Test {
protected:
    TutorialControllerTest() { rebuild(); }

    void rebuild() {
        // The old scene goes before the new one is built. The right side of the assignment runs
        // first, so without this reset two scenes would be alive at once.
        scene.reset();
        scene = std::make_unique<ScreenScene>();
    }

    // The tutorial with its two hints (off) and the buttons it listens to.
    // Saved progress must be in place before, since its creation step reads it.
    void addTutorial() {
        engine::Engine& e = scene->engine;
        sellHint = &e.createObject("sell hint");
        sellHint->setActive(false);
        buyHint = &e.createObject("buy hint");
        buyHint->setActive(false);
        sell = &e.createObject("sell").addComponent<engine::Button>();
        // The sell button also sells, as the gameplay UI binds it.
        sell->onClick().addListener([g = scene->game] { g->SellMuscle(); });
        buy = &e.createObject("buy").addComponent<engine::Button>();
        otherBuy = &e.createObject("bag buy").addComponent<engine::Button>();
        // The handles are filled in through the callback so that the component has them by the
        // time its creation step runs.
        tutorial = &e.createObject("tutorial").addComponentWith<TutorialController>([&](TutorialController& t) {
            t._tutorialObjects = {engine::Handle<engine::Object>(sellHint), engine::Handle<engine::Object>(buyHint)};
            t._buyBtns = {engine::Handle<engine::Button>(buy), engine::Handle<engine::Button>(otherBuy)};
            t._sellMuscle = engine::Handle<engine::Button>(sell);
        });
    }

    // A first run: the scene starts, the player starts play with `weight`.
    void startWithWeight(float weight) {
        scene->prefs().setFloat(SavedProgress::MUSCLE, weight);
        addTutorial();
        scene->frames(1);
        scene->startPlay();
    }

    bool running() const { return tutorial->object().activeSelf(); }

    std::unique_ptr<ScreenScene> scene;
    TutorialController* tutorial = nullptr;
    engine::Object* sellHint = nullptr;
    engine::Object* buyHint = nullptr;
    engine::Button* sell = nullptr;
    engine::Button* buy = nullptr;
    engine::Button* otherBuy = nullptr;
};

TEST_F(TutorialControllerTest, AReturningPlayerNeverSeesAHint) {
    // A saved model is enough to count as a returning player, and index 0 counts like a higher
    // one.
    scene->prefs().setInt(SavedProgress::PLAYER_MODEL, 0);
    addTutorial();
    EXPECT_FALSE(running()) << "off from its creation";
    scene->frames(1);
    scene->startPlay();
    scene->game->currentMoney(1000.0f);
    scene->frames(3);
    EXPECT_FALSE(sellHint->activeSelf());
    EXPECT_FALSE(buyHint->activeSelf());
}

TEST_F(TutorialControllerTest, NoHintWhileTheCreationScreenIsOpen) {
    // The weight is well over 15 and play is never started, so only the open creation screen can
    // hold the sell hint back.
    scene->prefs().setFloat(SavedProgress::MUSCLE, 40.0f);
    scene->prefs().setFloat(SavedProgress::MONEY, 1000.0f);
    addTutorial();
    scene->frames(3);
    EXPECT_TRUE(running());
    EXPECT_FALSE(sellHint->activeSelf());
    EXPECT_FALSE(buyHint->activeSelf());
}

TEST_F(TutorialControllerTest, HintsAppearExactlyAtTheirThresholds) {
    struct Case {
        float weight;
        float money;
        bool sellShown;
        bool buyShown;
    };
    const float cost = ScreenScene::ITEM_1_COST;
    // Both limits are inclusive: 15.0 shows the sell hint and 14.9 does not, the exact cost shows
    // the buy hint and 0.1 less does not. The last case shows that one hint does not suppress the
    // other.
    for (Case c : {Case{15.0f, 0.0f, true, false}, Case{14.9f, 0.0f, false, false}, Case{0.0f, cost, false, true},
                   Case{0.0f, cost - 0.1f, false, false}, Case{20.0f, cost + 1.0f, true, true}}) {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight << ", money " << c.money);
        // A fresh scene for each case, or the saved weight and the hints of the case before would
        // carry over.
        rebuild();
        startWithWeight(c.weight);
        scene->game->currentMoney(c.money);
        scene->frames(1);
        EXPECT_EQ(sellHint->activeSelf(), c.sellShown);
        EXPECT_EQ(buyHint->activeSelf(), c.buyShown);
    }
}

TEST_F(TutorialControllerTest, ASaleHidesTheSellHintUntilTheWeightIsBackAt15) {
    startWithWeight(16.0f);
    scene->frames(1);
    ASSERT_TRUE(sellHint->activeSelf());
    ASSERT_TRUE(sell->click());
    // Read with no frame in between: the click itself must hide the hint.
    EXPECT_FALSE(sellHint->activeSelf());
    scene->seconds(1.0);
    EXPECT_FALSE(sellHint->activeSelf()) << "the sale emptied the weight";
    scene->models[0]->scaleModel(15.0f);
    scene->frames(1);
    EXPECT_TRUE(sellHint->activeSelf());
}

TEST_F(TutorialControllerTest, ABuyClickEndsTheTutorialOnlyWhileTheBuyHintShows) {
    startWithWeight(20.0f);
    scene->frames(1);
    ASSERT_TRUE(buy->click());
    EXPECT_TRUE(running()) << "a purchase before the buy hint does not count";

    scene->game->currentMoney(ScreenScene::ITEM_1_COST);
    scene->frames(1);
    ASSERT_TRUE(sellHint->activeSelf());
    ASSERT_TRUE(buyHint->activeSelf());
    // The second buy button is clicked this time, so both entries of the tutorial's button list
    // are covered.
    ASSERT_TRUE(otherBuy->click());
    EXPECT_FALSE(buyHint->activeSelf());
    EXPECT_FALSE(running());
    EXPECT_TRUE(sellHint->activeSelf()) << "the sell hint is the layout's to hide with the tutorial";

    // The fixture binds no purchase to the buy buttons, so a tutorial that still ran would find
    // its money condition met and show the hint again.
    scene->frames(3);
    EXPECT_FALSE(buyHint->activeSelf()) << "the tutorial has ended for this run";
}

} // namespace
