// Character creation: the first run waits for the player; a returning
// player starts at once with the saved model and body.
#include "ScreenScene.h"

#include "core/SavedProgress.h"
#include "gameplay/SelectPlayerController.h"
#include "platform/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each test begins with a fresh scene but no creation screen. Saved preferences go in first where
// a case needs them, then the screen is added, then frames run, because the screen decides on its
// first frame whether to wait or start. Tests with several cases rebuild the scene for each, so
// nothing saved by one case reaches the next.
class SelectPlayerControllerTest : public ::testing::Test {
protected:
    SelectPlayerControllerTest() { rebuild(); }

    // A fresh scene (the previous one is gone first, so the new engine is
    // the one the shared instances find).
    void rebuild() {
        scene.reset();
        scene = std::make_unique<ScreenScene>();
    }

    // The creation screen, added to the scene before its first frame.
    void addScreen(const std::string& startingName = "") {
        ScreenScene& s = *scene;
        engine::Object& o = s.engine.createObject("creation screen");
        name = &o.createChild("name").addComponent<engine::InputField>();
        // Filled in before the controller exists, since a returning player's name is taken from
        // this field on the very first frame.
        name->setText(startingName);
        male = &o.createChild("male").addComponent<engine::Button>();
        female = &o.createChild("female").addComponent<engine::Button>();
        screen = &o.addComponentWith<SelectPlayerController>([&](SelectPlayerController& c) {
            c._inputName = engine::Handle<engine::InputField>(name);
            c._maleBtn = engine::Handle<engine::Button>(male);
            c._femaleBtn = engine::Handle<engine::Button>(female);
            // The order carries meaning: the position in this list is the number saved as the
            // player's model, so 0 has to stay male and 1 female.
            c._modelPlayer = {engine::Handle<PlayerController>(s.models[0]),
                              engine::Handle<PlayerController>(s.models[1])};
        });
    }
    bool shown(int model) const { return scene->models[model]->object().activeSelf(); }

    std::unique_ptr<ScreenScene> scene;
    // These point into the current scene. After a rebuild they are stale until the screen is added
    // again, so the two calls belong together.
    SelectPlayerController* screen = nullptr;
    engine::InputField* name = nullptr;
    engine::Button* male = nullptr;
    engine::Button* female = nullptr;
};

TEST_F(SelectPlayerControllerTest, AFirstRunWaitsAndTheGenderButtonsSwapTheModels) {
    addScreen();
    scene->frames(3);
    EXPECT_TRUE(screen->object().activeSelf());
    EXPECT_EQ(scene->game->player(), nullptr);
    // The second round starts from the state the first one left, which shows that the buttons can
    // swap the models back and forth repeatedly.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(female->click());
        EXPECT_FALSE(shown(0));
        EXPECT_TRUE(shown(1));
        ASSERT_TRUE(male->click());
        EXPECT_TRUE(shown(0));
        EXPECT_FALSE(shown(1));
    }
    // Choosing a model saves nothing; the key appears only once play starts. Its absence is what
    // marks a first run.
    EXPECT_FALSE(scene->prefs().hasKey(SavedProgress::PLAYER_MODEL));
}

// The choice is read back from model 0's active flag: on saves 0, off saves 1. Pressing female
// twice leaves model 0 off and saves 1, while a layout with both models on saves 0 even though
// model 1 is visible too.
TEST_F(SelectPlayerControllerTest, StartPlaysAndSavesTheModelThatModelZerosFlagNames) {
    struct Case {
        const char* name;
        std::vector<int> presses; // 0 male, 1 female
        bool bothShown;           // the layout leaves both models on
        int saved;
    };
    for (const Case& c : {Case{"no press", {}, false, 0}, Case{"female", {1}, false, 1},
                          Case{"female then male", {1, 0}, false, 0}, Case{"female twice", {1, 1}, false, 1},
                          Case{"both on in the layout", {}, true, 0}}) {
        SCOPED_TRACE(c.name);
        rebuild();
        addScreen();
        // Done before the first frame and with no button press, so nothing corrects the layout
        // before the start reads it.
        if (c.bothShown) scene->models[1]->object().setActive(true);
        scene->frames(1);
        for (int p : c.presses) ASSERT_TRUE((p == 0 ? male : female)->click());
        screen->StartGame();
        // The fallback of -1 keeps a missing key apart from a saved model 0.
        EXPECT_EQ(scene->prefs().getInt(SavedProgress::PLAYER_MODEL, -1), c.saved);
        EXPECT_EQ(scene->game->player(), scene->models[c.saved]);
        EXPECT_FALSE(screen->object().activeSelf());
        if (c.bothShown) {
            EXPECT_TRUE(shown(1)) << "start does not hide model 1";
        }
    }
}

