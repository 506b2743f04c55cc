// The bag: the cells' three states, the details panel, and the function
// button's EQUIP and BUY actions.
#include "ProgressionScene.h"

#include "gameplay/BagManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/itemInBag.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace {

using progressiontest::ProgressionScene;

// Each test gets its own scene, and the helpers must run in order: startWithSavedItem first, then
// openBag. The readers below look at live cell objects, so they show what the last selection,
// purchase or reopening left behind.
class BagManagerTest : public ::testing::Test {
protected:
    // The key is written before build() so that the loading code finds it. Only the current index
    // is saved, and the highest owned index then follows it: 3 means items 0 to 3 are owned and 4
    // to 11 are locked.
    void startWithSavedItem(int index) {
        s.prefs->setInt("CURRENT_ITEM", index);
        s.build();
        s.startPlay();
    }
    void openBag() {
        s.bagScreen->setActive(true);
        engine::runFixedFrames(s.engine, 1); // the cells' first frame binds their buttons
    }
    // Takes a catalogue index, 0 to 11, and relies on the cells standing in catalogue order. Call
    // it only after openBag.
    itemInBag& cell(int i) { return *s.bag->itemList()[static_cast<std::size_t>(i)]; }
    std::string status(int i) { return cell(i)._statusText->text; }
    // Reads the parent of the status text, because the label is shown and hidden through its
    // container and not through the text object itself.
    bool statusShown(int i) { return cell(i)._statusText->object().parent()->activeSelf(); }
    std::string background(int i) { return cell(i)._bgItem->sprite->name; }
    bool highlighted(int i) { return cell(i).selectedItem()->object().activeSelf(); }
    // ASSERT_TRUE returns from this helper only. A refused click marks the test as failed, but the
    // lines after the call in the test still run.
    void select(int i) { ASSERT_TRUE(cell(i).object().getComponent<engine::Button>()->click()); }

    ProgressionScene s;
};

TEST_F(BagManagerTest, FreshInstallShowsItemZeroEquippedAndTheRestLocked) {
    startWithSavedItem(0);
    openBag();
    ASSERT_EQ(s.bag->itemList().size(), 12u);
    EXPECT_EQ(s.bagGrid->childCount(), 12u);
    EXPECT_EQ(status(0), "EQUIPPED");
    EXPECT_EQ(background(0), "cell_equipped");
    EXPECT_TRUE(cell(0)._iconItem->object().activeSelf());
    for (int i = 1; i < 12; ++i) {
        EXPECT_EQ(background(i), "cell_lock") << i;
        EXPECT_FALSE(cell(i)._iconItem->object().activeSelf()) << i;
        EXPECT_FALSE(statusShown(i)) << i;
        EXPECT_EQ(cell(i)._nameText->text, "Item " + std::to_string(i)) << "the name shows in every state";
    }
    EXPECT_TRUE(highlighted(0));
    EXPECT_EQ(s.bagFunctionText->text, "EQUIPPED");
    EXPECT_EQ(ProgressionScene::spriteOf(*s.bagFunction), "function_equipped");
    EXPECT_EQ(s.bagName->text, "Item 0");
    EXPECT_EQ(s.bagGain->text, "Muscle gain 1");
}

TEST_F(BagManagerTest, OwnedCellsShowOwnedAndSelectingOneOffersEquip) {
    startWithSavedItem(3);
    openBag();
    EXPECT_EQ(status(1), "OWNED");
    EXPECT_EQ(background(1), "cell_owned");
    EXPECT_EQ(status(3), "EQUIPPED");
    select(1);
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(3)) << "only the selected cell is highlighted";
    EXPECT_EQ(s.bagFunctionText->text, "EQUIP");
    EXPECT_EQ(ProgressionScene::spriteOf(*s.bagFunction), "function_equip");
    EXPECT_TRUE(s.bagFunction->interactable);
    // The test catalogue gives item i a gain of i + 1, so item 1 shows 2.
    EXPECT_EQ(s.bagGain->text, "Muscle gain 2");
}

TEST_F(BagManagerTest, LockedItemCostingExactlyTheMoneyCannotBeBoughtHere) {
    startWithSavedItem(0);
    // Item 1 costs 100, and the bag's check is strict: 100 > 100 fails while 100.5 > 100 passes.
    // The HUD's buy button differs, since it accepts money equal to the cost.
    s.setMoney(100.0f);
    openBag();
    select(1);
    EXPECT_EQ(s.bagFunctionText->text, "BUY\n$100");
    EXPECT_EQ(ProgressionScene::spriteOf(*s.bagFunction), "function_buy");
    EXPECT_FALSE(s.bagFunction->interactable) << "the bag asks for more than the price";
    s.setMoney(100.5f);
    // Selecting the cell again makes the button be judged against the new amount.
    select(1);
    EXPECT_TRUE(s.bagFunction->interactable);
}

