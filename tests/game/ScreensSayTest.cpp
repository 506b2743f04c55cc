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
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"
#include "services/AdManager.h"
#include "support/GamePlay.h"
#include "support/PlayingGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace n = game::names;

class ScreensSay : public testsupport::PlayingGame {
protected:
    ScreensSay() : PlayingGame(11) {}
    bool shown(const std::string& name) { return find(name).activeInHierarchy(); }
    std::string spriteOf(const std::string& name) {
        const engine::Image* i = find(name).getComponent<engine::Image>();
        return i && i->sprite ? i->sprite->name : std::string();
    }
    engine::Rect rectOf(const std::string& name) {
        const engine::UIElement* e = find(name).getComponent<engine::UIElement>();
        return e ? e->screenRect() : engine::Rect{};
    }
    void setMoney(float money) {
        GameManager::Instant()->currentMoney(money);
        runner.step();
    }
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
    EXPECT_EQ(spriteOf("BuyCoinIcon"), "icon_money");
    EXPECT_TRUE(shown("BuyCoinIcon"));
    EXPECT_EQ(text("BuyLabel"), "BUY");
    EXPECT_EQ(text(n::BuyCostText), generalNumberForm(cost));
    EXPECT_EQ(spriteOf(n::BuyButton), "button_grey") << "short of money";
    setMoney(cost);
    EXPECT_EQ(spriteOf(n::BuyButton), "button_green");
    const engine::Rect face = rectOf(n::BuyButton);
    for (const char* part : {"BuyCoinIcon", "BuyLabel", n::BuyCostText}) {
        const engine::Rect r = rectOf(part);
        EXPECT_TRUE(face.contains(r.min) && face.contains(r.max - glm::vec2(0.01f))) << part << " lies on the button";
    }
}

// A locked item in the bag: its picture as a dark silhouette, a lock and
// its price; the next one, which BUY buys, is marked. Owned cells show none
// of it.
TEST_F(ScreensSay, LockedBagItemsShowTheirSilhouetteLockAndPriceAndTheNextIsMarked) {
    testsupport::play(runner, "tap BagButton\nwait 1");
    const ItemManager& items = *ItemManager::Instant();
    const auto& list = items.itemDataList();
    ASSERT_GE(list.size(), 3u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::Object& cell = find("BagCell" + std::to_string(i + 1));
        const bool locked = static_cast<int>(i) > items.maxItemIndex();
        auto part = [&](const char* name) -> engine::Object& {
            engine::Object* o = cell.findChild(name);
            if (!o) ADD_FAILURE() << "BagCell" << i + 1 << " has no " << name;
            return o ? *o : cell;
        };
        EXPECT_EQ(part("BagCellSilhouette").activeSelf(), locked) << i;
        EXPECT_EQ(part("BagCellLock").activeSelf(), locked) << i;
        EXPECT_EQ(part("BagCellPrice").activeSelf(), locked) << i;
        EXPECT_EQ(part("BagCellNext").activeSelf(), static_cast<int>(i) == items.maxItemIndex() + 1) << i;
        if (!locked) continue;
        const engine::Image& dark = *part("BagCellSilhouette").getComponent<engine::Image>();
        EXPECT_EQ(dark.sprite, list[i]->image) << "the item's own picture";
        EXPECT_LT(dark.color.r + dark.color.g + dark.color.b, 0.5f) << "drawn dark";
        EXPECT_GT(dark.color.a, 0.5f);
        const engine::Text* price = part("BagCellPriceText").getComponent<engine::Text>();
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->text, formatKNumber(list[i]->cost, ""));
    }
    // Once the next item is bought, the mark moves on (the bag's BUY takes
    // money above the price).
    setMoney(list[1]->cost + 1.0f);
    testsupport::play(runner, "tap BagCell2\nframes 2\ntap BagFunctionButton\nframes 3");
    ASSERT_EQ(items.maxItemIndex(), 1);
    auto shownIn = [&](const char* cell, const char* part) {
        const engine::Object* o = find(cell).findChild(part);
        return o && o->activeSelf();
    };
    EXPECT_FALSE(shownIn("BagCell2", "BagCellSilhouette"));
    EXPECT_FALSE(shownIn("BagCell2", "BagCellNext"));
    EXPECT_TRUE(shownIn("BagCell3", "BagCellNext"));
}

