// Upgrade tracks: loading the tables and the saved levels, the rows' labels,
// buying and free levels, the badge, the rates with the offers applied, the
// last level, and what a malformed table does to the creation step.
#include "ProgressionScene.h"

#include "gameplay/GameManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using progressiontest::ProgressionScene;
using progressiontest::UpgradeTables;
using Track = UpgradeManager::ID_UPGRADE;

// Drives the upgrade tracks through a whole ProgressionScene and checks what comes out: row
// labels, button sprites, the badge, money, preference keys and the rates under offers. Saved
// levels go into the preference store before build(), which loads them; tests that click or watch
// videos start play after that. A video's outcome has to be chosen before the click that shows it,
// and finishVideo() must run before the reward is checked. Malformed tables have a parameterised
// suite of their own at the end, which checks that the scene survives without any track set up.
int count(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// GoogleTest constructs the fixture anew for each test, so levels, money and preferences never
// carry over. The accessors need build() to have filled `rows`, and they index it by the track's
// enum value, which relies on the rows standing in ID_UPGRADE order.
class UpgradeManagerTest : public ::testing::Test {
protected:
    itemUpgrade& row(Track t) { return *s.rows[static_cast<std::size_t>(t)]; }
    engine::Button& buy(Track t) { return *row(t)._buy; }
    engine::Button& free(Track t) { return *row(t)._free; }
    std::string valueText(Track t) { return row(t)._itemText->text; }
    std::string costText(Track t) { return row(t)._costText->text; }

    // Starts play and opens the upgrade panel, whose rows take clicks.
    void playWithPanelOpen() {
        s.startPlay();
        s.upgrades->ShowUpgrade(true);
    }

    // Starts an offer by way of a rewarded video: the outcome is set first, OfferCall asks for the
    // video, and finishVideo() runs the frames that deliver the reward. Play must have started.
    void startOffer(OfferController::ID_BTN id) {
        s.nextVideoWatched();
        s.offers->OfferCall(static_cast<int>(id));
        s.finishVideo();
    }

    ProgressionScene s;
};

TEST_F(UpgradeManagerTest, FreshInstallShowsLevelZeroAndWritesTheThreeKeys) {
    s.build();
    for (Track t : {Track::LiftSpeed, Track::Earn, Track::Afk}) {
        EXPECT_EQ(row(t).itemLevel(), 0);
        // The default of -1 tells a missing key from a stored level 0.
        EXPECT_EQ(s.prefs->getInt(UpgradeManager::upgradeKey(t), -1), 0) << UpgradeManager::upgradeKey(t);
        EXPECT_TRUE(s.prefs->hasKey(UpgradeManager::upgradeKey(t)));
    }
    // A row shows the value of its current level beside the cost of the next one: at level 0 the
    // lift row pairs element 0's 86400 with element 1's 1000.
    EXPECT_EQ(valueText(Track::LiftSpeed), "86400");
    EXPECT_EQ(costText(Track::LiftSpeed), "1K") << "element 1's cost";
    EXPECT_EQ(valueText(Track::Earn), "1");
    EXPECT_EQ(costText(Track::Earn), "999");
    EXPECT_EQ(costText(Track::Afk), "FREE");
}

TEST_F(UpgradeManagerTest, OneElementTableShowsItsOwnCost) {
    UpgradeTables tables;
    // With no next element to take a cost from, the row falls back on the only one it has, 7.
    tables.afk = R"([{"value": 1.5, "cost": 7}])";
    s.build(tables);
    EXPECT_EQ(valueText(Track::Afk), "1.5");
    EXPECT_EQ(costText(Track::Afk), "7");
}

TEST_F(UpgradeManagerTest, CostLabels) {
    s.build();
    struct Case {
        float cost;
        const char* label;
    };
    for (const Case& c : {Case{0.0f, "FREE"}, Case{1000.0f, "1K"}, Case{2500.0f, "2.5K"}, Case{999.0f, "999"},
                          Case{12345.0f, "12.345K"}}) {
        // Calling Init directly tries costs that no table holds; the cost comes first, the value
        // second. From 1000 up the label is the cost divided by 1000 with a K and no trailing
        // zeros, so 2500 reads 2.5K and 12345 reads 12.345K, while 999 stays plain and 0 reads
        // FREE.
        row(Track::Earn).Init(c.cost, 2.0f);
        EXPECT_EQ(costText(Track::Earn), c.label) << c.cost;
        EXPECT_FLOAT_EQ(row(Track::Earn).cost(), c.cost);
    }
}

// Loaded levels are held between 0 and the table's last index. The earnings table has four
// elements, so a saved 10 becomes 3, and the offline track's -4 becomes 0. Both corrected levels
// replace the saved ones in the store.
TEST_F(UpgradeManagerTest, SavedLevelsLoadCappedAtTheTablesLastIndex) {
    s.prefs->setInt("LiftSpeed", 1);
    s.prefs->setInt("Earn", 10); // saved with a longer table than the scene has now
    s.prefs->setInt("Afk", -4);  // a damaged save
    s.build();
    EXPECT_EQ(row(Track::LiftSpeed).itemLevel(), 1);
    EXPECT_EQ(row(Track::Earn).itemLevel(), 3);
    EXPECT_EQ(s.prefs->getInt("Earn", -1), 3) << "the loaded level is written back";
    EXPECT_EQ(valueText(Track::Earn), "4");
    EXPECT_EQ(costText(Track::Earn), "2.5K") << "the last element's own cost";
    EXPECT_EQ(row(Track::Afk).itemLevel(), 0);
    EXPECT_EQ(s.prefs->getInt("Afk", -1), 0);
}

TEST_F(UpgradeManagerTest, EqualMoneyIsCountedInTheBadgeAndBuys) {
    s.build();
    playWithPanelOpen();
    // 999 is exactly the earnings cost and 1 short of the lift's 1000, so this amount separates
    // "enough" from "too little" at the boundary.
    s.setMoney(999.0f);
    EXPECT_EQ(ProgressionScene::spriteOf(buy(Track::Earn)), "upgrade_available");
    EXPECT_EQ(ProgressionScene::spriteOf(buy(Track::LiftSpeed)), "upgrade_locked");
    EXPECT_EQ(s.upgrades->notiCount(), 2) << "earnings at 999 and the free offline level";
    EXPECT_TRUE(s.badge->activeSelf());
    EXPECT_EQ(s.badgeText->text, "2");

    buy(Track::Earn).click();
    // 999 - 999 leaves 0, and the next earnings level asks 1000. Only the free offline level can
    // still be had, which brings the badge from 2 to 1.
    EXPECT_FLOAT_EQ(s.money(), 0.0f);
    EXPECT_EQ(row(Track::Earn).itemLevel(), 1);
    EXPECT_EQ(s.prefs->getInt("Earn", -1), 1);
    EXPECT_EQ(valueText(Track::Earn), "2");
    EXPECT_EQ(costText(Track::Earn), "1K");
    EXPECT_EQ(s.upgrades->notiCount(), 1) << "recounted with the new cost";
    EXPECT_EQ(s.badgeText->text, "1");
}

TEST_F(UpgradeManagerTest, NotEnoughMoneyBuysNothing) {
    s.build();
    playWithPanelOpen();
    // One below the cost of 999: the other side of the boundary tested above.
    s.setMoney(998.0f);
    buy(Track::Earn).click();
    EXPECT_EQ(row(Track::Earn).itemLevel(), 0);
    EXPECT_FLOAT_EQ(s.money(), 998.0f);
}

TEST_F(UpgradeManagerTest, FreeCostBuysWithNoMoney) {
    s.build();
    playWithPanelOpen();
    // Money is still 0 here, and a cost of 0 counts as covered. The rate moves to element 1's
    // 18.75.
    buy(Track::Afk).click();
    EXPECT_EQ(row(Track::Afk).itemLevel(), 1);
    EXPECT_FLOAT_EQ(s.money(), 0.0f);
    EXPECT_FLOAT_EQ(s.upgrades->afk(), 18.75f);
}

TEST_F(UpgradeManagerTest, BadgeHidesWithNoAffordableRowAndKeepsItsText) {
    UpgradeTables tables;
    // The default offline table has a free level that would keep the badge lit at any amount. At a
    // cost of 50 the badge can reach zero, and 60 pays for this row alone.
    tables.afk = R"([{"value": 1, "cost": 0}, {"value": 2, "cost": 50}])";
    s.build(tables);
    s.startPlay();
    s.setMoney(60.0f);
    EXPECT_TRUE(s.badge->activeSelf());
    EXPECT_EQ(s.badgeText->text, "1");
    s.setMoney(0.0f);
    EXPECT_EQ(s.upgrades->notiCount(), 0);
    EXPECT_FALSE(s.badge->activeSelf());
    // Dropping to zero only hides the badge; its text still holds the last count shown. Read
    // notiCount(), not the text, for the current number.
    EXPECT_EQ(s.badgeText->text, "1");
}

TEST_F(UpgradeManagerTest, AtTheLastLevelNothingMoreIsGivenOrTaken) {
    // Index 3 is the last of the four earnings elements.
    s.prefs->setInt("Earn", 3);
    s.build();
    playWithPanelOpen();
    s.setMoney(1.0e6f);
    buy(Track::Earn).click();
    EXPECT_EQ(row(Track::Earn).itemLevel(), 3);
    EXPECT_FLOAT_EQ(s.money(), 1.0e6f);

    // The watched video would normally grant a level, so an unchanged level shows that the cap
    // also holds on the free path. The test clicks from code, which does not depend on the button
    // being visible.
    s.nextVideoWatched();
    free(Track::Earn).click();
    s.finishVideo();
    EXPECT_EQ(row(Track::Earn).itemLevel(), 3);
    EXPECT_EQ(s.prefs->getInt("Earn", -1), 3);
}

// A row at its last level offers nothing: its Buy and Free buttons go, and
// the badge does not count it however much money there is.
TEST_F(UpgradeManagerTest, AMaxedRowHidesItsButtonsAndIsNotCountedInTheBadge) {
    s.prefs->setInt("LiftSpeed", 1);
    s.prefs->setInt("Earn", 3);
    s.build();
    playWithPanelOpen();
    // A million covers every cost in the tables, so a row missing from the count is missing
    // because of its level, not its price.
    s.setMoney(1.0e6f);
    for (Track t : {Track::LiftSpeed, Track::Earn}) {
        EXPECT_FALSE(buy(t).object().activeSelf()) << UpgradeManager::upgradeKey(t);
        EXPECT_FALSE(free(t).object().activeSelf()) << UpgradeManager::upgradeKey(t);
    }
    EXPECT_TRUE(buy(Track::Afk).object().activeSelf());
    EXPECT_EQ(s.upgrades->notiCount(), 1) << "only the offline row has a level left";
    EXPECT_EQ(s.badgeText->text, "1");

    // The offline table has two elements, so this purchase takes the track from 0 to its last
    // index, 1. The buttons and the badge must follow at once, without another money change from
    // the test.
    buy(Track::Afk).click(); // its last level
    EXPECT_FALSE(buy(Track::Afk).object().activeSelf());
    EXPECT_FALSE(free(Track::Afk).object().activeSelf());
    EXPECT_EQ(s.upgrades->notiCount(), 0);
    EXPECT_FALSE(s.badge->activeSelf()) << "every track at its end: nothing to invite";
}

TEST_F(UpgradeManagerTest, FreeButtonsSendTheirTrackEventBeforeTheVideo) {
    s.build();
    playWithPanelOpen();
    struct Case {
        Track track;
        const char* event;
    };
    for (const Case& c : {Case{Track::LiftSpeed, "click_lift_speed"}, Case{Track::Earn, "click_earning"},
                          Case{Track::Afk, "click_offline_income"}}) {
        // The three default tables have at least two elements, so a track at level 0 has room for
        // the one free level given here.
        const int before = row(c.track).itemLevel();
        s.nextVideoClosedEarly();
        free(c.track).click();
        s.finishVideo();
        // The event is already counted after a video that gives nothing, so it belongs to the
        // click and not to the reward. The second click below brings the count to 2.
        EXPECT_EQ(count(s.eventNames(), c.event), 1) << c.event;
        EXPECT_EQ(row(c.track).itemLevel(), before) << "a video closed early gives nothing";

        s.nextVideoWatched();
        free(c.track).click();
        s.finishVideo();
        EXPECT_EQ(count(s.eventNames(), c.event), 2) << c.event;
        EXPECT_EQ(row(c.track).itemLevel(), before + 1) << c.event;
        EXPECT_EQ(s.prefs->getInt(UpgradeManager::upgradeKey(c.track), -1), before + 1);
    }
    EXPECT_FLOAT_EQ(s.money(), 0.0f) << "free levels cost nothing";
}

TEST_F(UpgradeManagerTest, WatchedFreeLevelLeavesTheBadgeUntilTheNextMoneyChange) {
    s.build();
    playWithPanelOpen();
    s.setMoney(999.0f);
    ASSERT_EQ(s.upgrades->notiCount(), 2);
    s.nextVideoWatched();
    free(Track::Earn).click();
    s.finishVideo();
    ASSERT_EQ(row(Track::Earn).itemLevel(), 1);
    // The row relabels itself as soon as the level is given, while the badge and the sprites wait
    // for a money change. A purchase changes the money and so refreshes them; a free level does
    // not.
    EXPECT_EQ(costText(Track::Earn), "1K");
    EXPECT_EQ(s.upgrades->notiCount(), 2) << "not recounted after a free level";
    EXPECT_EQ(ProgressionScene::spriteOf(buy(Track::Earn)), "upgrade_available");
    // Setting the amount it already has is enough to bring a recount, so the setter must not skip
    // equal values. 999 is now short of the new cost of 1000, which leaves only the free offline
    // level.
    s.setMoney(999.0f);
    EXPECT_EQ(s.upgrades->notiCount(), 1);
    EXPECT_EQ(ProgressionScene::spriteOf(buy(Track::Earn)), "upgrade_locked");
}

TEST_F(UpgradeManagerTest, RatesApplyTheRunningOffers) {
    s.build();
    s.startPlay();
    EXPECT_FLOAT_EQ(s.upgrades->liftSpeed(), 86400.0f);
    EXPECT_FLOAT_EQ(s.upgrades->earn(), 1.0f);

    startOffer(OfferController::ID_BTN::DUAL);
    ASSERT_TRUE(s.offers->isDual());
    // 86400 / 2 = 43200. This is also the value of the lift table's second element, but no level
    // was bought, so the figure comes from the offer.
    EXPECT_FLOAT_EQ(s.upgrades->liftSpeed(), 43200.0f) << "half under dual-hand only";

    startOffer(OfferController::ID_BTN::AUTO);
    ASSERT_TRUE(s.offers->isAutoTap());
    EXPECT_FLOAT_EQ(s.upgrades->liftSpeed(), 0.0f) << "auto-tap wins over dual-hand";

    startOffer(OfferController::ID_BTN::X2);
    ASSERT_TRUE(s.offers->isX2());
    // The level 0 value of 1, doubled.
    EXPECT_FLOAT_EQ(s.upgrades->earn(), 2.0f);
    EXPECT_FLOAT_EQ(s.upgrades->afk(), 1.0f) << "no offer changes the offline rate";
}

TEST_F(UpgradeManagerTest, ShowUpgradeSwapsThePanelAndTheHudGroups) {
    s.build();
    // The swap works straight after build(), before play has started.
    s.upgrades->ShowUpgrade(true);
    EXPECT_TRUE(s.upgradePanel->activeSelf());
    EXPECT_FALSE(s.uiBottom->activeSelf());
    EXPECT_FALSE(s.uiMiddle->activeSelf());
    s.upgrades->ShowUpgrade(false);
    EXPECT_FALSE(s.upgradePanel->activeSelf());
    EXPECT_TRUE(s.uiBottom->activeSelf());
    EXPECT_TRUE(s.uiMiddle->activeSelf());
}

struct BadTableCase {
    const char* label;
    Track track;
    const char* text;
    const char* expectedMessage;
};

// The test body creates its own scene, because UpgradeManagerTest takes no parameter.
class MalformedTableAtCreation : public ::testing::TestWithParam<BadTableCase> {};

TEST_P(MalformedTableAtCreation, LogsTheErrorAndSetsUpNoRow) {
    const BadTableCase& c = GetParam();
    // Only the track under test gets the bad text. The other two keep their valid defaults, so the
    // error can come from one place.
    UpgradeTables tables;
    (c.track == Track::LiftSpeed ? tables.liftSpeed : c.track == Track::Earn ? tables.earn : tables.afk) = c.text;
    ProgressionScene s;
    s.build(tables);
    ASSERT_TRUE(s.upgrades->configError().has_value());
    EXPECT_EQ(*s.upgrades->configError(), c.expectedMessage);
    EXPECT_TRUE(s.log->contains(engine::LogLevel::Error, c.expectedMessage));
    // The lift key is checked even where the earnings or offline table is at fault: one bad table
    // refuses all three, and the valid ones are not set up either.
    EXPECT_FALSE(s.prefs->hasKey("LiftSpeed")) << "no level is written from a refused configuration";
    // With no tables the rate is 0, not the 1 that level 0 would give.
    EXPECT_FLOAT_EQ(s.upgrades->earn(), 0.0f);

    // The rest of the scene keeps running without a crash.
    s.startPlay();
    s.upgrades->ShowUpgrade(true);
    s.setMoney(5000.0f);
    // 5000 would pay for any level in the default tables. The row and its button exist although
    // they were never set up, and a click must neither crash nor take money.
    s.rows[0]->_buy->click();
    EXPECT_FLOAT_EQ(s.money(), 5000.0f);
    EXPECT_EQ(s.upgrades->notiCount(), 0);
}

// The expected texts name the tables as the creation step does, by jsonLiftSpeedData and its
// siblings, not by file paths as in the direct parser tests.
INSTANTIATE_TEST_SUITE_P(
    Tables, MalformedTableAtCreation,
    ::testing::Values(
        BadTableCase{"liftSpeedNotArray", Track::LiftSpeed, R"({"value": 1, "cost": 0})",
                     "upgrade level table jsonLiftSpeedData: is a JSON object, not an array"},
        BadTableCase{"earnEmpty", Track::Earn, "[]",
                     "upgrade level table jsonEarnData: is an empty array; a track needs at least one level"},
        BadTableCase{"afkNoCost", Track::Afk, R"([{"value": 1, "cost": 0}, {"value": 2}])",
                     "upgrade level table jsonAFKData: element 1 has no numeric \"cost\""}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