// A typed name wins over a saved one, and "Player" is used when there is neither. The name used is
// also written back: typing "Zed" over a saved "Bo" leaves "Zed" in the preferences.
TEST_F(SelectPlayerControllerTest, StartUsesTheTypedNameOrTheSavedOne) {
    struct Case {
        const char* typed;
        const char* saved; // nullptr: none saved
        const char* used;
    };
    for (Case c : {Case{"", nullptr, "Player"}, Case{"", "Bo", "Bo"}, Case{"Zed", "Bo", "Zed"}}) {
        SCOPED_TRACE(c.used);
        rebuild();
        // A null entry leaves the key unset, which is a different case from saving an empty name.
        if (c.saved) scene->prefs().setString(SavedProgress::NAME, c.saved);
        addScreen(c.typed);
        scene->frames(1);
        screen->StartGame();
        EXPECT_EQ(scene->game->playerName(), c.used);
        EXPECT_EQ(scene->prefs().getString(SavedProgress::NAME), c.used);
    }
}

TEST_F(SelectPlayerControllerTest, ANewCharacterKeepsItsModelsShape) {
    // Only the height is saved and no model, so this still counts as a first run. The character
    // keeps its height of 1.0 and does not become 1.7.
    scene->prefs().setFloat(SavedProgress::PLAYER_HEIGH, 1.7f); // a new character does not take it
    addScreen();
    scene->frames(1);
    screen->StartGame();
    // Gives a restore time to show up: a returning player's saved body is in place by the second
    // frame, so the same would be visible here.
    scene->frames(2);
    EXPECT_FLOAT_EQ(scene->models[0]->height(), 1.0f);
}

// A saved model is enough to skip the wait, and nobody calls the start by hand. The third case
// shows that text already in the name field still beats the saved name on this path.
TEST_F(SelectPlayerControllerTest, AReturningPlayerStartsAtOnceWithTheSavedModelAndBody) {
    struct Case {
        int model;
        const char* startingName;
        const char* name;
    };
    for (Case c : {Case{1, "", "Bo"}, Case{0, "", "Bo"}, Case{1, "Typed", "Typed"}}) {
        SCOPED_TRACE(c.model);
        rebuild();
        ScreenScene& s = *scene;
        s.prefs().setInt(SavedProgress::PLAYER_MODEL, c.model);
        s.prefs().setString(SavedProgress::NAME, "Bo");
        s.prefs().setFloat(SavedProgress::MUSCLE, 30.0f);
        s.prefs().setFloat(SavedProgress::PLAYER_HEIGH, 1.3f);
        addScreen(c.startingName);

        s.frames(1);
        EXPECT_FALSE(screen->object().activeSelf()) << "closed on its first frame";
        EXPECT_TRUE(shown(c.model));
        EXPECT_FALSE(shown(1 - c.model));
        EXPECT_EQ(s.game->player(), s.models[c.model]);
        EXPECT_EQ(s.game->playerName(), c.name);

        // The start happens on the first frame, and the body is checked after one more, when the
        // saved height and weight have been applied to the chosen model.
        s.frames(1);
        PlayerController& p = *s.models[c.model];
        EXPECT_FLOAT_EQ(p.height(), 1.3f) << "restored from the saved height";
        EXPECT_FLOAT_EQ(p.blendShape(), 30.0f) << "the blend weight follows the saved weight";
        EXPECT_FLOAT_EQ(p.weight(), 30.0f);
        EXPECT_EQ(s.prefs().getInt(SavedProgress::PLAYER_MODEL), c.model) << "nothing is saved again";
    }
}

// The value 7 matches neither model. It still counts as a returning player, so play starts without
// waiting, with model 1 chosen and model 0 hidden.
TEST_F(SelectPlayerControllerTest, ADamagedSavedModelTakesModelOne) {
    scene->prefs().setInt(SavedProgress::PLAYER_MODEL, 7);
    addScreen();
    scene->frames(2);
    EXPECT_EQ(scene->game->player(), scene->models[1]);
    EXPECT_FALSE(shown(0));
}

} // namespace