// FREE ITEM first shows what its video gives: the next item's picture,
// name and gain; the video starts only from WATCH, and CLOSE gives nothing.
TEST_F(ScreensSay, FreeItemShowsTheItemBeforeTheVideo) {
    const ItemManager& items = *ItemManager::Instant();
    const itemDataRef next = items.nextItemData();
    testsupport::play(runner, "ads ready\nads outcome watched\ntap FreeItemButton\nwait 0.5");
    EXPECT_TRUE(shown("FreeItemPopup"));
    EXPECT_EQ(spriteOf("FreeItemPopupImage"), next->image->name);
    EXPECT_EQ(text("FreeItemPopupName"), next->name);
    EXPECT_EQ(text("FreeItemPopupGain"), "Muscle gain " + generalNumberForm(next->muscleGain) + " (now " + generalNumberForm(items.currentItemData()->muscleGain) + ")");
    EXPECT_FALSE(AdManager::Instant()->isShowingAd) << "no video yet";
    testsupport::play(runner, "tap FreeItemPopupClose\nwait 6");
    EXPECT_EQ(items.maxItemIndex(), 0) << "closing gives nothing";
    testsupport::play(runner, "tap FreeItemButton\nwait 0.5\ntap FreeItemPopupWatch\nwait 6");
    EXPECT_FALSE(shown("FreeItemPopup"));
    EXPECT_EQ(items.maxItemIndex(), 1) << "the watched video unlocked the item shown";
}

// Each offer's pop-up: the boost's icon, what it does in numbers and for
// how long, and a video icon on WATCH. A running boost shows its icon in a
// ring that runs out with its time.
TEST_F(ScreensSay, OffersSayWhatTheyGiveAndARunningBoostShowsItsTimeRunningOut) {
    struct Case {
        const char* popup;
        const char* icon;
        const char* effect; // the numbers it must state
    };
    for (const Case& c : {Case{n::PopupX2, "icon_x2", "\xC3\x97" "2"}, Case{n::PopupAuto, "icon_auto", "nonstop"},
                          Case{n::PopupDual, "icon_dual", "\xC3\x97" "2"}}) {
        const std::string p = c.popup;
        EXPECT_EQ(spriteOf(p + "Icon"), c.icon);
        EXPECT_NE(text(p + "Effect").find(c.effect), std::string::npos) << text(p + "Effect");
        EXPECT_NE(text(p + "Text").find("30 seconds"), std::string::npos) << text(p + "Text");
        EXPECT_EQ(spriteOf(p + "WatchIcon"), "icon_video");
    }
    testsupport::play(runner, "ads ready\nads outcome watched\ntap OfferX2Button\nwait 5.5\nclose-popups\nframes 2");
    ASSERT_TRUE(shown("OfferX2Running"));
    const engine::Image* ringImage = find(std::string("OfferX2Running") + "Ring").getComponent<engine::Image>();
    ASSERT_NE(ringImage, nullptr);
    const engine::Image& ring = *ringImage;
    EXPECT_EQ(spriteOf(std::string("OfferX2Running") + "Ring"), "ring");
    const float early = ring.fillAmount();
    EXPECT_GT(early, 0.9f);
    testsupport::play(runner, "wait 15");
    EXPECT_NEAR(ring.fillAmount(), early - 15.0f / 30.0f, 0.02f) << "half of the boost's time has run out";
    testsupport::play(runner, "wait 16");
    EXPECT_FALSE(shown("OfferX2Running"));
    EXPECT_TRUE(shown(n::OfferX2Button));
}

// The first run's hint: a hand whose fingertip (the icon's bottom centre)
// taps the LIFT control, going down onto it and back.
TEST_F(ScreensSay, TheTapHintIsAHandThatTapsTheLiftControl) {
    ASSERT_TRUE(shown(n::HandHint)) << "shown for the first seconds of play";
    EXPECT_EQ(spriteOf(n::HandHint), "icon_hand");
    const engine::Rect lift = rectOf(n::LiftButton);
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 60; ++frame) {
        runner.step();
        const engine::Rect hand = rectOf(n::HandHint);
        const glm::vec2 tip{hand.center().x, hand.min.y};
        ASSERT_TRUE(lift.contains(tip)) << "the fingertip at " << tip.x << ", " << tip.y << " is on the control";
        lowest = std::min(lowest, tip.y);
        highest = std::max(highest, tip.y);
    }
    EXPECT_GT(highest - lowest, 15.0f) << "it taps";
}

