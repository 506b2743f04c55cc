// A non-finite money, weight, height or moment of leaving never reaches the
// save: the setter refuses it, logs it at error level and keeps the last
// finite value, so a fault elsewhere cannot destroy the progress for good.
#include "CoreScene.h"

#include "platform/services/AppStateNotifier.h"

#include <cmath>
#include <limits>

namespace {

using coretest::CoreScene;

class NonFiniteValuesTest : public CoreScene {
protected:
    bool logged(const std::string& words) const {
        for (const auto& line : log->lines())
            if (line.text.find(words) != std::string::npos) return true;
        return false;
    }
};

const float NON_FINITE[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};

TEST_F(NonFiniteValuesTest, TheMoneyKeepsItsLastFiniteValue) {
    engine.tick(engine::FIXED_STEP);
    game->currentMoney(39.9e6f);
    for (float bad : NON_FINITE) {
        SCOPED_TRACE(bad);
        game->currentMoney(bad);
        EXPECT_EQ(game->currentMoney(), 39.9e6f);
        EXPECT_EQ(prefs->getFloat(SavedProgress::MONEY), 39.9e6f);
        EXPECT_TRUE(logged("money: refused the non-finite value"));
    }
    // The largest finite money plus a sale overflows: that, too, is refused.
    game->currentMoney(std::numeric_limits<float>::max());
    game->currentMoney(game->currentMoney() * 2.0f);
    EXPECT_EQ(prefs->getFloat(SavedProgress::MONEY), std::numeric_limits<float>::max());
}

TEST_F(NonFiniteValuesTest, TheWeightAndHeightKeepTheirLastFiniteValues) {
    startPlaying();
    player->scaleModel(12.5f); // a growth step of 12.5 at earnings 1
    ASSERT_EQ(player->weight(), 12.5f);
    const float height = prefs->getFloat(SavedProgress::PLAYER_HEIGH, -1.0f);
    for (float bad : NON_FINITE) {
        SCOPED_TRACE(bad);
        player->scaleModel(bad); // a claim of a NaN offline amount, say
        EXPECT_EQ(player->weight(), 12.5f);
        EXPECT_EQ(prefs->getFloat(SavedProgress::MUSCLE, -1.0f), 12.5f);
        EXPECT_EQ(prefs->getFloat(SavedProgress::PLAYER_HEIGH, -1.0f), height);
        EXPECT_TRUE(logged("muscle: refused the non-finite weight"));
    }
    // A body scale that is not finite is not saved as the height either.
    player->avatar()->setLocalScale(glm::vec3(std::numeric_limits<float>::infinity()));
    player->scaleModel(1.0f);
    EXPECT_EQ(prefs->getFloat(SavedProgress::MUSCLE, -1.0f), 12.5f);
    EXPECT_EQ(prefs->getFloat(SavedProgress::PLAYER_HEIGH, -1.0f), height);
}

} // namespace
