// The item widget: what it shows, its one click listener, and its timer.
#include "CoreScene.h"

#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using coretest::CoreScene;

class itemConfigTest : public CoreScene {};

TEST_F(itemConfigTest, InitShowsThePictureNameAndGainOfTheItem) {
    struct Case {
        float gain;
        const char* text;
    };
    // A gain under 1000 prints as it is, while a larger one is divided by 1000 and given a K: 1500
    // becomes 1.5K, and 12000 becomes 12K with no trailing ".0".
    for (Case c : {Case{2.5f, "2.5"}, Case{1500.0f, "1.5K"}, Case{12000.0f, "12K"}}) {
        itemDataRef item = coretest::makeItem("plate", c.gain, 0.0f, dumbbell);
        currentWidget->Init(item);
        EXPECT_EQ(currentWidget->currentData(), item);
        EXPECT_EQ(currentWidget->_itemImage->sprite, item->image);
        EXPECT_EQ(currentWidget->_itemName->text, "plate");
        EXPECT_EQ(currentWidget->_textItemGain->text, c.text) << "no prefix";
    }
}

TEST_F(itemConfigTest, EachInitLeavesCallLiftAsTheOnlyListener) {
    // The click at the end needs a character in play, since callLift lifts nobody before that.
    startPlaying();
    for (itemConfig* widget : {currentWidget, nextWidget}) {
        widget->Init(items->_itemDataList[0]);
        // The second Init is the point of the case: a listener added without dropping the earlier
        // one would make the count 2, and one click would call callLift twice.
        widget->Init(items->_itemDataList[0]);
        ASSERT_NE(widget->itemButton(), nullptr);
        EXPECT_EQ(widget->itemButton()->onClick().listenerCount(), 1u);
    }
    EXPECT_TRUE(nextWidget->itemButton()->click());
    EXPECT_TRUE(player->isLifting()) << "the next-item widget lifts too";
}

TEST_F(itemConfigTest, AClickBeforePlayStartsLiftsNobody) {
    // A character stands in the scene (as at creation), but none plays yet.
    PlayerController& onDisplay = buildPlayer();
    engine.tick(engine::FIXED_STEP);
    ASSERT_EQ(GameManager::Instant()->player(), nullptr);
    currentWidget->Init(items->_itemDataList[0]);
    currentWidget->callLift(); // nothing to lift, and nothing breaks
    // Thirty steps of 1/60 s watch half a second. Checking before each tick also catches a lift
    // that callLift began at once.
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_FALSE(onDisplay.isLifting()) << "frame " << frame;
        engine.tick(engine::FIXED_STEP);
    }
    EXPECT_EQ(onDisplay.weight(), 0.0f) << "no lift finished and grew it";
}

TEST_F(itemConfigTest, AWidgetWithoutAButtonShowsTheItemOnly) {
    engine::Object& o = engine.createObject("Plain");
    engine::Text& name = o.createChild("Name").addComponent<engine::Text>();
    // Only the name text is wired and the object gets no Button, so Init has to cope with the
    // missing picture, gain text and button.
    itemConfig& widget = o.addComponentWith<itemConfig>(
        [&](itemConfig& w) { w._itemName = engine::Handle<engine::Text>(name); });
    widget.Init(items->_itemDataList[1]);
    EXPECT_EQ(widget.itemButton(), nullptr);
    EXPECT_EQ(name.text, "kettlebell");
}

TEST_F(itemConfigTest, SetTimerFillsTheTimerImage) {
    // A quarter is exact in binary, so the fill can be compared without a tolerance.
    currentWidget->SetTimer(0.25f);
    EXPECT_EQ(currentWidget->_timerImage->fillAmount(), 0.25f);
}

} // namespace