// The height gauge: its lines are drawn under the top bar and the HUD's
// buttons, a line above the band between the top bar and the bottom
// controls is not drawn, and the labels stay inside the band.
TEST_F(ScreensSay, TheGaugeLinesCrossNothingAndTheirLabelsStayOnScreen) {
    engine::Object& hud = find(n::GamePlayUI);
    EXPECT_LT(find(n::HeightLine).siblingIndex(), find(n::HudTop).siblingIndex());
    EXPECT_LT(find(n::BestLine).siblingIndex(), find(n::HudTop).siblingIndex());
    EXPECT_LT(find(n::BestLine).siblingIndex(), find(n::HudMiddle).siblingIndex());
    ASSERT_EQ(find(n::HudTop).parent(), &hud);
    testsupport::play(runner, "tap LiftButton\nwait 0.7\ntap SellButton\nwait 1.5\nclose-popups");
    ASSERT_TRUE(shown(n::BestLine));
    // Seen from lower down, the gauge's boxes stand above the screen's top.
    engine::Object& camera = find("MainCamera");
    camera.setPosition(camera.position() - glm::vec3(0.0f, 6.0f, 0.0f));
    testsupport::play(runner, "frames 2");
    const float bandTop = rectOf(n::HudTop).min.y;
    for (const char* line : {n::HeightLine, n::BestLine}) {
        ASSERT_GT(rectOf(line).center().y, bandTop) << line << " stands above the band";
        EXPECT_EQ(find(line).getComponent<engine::Image>()->color.a, 0.0f) << line << " is not drawn there";
    }
    for (const char* label : {n::HeightText, n::BestText})
        EXPECT_LE(rectOf(label).max.y, bandTop + 0.01f) << label << " stays under the top bar, on screen";
    camera.setPosition(camera.position() + glm::vec3(0.0f, 6.0f, 0.0f));
    testsupport::play(runner, "frames 2");
    EXPECT_EQ(find(n::BestLine).getComponent<engine::Image>()->color.a, 1.0f) << "back in the band";
}

// Effects are drawn under pop-ups: a purchase's confetti goes over the
// panels it is thrown from (upgrades, bag) and under every other pop-up
// and its dim, the rating prompt that a purchase can open among them.
TEST_F(ScreensSay, ConfettiIsDrawnUnderTheOtherPopUps) {
    const int confetti = find(n::EffectsOverlay).siblingIndex();
    EXPECT_GT(confetti, find(n::UpgradePanel).siblingIndex());
    EXPECT_GT(confetti, find(n::BagScreen).siblingIndex());
    for (const char* popup : {n::RatePopup, n::PopupX2, n::PopupAuto, n::PopupDual, n::NextItemPopup, "FreeItemPopup",
                              n::OfflinePopup, n::NoVideoPopup, n::NoInternetPopup})
        EXPECT_LT(confetti, find(popup).siblingIndex()) << popup;
    EXPECT_EQ(find(n::EffectsOverlay).parent(), find(n::RatePopup).parent());
}

// A sale's count-up takes 0.2 s and its coins fly 0.5 s: the money as
// drawn counts with the coins as they land and reaches the new money with
// the last of them, while the game's money text has it at once.
TEST_F(ScreensSay, TheMoneyCounterLandsWithTheLastCoinOfASale) {
    testsupport::play(runner, "tap LiftButton\nwait 0.7\ntap LiftButton\nwait 0.7\nclose-popups");
    const float before = GameManager::Instant()->currentMoney();
    testsupport::play(runner, "tap SellButton");
    const double sold = runner.gameTime();
    std::string lastShown = text("MoneyShown");
    int changes = 0;
    double landedAt = -1.0;
    std::string final;
    while (runner.gameTime() - sold < 1.2) {
        runner.step();
        const std::string now = text("MoneyShown");
        if (now != lastShown) ++changes;
        lastShown = now;
        if (runner.gameTime() - sold > 0.3 && final.empty()) final = text(n::MoneyText);
        if (!final.empty() && now == final && landedAt < 0.0) landedAt = runner.gameTime() - sold;
    }
    EXPECT_NE(final, formatKNumber(before, "0.0")) << "the sale was worth something";
    EXPECT_EQ(text("MoneyShown"), final);
    EXPECT_GT(landedAt, UIManager::COUNT_UP_SECONDS + UIManager::ICON_FLIGHT_SECONDS - 0.05)
        << "the counter reached the new money only as the last coin landed";
    EXPECT_LT(landedAt, UIManager::COUNT_UP_SECONDS + UIManager::ICON_FLIGHT_SECONDS + 0.15);
    EXPECT_GE(changes, 3) << "and counted up with the coins before it";
    EXPECT_EQ(find(n::MoneyText).getComponent<engine::Text>()->color.a, 0.0f) << "the game's text is kept, not drawn";
}

// On a tall phone (390 x 844 is 1080 x 2337 design pixels) the HUD's side
// columns stay under the top bar, so the top third of the screen holds
// controls instead of bare wall.
TEST_F(ScreensSay, OnATallPhoneTheTopThirdHoldsTheSideControls) {
    for (const glm::ivec2 size : {glm::ivec2{1080, 1920}, glm::ivec2{1080, 2337}}) {
        runner.engine().app().setScreenSize(size.x, size.y);
        testsupport::play(runner, "frames 2");
        const float topThird = static_cast<float>(size.y) * 2.0f / 3.0f;
        for (const char* control : {n::OfferX2Button, n::UpgradeButton})
            EXPECT_GT(rectOf(control).center().y, topThird) << control << " on " << size.x << "x" << size.y;
        const float underSettings = rectOf("SettingsButton").min.y - rectOf(n::UpgradeButton).max.y;
        EXPECT_GT(underSettings, 0.0f);
        EXPECT_LT(underSettings, 160.0f) << "the right column starts right under the settings";
    }
}

} // namespace
