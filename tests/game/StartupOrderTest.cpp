// The first frames of a returning player's game. Several managers run
// their first-frame steps on the same frame; the scene is built so that
// their order never shows:
//
//   what must come first                 | guaranteed by
//   the item indices, before the first   | ItemManager loads them on the first
//   InitButton of a returning game       | call that needs them (InitButton)
//   the HUD's "0" texts, before the      | UIManager resets them at creation,
//   money is loaded                      | before any first-frame step
//   the character's saved weight, before | the body is restored one frame after
//   getOldSacle                          | the character's own first frame
//   the upgrade tables, before the first | UpgradeManager parses them at
//   money change                         | creation
#include "game/GameScene.h"
#include "game/SceneNames.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "platform/services/InAppReview.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

namespace n = game::names;

std::string textOf(engine::Engine& e, const char* name) {
    for (std::size_t i = 0; i < e.rootCount(); ++i) {
        std::vector<engine::Text*> labels;
        e.root(i).getComponentsInChildren<engine::Text>(labels, true);
        for (auto* t : labels)
            if (t->object().name() == name) return t->text;
    }
    return "<no label " + std::string(name) + ">";
}

// Each case runs on the scene built in one go (buildGameScene) and in the
// page's short steps (GameSceneBuild), which must start the same game.
class StartupOrder : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const char* src = std::getenv("IRON_SOURCE_DIR");
        auto a = game::loadGameAssets(std::filesystem::path(src ? src : ".") / "assets");
        ASSERT_TRUE(a.ok()) << a.error().message;
        assets = *a;
        engine.log().setSink(std::make_shared<engine::CapturingLogSink>());
    }

    void startWithSave(const std::function<void(engine::PreferenceStore&)>& save) {
        save(engine.prefs());
        engine::installLocalServices(engine);
        engine.services().set<engine::InAppReviewService>(std::make_shared<engine::LocalInAppReview>(engine.time()));
        auto built = build();
        ASSERT_TRUE(built.ok()) << built.error().message;
    }

    engine::Result<void> build() {
        if (!GetParam()) return game::buildGameScene(engine, assets);
        game::GameSceneBuild steps(engine, assets);
        std::optional<std::size_t> roots; // the engine's, once the build began (the sound's root is kept)
        while (steps.step()) {
            // Between two steps the scene being built is not yet the engine's:
            // nothing finds, updates or draws a part of it.
            if (!roots) roots = engine.rootCount();
            if (engine.rootCount() != *roots)
                return engine::Error{"a part of the scene joined the engine before the step " + steps.nextStep()};
        }
        return steps.result();
    }

    game::GameAssets assets;
    engine::Engine engine;
};

TEST_P(StartupOrder, AReturningPlayerFindsEverythingAsSavedFromTheSecondFrame) {
    startWithSave([](engine::PreferenceStore& p) {
        p.setInt("PLAYER_MODEL", 1);
        p.setString("NAME", "Sofia");
        p.setFloat("MONEY", 1234.0f);
        p.setFloat("MUSCLE", 40.0f);
        p.setFloat("PLAYER_HEIGH", 1.3f);
        p.setInt("CURRENT_ITEM", 2);
        p.setInt("MAXID_ITEM", 3);
        p.setInt("Earn", 4);
    });
    engine::runFixedFrames(engine, 1);

    // First frame: play has started with the saved model and item.
    GameManager* gm = GameManager::Instant();
    ASSERT_NE(gm->player(), nullptr);
    EXPECT_EQ(gm->player()->object().name(), n::PlayerFemale);
    EXPECT_EQ(gm->playerName(), "Sofia");
    EXPECT_EQ(engine.find(n::CreationScreen), nullptr);
    EXPECT_EQ(ItemManager::Instant()->currentItemIndex(), 2);
    EXPECT_EQ(textOf(engine, "CurrentItemName"), assets.items[2].name);
    EXPECT_EQ(textOf(engine, "NextItemName"), assets.items[4].name) << "the next item follows the highest owned";
    EXPECT_EQ(textOf(engine, n::MoneyText), "1.2K") << "the loaded money, not the HUD's reset";
    EXPECT_EQ(UpgradeManager::Instant()->_upgradeButton[1]->itemLevel(), 4);

    // Second frame: the body is restored from the loaded weight.
    engine::runFixedFrames(engine, 1);
    PlayerController* p = gm->player();
    EXPECT_EQ(p->weight(), 40.0f);
    EXPECT_EQ(textOf(engine, n::WeightText), "40.0");
    EXPECT_EQ(p->blendShape(), 40.0f);
    EXPECT_FLOAT_EQ(p->height(), 1.3f);
    EXPECT_EQ(engine.find(n::Tutorial), nullptr) << "a returning player gets no tutorial";
}

TEST_P(StartupOrder, AFirstRunWaitsForTheCharacterWithTheHudHidden) {
    startWithSave([](engine::PreferenceStore&) {});
    engine::runFixedFrames(engine, 2);
    EXPECT_EQ(GameManager::Instant()->player(), nullptr);
    EXPECT_NE(engine.find(n::CreationScreen), nullptr);
    EXPECT_EQ(engine.find(n::GamePlayUI), nullptr);
    EXPECT_EQ(textOf(engine, n::MoneyText), "0.0");
    EXPECT_EQ(engine.prefs().getFloat("MONEY", -1.0f), 0.0f) << "the first frame saves the money it loaded";
    EXPECT_EQ(engine.prefs().getInt("LiftSpeed", -1), 0) << "the tracks write their levels at creation";
}

TEST_P(StartupOrder, ABadLevelTableStopsTheBuildWithItsMessage) {
    assets.levelTables[static_cast<std::size_t>(UpgradeManager::ID_UPGRADE::Earn)] = R"([{"value": 1, "cost": 0}, {"value": 2}])";
    auto built = build();
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().message.find("earn.json"), std::string::npos) << built.error().message;
    EXPECT_NE(built.error().message.find("element 1"), std::string::npos) << built.error().message;
    EXPECT_EQ(engine.rootCount(), 0u) << "nothing of the scene was built";
}

INSTANTIATE_TEST_SUITE_P(Built, StartupOrder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "InSteps" : "InOneGo"; });

} // namespace
