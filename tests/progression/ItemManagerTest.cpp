// The item catalogue: loading the indices, buying the next item for money or
// for a watched video, the rating prompt, the end of the catalogue, and
// equipping an owned item without saving it.
#include "ProgressionScene.h"

#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/itemConfig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using progressiontest::ProgressionScene;

// Exact, case-sensitive search that tells whether a name occurs at least once, not how often or in
// what position.
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The scene is a plain member, so each test starts with an empty preference store. Tests that need
// saved values write them before build().
class ItemManagerTest : public ::testing::Test {
protected:
    // Saves the current and the highest index as a consistent pair, the way a purchase leaves
    // them. Tests about a missing or oversized index write the keys themselves.
    void startWithSavedItem(int index) {
        s.prefs->setInt("CURRENT_ITEM", index);
        s.prefs->setInt("MAXID_ITEM", index);
        s.build();
        s.startPlay();
    }

    ProgressionScene s;
};

TEST_F(ItemManagerTest, FreshInstallUsesAndOwnsOnlyItemZero) {
    s.build();
    s.startPlay();
    EXPECT_EQ(s.items->currentItemIndex(), 0);
    EXPECT_EQ(s.items->maxItemIndex(), 0);
    EXPECT_EQ(s.player->item(), s.items->itemDataList()[0]) << "the character holds the item in use";
    EXPECT_EQ(s.currentWidget->currentData(), s.items->itemDataList()[0]);
    EXPECT_EQ(s.nextWidget->currentData(), s.items->itemDataList()[1]);
    EXPECT_EQ(s.costNextItem->text, "100");
    // The index 0 in use is a default held in memory, so a launch alone must not create the key.
    EXPECT_FALSE(s.prefs->hasKey("CURRENT_ITEM")) << "loading saves nothing";
}

TEST_F(ItemManagerTest, SavedCurrentItemWithoutHighestIndexOwnsUpToIt) {
    s.prefs->setInt("CURRENT_ITEM", 3);
    s.build();
    s.startPlay();
    EXPECT_EQ(s.items->currentItemIndex(), 3);
    EXPECT_EQ(s.items->maxItemIndex(), 3);
    EXPECT_EQ(s.nextWidget->currentData(), s.items->itemDataList()[4]);
}

TEST_F(ItemManagerTest, GameStartedBeforeTheManagersFirstFrameStillShowsTheSavedItem) {
    // A returning player's game can start on the very first frame, before
    // this manager's own first-frame step has run.
    s.prefs->setInt("CURRENT_ITEM", 2);
    s.build();
    // No frame has run when the game starts here, so the character's item has to come from the
    // saved index without help from the manager's first-frame step.
    s.startPlayBeforeFirstFrame();
    EXPECT_EQ(s.player->item(), s.items->itemDataList()[2]);
    // These frames let the manager's own first step run late. It must arrive at the same index 2
    // and not reset what the early start loaded.
    engine::runFixedFrames(s.engine, 2);
    EXPECT_EQ(s.items->currentItemIndex(), 2);
    EXPECT_EQ(s.items->maxItemIndex(), 2);
}

// The catalogue has 12 entries, so the last valid index is 11 and a saved 40 is brought down to
// it. Used as it stands, 40 would read far past the end of the list.
TEST_F(ItemManagerTest, SavedIndicesBeyondTheCatalogueLoadAsItsLastItem) {
    s.prefs->setInt("CURRENT_ITEM", 40);
    s.prefs->setInt("MAXID_ITEM", 40);
    s.build();
    s.startPlay();
    EXPECT_EQ(s.items->currentItemIndex(), 11);
    EXPECT_EQ(s.items->maxItemIndex(), 11);
    EXPECT_EQ(s.player->item(), s.items->itemDataList()[11]);
}

