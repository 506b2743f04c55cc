// What each screen tells a new player, read off the shipped scene as play
// leaves it: an upgrade track at its end, the rows' icons and values, the
// Buy control, locked items in the bag, the free item before its video,
// the offers and a running boost, the tap hint, what draws over what, and
// the HUD on a tall phone.

#include "core/NumberFormat.h"
#include "core/itemData.h"
#include "game/SceneNames.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"
#include "support/GamePlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace n = game::names;

class ScreensSay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runner.start().ok());
        testsupport::play(runner, "type NameInput Pat\ntap StartButton\nwait 1\nclose-popups");
    }
    engine::Object& find(const std::string& name) {
        if (engine::Object* o = testsupport::findAnywhere(runner.engine(), name)) return *o;
        ADD_FAILURE() << name << " is not in the scene";
        return runner.engine().root(0);
    }
    bool shown(const std::string& name) { return find(name).activeInHierarchy(); }
    std::string text(const std::string& name) { return find(name).getComponent<engine::Text>()->text; }
    std::string spriteOf(const std::string& name) {
        const engine::Image* i = find(name).getComponent<engine::Image>();
        return i && i->sprite ? i->sprite->name : std::string();
    }
    engine::Rect rectOf(const std::string& name) { return find(name).getComponent<engine::UIElement>()->screenRect(); }
    void setMoney(float money) {
        GameManager::Instant()->currentMoney(money);
        runner.step();
    }
    headless::Runner runner{testsupport::gameOptions(11)};
};

const char* const ROWS[] = {n::LiftSpeedRow, n::EarnRow, n::AfkRow};

// A track at its last level offers nothing: no Buy, no Free, MAX in their
// place, and the UP badge does not count it.
TEST_F(ScreensSay, AnUpgradeTrackAtItsEndShowsMaxAndLeavesTheBadge) {
    testsupport::play(runner, "tap UpgradeButton\nwait 1");
    for (const char* name : ROWS) {
        EXPECT_TRUE(shown(std::string(name) + "Buy"));
        EXPECT_FALSE(shown(std::string(name) + "Max"));
    }
    for (const auto& row : UpgradeManager::Instant()->_upgradeButton) {
        UpgradeLevelTable table = row->dataLevels();
        row->setDataLevel(table, static_cast<int>(table.size()) - 1);
    }
    setMoney(1.0e9f);
    for (const char* name : ROWS) {
        const std::string row = name;
        EXPECT_FALSE(shown(row + "Buy")) << row;
        EXPECT_FALSE(shown(row + "Free")) << row;
        EXPECT_TRUE(shown(row + "Max")) << row;
        EXPECT_EQ(text(row + "Max"), "MAX");
    }
    EXPECT_EQ(UpgradeManager::Instant()->notiCount(), 0);
    EXPECT_FALSE(find(n::UpgradeBadge).activeSelf()) << "nothing to buy, however much money";
}

// Each row: its track's icon, its texts clear of the panel's edge, and the
// value now followed by the next one.
TEST_F(ScreensSay, EachUpgradeRowHasItsIconRoomAndItsValueNowAndNext) {
    testsupport::play(runner, "tap UpgradeButton\nwait 1");
    const engine::Rect panel = rectOf(std::string(n::UpgradePanel) + "Panel");
    for (const char* name : ROWS) {
        const std::string row = name;
        EXPECT_EQ(spriteOf(row + "Icon").rfind("icon_", 0), 0u) << row << " shows " << spriteOf(row + "Icon");
        for (const char* part : {"Icon", "Title", "Value", "Next", "Buy", "Free"}) {
            const engine::Rect r = rectOf(row + part);
            EXPECT_GE(r.min.x - panel.min.x, 24.0f) << row << part << " touches the panel's left edge";
            EXPECT_GE(panel.max.x - r.max.x, 12.0f) << row << part << " touches the panel's right edge";
        }
        const itemUpgrade& track = *find(row).getComponent<itemUpgrade>();
        EXPECT_EQ(text(row + "Value"), generalNumberForm(track.itemValue()));
        EXPECT_EQ(text(row + "Next"), generalNumberForm(track.dataLevels()[1].value)) << row;
        EXPECT_LT(rectOf(row + "Value").max.x, rectOf(row + "Next").min.x) << "now, then next";
    }
}

// The HUD's Buy control: a coin, BUY and the price, grey while the money
// is short and green once it is enough.
TEST_F(ScreensSay, TheBuyControlShowsACoinBuyAndThePrice) {
    const float cost = ItemManager::Instant()->nextItemData()->cost;
    EXPECT_EQ(spriteOf(n::BuyCoinIcon), "icon_money");
    EXPECT_TRUE(shown(n::BuyCoinIcon));
    EXPECT_EQ(text(n::BuyLabel), "BUY");
    EXPECT_EQ(text(n::BuyCostText), generalNumberForm(cost));
    EXPECT_EQ(spriteOf(n::BuyButton), "button_grey") << "short of money";
    setMoney(cost);
    EXPECT_EQ(spriteOf(n::BuyButton), "button_green");
    const engine::Rect face = rectOf(n::BuyButton);
    for (const char* part : {n::BuyCoinIcon, n::BuyLabel, n::BuyCostText}) {
        const engine::Rect r = rectOf(part);
        EXPECT_TRUE(face.contains(r.min) && face.contains(r.max - glm::vec2(0.01f))) << part << " lies on the button";
    }
}

} // namespace