TEST_F(BagManagerTest, PricesFromOneThousandShowInThousands) {
    startWithSavedItem(0);
    openBag();
    select(3);
    // Item 3 costs 1500, and 1500 / 1000 gives the 1.5.
    EXPECT_EQ(s.bagFunctionText->text, "BUY\n$1.5K");
}

TEST_F(BagManagerTest, BuyFromTwoPlacesAheadBuysTheNextItemInOrder) {
    startWithSavedItem(0);
    s.setMoney(10000.0f);
    openBag();
    select(2);
    // The label quotes the selected item 2 at 250, yet the purchase goes by the highest owned
    // index plus one. That is item 1 at 100, so 10000 - 100 leaves 9900 and item 2 stays locked.
    EXPECT_EQ(s.bagFunctionText->text, "BUY\n$250");
    ASSERT_TRUE(s.bagFunction->click());
    EXPECT_EQ(s.items->maxItemIndex(), 1);
    EXPECT_EQ(s.items->currentItemIndex(), 1);
    EXPECT_FLOAT_EQ(s.money(), 9900.0f) << "at the next item's own cost";
    EXPECT_EQ(status(1), "EQUIPPED");
    EXPECT_EQ(background(2), "cell_lock");
    EXPECT_TRUE(highlighted(1)) << "the rebuild selects the item in use";
    EXPECT_FALSE(highlighted(2));
    EXPECT_EQ(s.bagFunctionText->text, "EQUIPPED");
}

TEST_F(BagManagerTest, BuyWithoutEnoughMoneyChangesNothingAndSelectsTheItemInUse) {
    startWithSavedItem(0);
    s.setMoney(200.0f);
    openBag();
    // With 200 against a cost of 100 the button becomes interactable. The money then drops to 50
    // with no new selection, so the click still goes through and the purchase has to compare the
    // money again by itself.
    select(1);
    ASSERT_TRUE(s.bagFunction->interactable);
    s.setMoney(50.0f);
    ASSERT_TRUE(s.bagFunction->click());
    EXPECT_EQ(s.items->maxItemIndex(), 0);
    EXPECT_FLOAT_EQ(s.money(), 50.0f);
    EXPECT_TRUE(highlighted(0));
}

TEST_F(BagManagerTest, EquipPutsTheItemInHandAtOnceAndIsNotSavedAcrossARestart) {
    startWithSavedItem(3);
    openBag();
    select(1);
    ASSERT_TRUE(s.bagFunction->click());
    EXPECT_EQ(s.items->currentItemIndex(), 1);
    EXPECT_EQ(s.player->item(), s.items->itemDataList()[1]);
    EXPECT_EQ(status(1), "EQUIPPED");
    EXPECT_EQ(status(3), "OWNED");
    // Equipping changes the index in memory only. The default of -1 would expose a missing key, so
    // 3 is the value saved at the start.
    EXPECT_EQ(s.prefs->getInt("CURRENT_ITEM", -1), 3);

    // A second scene on the same preference store stands for the next launch: it shares the saved
    // values and nothing else.
    ProgressionScene restarted(s.prefs);
    restarted.build();
    restarted.startPlay();
    EXPECT_EQ(restarted.items->currentItemIndex(), 3);
    EXPECT_EQ(restarted.player->item(), restarted.items->itemDataList()[3]);
}

TEST_F(BagManagerTest, SelectingTheItemInUseKeepsTheButtonsInteractableFlag) {
    startWithSavedItem(0);
    openBag();
    // Item 5 costs 2000 + 500 * (5 - 4) = 2500. The selection leaves the flag false, which is the
    // state the next selection must not touch.
    select(5); // locked and unaffordable
    ASSERT_FALSE(s.bagFunction->interactable);
    select(0);
    EXPECT_EQ(s.bagFunctionText->text, "EQUIPPED");
    EXPECT_FALSE(s.bagFunction->interactable);
    // The earlier selection's listener has to be removed too, or a click on EQUIPPED would still
    // run the action of item 5.
    EXPECT_EQ(s.bagFunction->onClick().listenerCount(), 0u) << "the item in use has no action";
}

TEST_F(BagManagerTest, ReopeningReusesTheCellsAndShowsPurchasesMadeOutside) {
    startWithSavedItem(0);
    openBag();
    s.bagScreen->setActive(false);
    s.setMoney(100.0f);
    // The argument false means paying with money. Item 1 is bought for 100 while the bag is
    // closed, so only a refresh on reopening can show it as equipped.
    s.items->setCurrentItem(false);
    openBag();
    // Still 12 and not 24: the second opening refills the existing cells and adds none to the list
    // or the grid.
    EXPECT_EQ(s.bag->itemList().size(), 12u);
    EXPECT_EQ(s.bagGrid->childCount(), 12u);
    EXPECT_EQ(status(1), "EQUIPPED");
    EXPECT_EQ(status(0), "OWNED");
    EXPECT_TRUE(highlighted(1));
}

} // namespace