TEST_F(ItemManagerTest, MoneyEqualToTheCostShowsAvailableAndBuysLeavingNothing) {
    s.build();
    s.startPlay();
    s.setMoney(99.0f);
    // No frame runs between setMoney and this check, so the button's picture must follow the money
    // change directly.
    EXPECT_EQ(ProgressionScene::spriteOf(*s.buyItem), "buy_locked");
    s.buyItem->click();
    EXPECT_EQ(s.items->maxItemIndex(), 0) << "not enough money buys nothing";
    EXPECT_FLOAT_EQ(s.money(), 99.0f);

    s.setMoney(100.0f);
    EXPECT_EQ(ProgressionScene::spriteOf(*s.buyItem), "buy_available");
    s.buyItem->click();
    // 100 - 100 leaves exactly 0, so equality counts as enough here. The saved value is read with
    // a default of -1, which tells a stored zero from a missing key.
    EXPECT_FLOAT_EQ(s.money(), 0.0f);
    EXPECT_FLOAT_EQ(s.prefs->getFloat("MONEY", -1.0f), 0.0f);
    EXPECT_EQ(s.items->currentItemIndex(), 1);
    EXPECT_EQ(s.items->maxItemIndex(), 1);
    EXPECT_EQ(s.prefs->getInt("MAXID_ITEM", -1), 1);
    EXPECT_EQ(s.prefs->getInt("CURRENT_ITEM", -1), 1);
    EXPECT_EQ(s.player->item(), s.items->itemDataList()[1]);
    EXPECT_EQ(s.nextWidget->currentData(), s.items->itemDataList()[2]);
    EXPECT_EQ(s.costNextItem->text, "250");
    // The cost moved on to item 2 at 250 and the money is 0, so the picture has to change back
    // after the purchase as well as after a money change.
    EXPECT_EQ(ProgressionScene::spriteOf(*s.buyItem), "buy_locked") << "refreshed for the next item's cost";
}

// The switch to thousands happens at 1000 itself: 999 stays whole and 1000 becomes 1K. The
// decimals are kept as needed, so 12345 / 1000 shows as 12.345 and no trailing zeros appear.
TEST_F(ItemManagerTest, ShortPriceUsesThousandsFromOneThousandUp) {
    EXPECT_EQ(ItemManager::shortPrice(999.0f), "999");
    EXPECT_EQ(ItemManager::shortPrice(1000.0f), "1K");
    EXPECT_EQ(ItemManager::shortPrice(1500.0f), "1.5K");
    EXPECT_EQ(ItemManager::shortPrice(12345.0f), "12.345K");
}

TEST_F(ItemManagerTest, UnlockSendsObjectUnlockedWithTheNewIndexAsDecimalText) {
    // With item 9 as the highest owned, the next is 10, a two-digit index that shows the number is
    // sent as ordinary decimal text. It costs 2000 + 500 * 6 = 5000, well within the money given.
    startWithSavedItem(9);
    s.setMoney(1.0e6f);
    s.buyItem->click();
    ASSERT_EQ(s.items->maxItemIndex(), 10);
    EXPECT_TRUE(contains(s.eventNames(), "object_unlocked"));
    EXPECT_EQ(s.lastEventParameter("object_unlocked", "ID"), "10");
}

// Has no scene member, because the saved index depends on the parameter and each case builds its
// own scene in the test body.
class RatingPromptOnUnlock : public ::testing::TestWithParam<int> {};

TEST_P(RatingPromptOnUnlock, ShowsExactlyOnMultiplesOfFive) {
    const int unlocked = GetParam();
    ProgressionScene s;
    // Saving one index below the parameter makes a single purchase unlock exactly the item under
    // test. The dearest, item 11, costs 5500, so money never decides the result.
    s.prefs->setInt("CURRENT_ITEM", unlocked - 1);
    s.build();
    s.startPlay();
    s.setMoney(1.0e6f);
    s.buyItem->click();
    ASSERT_EQ(s.items->maxItemIndex(), unlocked);
    // Among the tested indices only 5 and 10 open the prompt. The other nine must leave it closed.
    EXPECT_EQ(s.ratePopup->activeSelf(), unlocked % 5 == 0);
}

// Range leaves out its end, so this runs 1 to 11: each item that can be unlocked, since item 0 is
// owned from the start.
INSTANTIATE_TEST_SUITE_P(Indices, RatingPromptOnUnlock, ::testing::Range(1, 12), testsupport::CaseName());

TEST_F(ItemManagerTest, LastUnlockHidesTheNextItemTheBuyGroupAndTheFreeControl) {
    // Items 0 to 10 are owned, so item 11 is the one left to buy and its widget is still visible
    // at first.
    startWithSavedItem(10);
    EXPECT_TRUE(s.nextWidget->object().activeSelf());
    s.setMoney(1.0e6f);
    s.buyItem->click();
    ASSERT_EQ(s.items->maxItemIndex(), 11);
    EXPECT_FALSE(s.nextWidget->object().activeSelf());
    EXPECT_FALSE(s.buyGroup->activeSelf());
    EXPECT_FALSE(s.freeItemButton->activeSelf());

    // There is no item 12 to move to. Comparing the money before and after shows that a further
    // call neither charges nor pushes the index past the list.
    const float money = s.money();
    s.items->setCurrentItem(false);
    EXPECT_FLOAT_EQ(s.money(), money) << "nothing is left to buy";
    EXPECT_EQ(s.items->maxItemIndex(), 11);
}

TEST_F(ItemManagerTest, FreeUnlockClosedEarlyUnlocksNothingButWasCounted) {
    s.build();
    s.startPlay();
    // The outcome is queued before the video is requested, since it is meant for the next one
    // shown.
    s.nextVideoClosedEarly();
    s.items->setCurrentItem(true);
    s.finishVideo();
    EXPECT_EQ(s.items->maxItemIndex(), 0);
    // This event records the request for a free item, so it is there whatever becomes of the
    // video. The unlock event depends on the reward.
    EXPECT_TRUE(contains(s.eventNames(), "click_free_object"));
    EXPECT_FALSE(contains(s.eventNames(), "object_unlocked"));
}

TEST_F(ItemManagerTest, FreeUnlockWithNoVideoReadyShowsTheNoticeAndUnlocksNothing) {
    s.build();
    s.startPlay();
    s.noVideoReady();
    s.items->setCurrentItem(true);
    // No video is on screen, so this only runs the two closing frames, enough to show that no late
    // reward arrives.
    s.finishVideo();
    EXPECT_TRUE(s.noAdsPopUp->activeSelf());
    EXPECT_EQ(s.items->maxItemIndex(), 0);
    EXPECT_TRUE(contains(s.eventNames(), "click_free_object"));
}

TEST_F(ItemManagerTest, WatchedFreeUnlockTakesNoMoney) {
    s.build();
    s.startPlay();
    // 500 would easily pay for item 1 at 100, so an unchanged 500 shows that the free path skips
    // the charge and not merely that money was short.
    s.setMoney(500.0f);
    s.nextVideoWatched();
    s.items->setCurrentItem(true);
    s.finishVideo();
    EXPECT_EQ(s.items->maxItemIndex(), 1);
    EXPECT_EQ(s.items->currentItemIndex(), 1);
    EXPECT_FLOAT_EQ(s.money(), 500.0f);
    EXPECT_EQ(s.prefs->getInt("MAXID_ITEM", -1), 1);
    EXPECT_EQ(s.lastEventParameter("object_unlocked", "ID"), "1");
}

// The item to unlock is chosen when the reward arrives, not when the video is requested. The
// request is made at highest index 0, the purchase raises it to 1, and the reward then unlocks 1 +
// 1 = 2. Fixing the index at the request would give item 1 a second time.
TEST_F(ItemManagerTest, LateFreeUnlockAfterAPurchaseUnlocksTheItemAfterThat) {
    s.build();
    s.startPlay();
    s.nextVideoWatched();
    s.items->setCurrentItem(true); // the video is on screen for a while
    s.setMoney(100.0f);
    s.items->setCurrentItem(false);
    ASSERT_EQ(s.items->maxItemIndex(), 1);
    s.finishVideo();
    EXPECT_EQ(s.items->maxItemIndex(), 2);
    EXPECT_EQ(s.items->currentItemIndex(), 2);
}

TEST_F(ItemManagerTest, EquippedItemIsHeldAtOnceButNotSavedAcrossARestart) {
    startWithSavedItem(3);
    s.items->EquipItem(1);
    EXPECT_EQ(s.items->currentItemIndex(), 1);
    EXPECT_EQ(s.items->maxItemIndex(), 3);
    EXPECT_EQ(s.player->item(), s.items->itemDataList()[1]);
    EXPECT_EQ(s.currentWidget->currentData(), s.items->itemDataList()[1]);
    // The two widgets follow different indices: the current one shows item 1, the next one shows 3
    // + 1 = 4. After an equip they need not be neighbours.
    EXPECT_EQ(s.nextWidget->currentData(), s.items->itemDataList()[4]) << "the next item follows the highest owned";

    ProgressionScene restarted(s.prefs);
    restarted.build();
    restarted.startPlay();
    // The purchase path saves the current index and EquipItem does not, so the new scene loads the
    // 3 written at the start.
    EXPECT_EQ(restarted.items->currentItemIndex(), 3);
}

} // namespace
