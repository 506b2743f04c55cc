// Timed offers: starting and ending each offer, the events of a HUD click,
// the pop-up routine's timing, conditions and draw ratio, and the next-item
// pop-up.
#include "ProgressionScene.h"

#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using progressiontest::ProgressionScene;
using Offer = OfferController::ID_BTN;

// The helpers address offers by the ID_BTN value, which is also the position in the scene's button
// and pop-up lists.
class OfferControllerTest : public ::testing::Test {
protected:
    // Takes an offer as a player would: queue a completed video, request the offer, then run
    // frames until the reward has been delivered. The offer's time starts at the reward, so a few
    // of its frames may be over when this returns.
    void watchOffer(Offer id) {
        s.nextVideoWatched();
        s.offers->OfferCall(static_cast<int>(id));
        s.finishVideo();
    }
    // The cast works because the scene creates its buttons in the order X2, AUTO, DUAL. A change
    // to that order or to the enum must be made in both places.
    engine::Object& hudButton(Offer id) { return s.offerButtons[static_cast<std::size_t>(id)]->object(); }
    // Covers the three offer pop-ups and the next-item pop-up, the four that the routine draws
    // from. The offline earnings pop-up is not counted.
    bool anyPopUpOpen() const {
        for (engine::Object* p : s.offerPopUps)
            if (p->activeSelf()) return true;
        return s.offerObjectPopUp->activeSelf();
    }
    // Closes the pop-ups directly on their objects, so no offer is taken and no event is sent by a
    // button.
    void closePopUps() {
        for (engine::Object* p : s.offerPopUps) p->setActive(false);
        s.offerObjectPopUp->setActive(false);
    }

    ProgressionScene s;
};

TEST_F(OfferControllerTest, WatchedX2SetsTheFlagForExactlyTheOfferTime) {
    s.build();
    s.startPlay();
    watchOffer(Offer::X2);
    EXPECT_TRUE(s.offers->isX2());
    EXPECT_FALSE(hudButton(Offer::X2).activeSelf());
    EXPECT_TRUE(hudButton(Offer::AUTO).activeSelf());

    // The two runs bracket the end of the offer: the flag must survive 29 seconds and be gone by
    // 30.5. The margins absorb the frames spent finishing the video.
    engine::runFixedSeconds(s.engine, 29.0);
    EXPECT_TRUE(s.offers->isX2());
    engine::runFixedSeconds(s.engine, 1.5);
    EXPECT_FALSE(s.offers->isX2());
    EXPECT_TRUE(hudButton(Offer::X2).activeSelf());
}

TEST_F(OfferControllerTest, ClosedEarlyOrMissingVideoStartsNothing) {
    s.build();
    s.startPlay();
    s.nextVideoClosedEarly();
    s.offers->OfferCall(static_cast<int>(Offer::X2));
    s.finishVideo();
    EXPECT_FALSE(s.offers->isX2());
    EXPECT_TRUE(hudButton(Offer::X2).activeSelf());

    // This case comes second because it makes the network unreachable, and queueing another
    // outcome afterwards would not bring it back.
    s.noVideoReady();
    s.offers->OfferCall(static_cast<int>(Offer::AUTO));
    s.finishVideo();
    EXPECT_FALSE(s.offers->isAutoTap());
    EXPECT_TRUE(s.noAdsPopUp->activeSelf());
}

TEST_F(OfferControllerTest, DualHoldsARightHandCopyUntilItEnds) {
    s.prefs->setInt("CURRENT_ITEM", 2);
    s.build();
    s.startPlay();
    // The handle is empty before the offer, so the copy found later must come from the offer and
    // not from the character's setup.
    EXPECT_FALSE(s.player->itemInHand_R);
    watchOffer(Offer::DUAL);
    ASSERT_TRUE(s.offers->isDual());
    ASSERT_TRUE(s.player->itemInHand_R);
    EXPECT_EQ(s.player->itemInHand_R->parent(), s.player->rightHand());
    EXPECT_EQ(s.player->item(), s.items->itemDataList()[2]);
    EXPECT_FALSE(hudButton(Offer::DUAL).activeSelf());

    engine::runFixedSeconds(s.engine, 31.0);
    EXPECT_FALSE(s.offers->isDual());
    EXPECT_FALSE(s.player->itemInHand_R);
    EXPECT_TRUE(hudButton(Offer::DUAL).activeSelf());
}

TEST_F(OfferControllerTest, TakingARunningOfferAgainRunsItsFullTimeFromTheLaterReward) {
    s.build();
    s.startPlay();
    watchOffer(Offer::DUAL);
    // Keeps a handle to the first copy so that its fate can be checked after the offer is taken
    // again.
    const engine::Handle<engine::Object> firstCopy = s.player->itemInHand_R;
    ASSERT_TRUE(firstCopy);
    engine::runFixedSeconds(s.engine, 10.0);
    watchOffer(Offer::DUAL); // from its pop-up, while it runs
    ASSERT_TRUE(s.player->itemInHand_R);
    // Destruction may take effect later than the call that asks for it. Both outcomes count: the
    // handle is already empty, or the object still exists but is marked for removal.
    EXPECT_TRUE(!firstCopy || firstCopy->destroyPending()) << "the right-hand copy is rebuilt";
    EXPECT_FALSE(s.player->itemInHand_R->destroyPending());

    // 10 + 21 = 31 seconds after the first reward but only 21 after the second. An end timer left
    // over from the first take would have cleared the offer by now.
    engine::runFixedSeconds(s.engine, 21.0); // past the first take's end
    EXPECT_TRUE(s.offers->isDual()) << "the earlier take's end does not cut the later one short";
    EXPECT_FALSE(hudButton(Offer::DUAL).activeSelf());
    EXPECT_TRUE(s.player->itemInHand_R);
    // 21 + 10 = 31 seconds after the second reward, so the offer must now end and take its
    // right-hand copy with it.
    engine::runFixedSeconds(s.engine, 10.0); // past the later take's end
    EXPECT_FALSE(s.offers->isDual());
    EXPECT_TRUE(hudButton(Offer::DUAL).activeSelf());
    EXPECT_FALSE(s.player->itemInHand_R);
}

TEST_F(OfferControllerTest, EveryOfferTakenAgainEndsOnceAtTheLaterTakesEnd) {
    s.build();
    s.startPlay();
    // Pairs each offer with a pointer to its flag's getter, so one loop body can run the same
    // timeline for all three.
    struct Case {
        Offer id;
        bool (OfferController::*flag)() const;
    };
    for (const Case& c : {Case{Offer::X2, &OfferController::isX2}, Case{Offer::AUTO, &OfferController::isAutoTap},
                          Case{Offer::DUAL, &OfferController::isDual}}) {
        SCOPED_TRACE(static_cast<int>(c.id));
        watchOffer(c.id);
        // Measured after the video has finished, so it may lie a few frames past the real end. The
        // checks below stay at least half a second away from it for that reason.
        const double firstEnd = s.engine.time().time() + s.offers->_timeOffer;
        engine::runFixedSeconds(s.engine, 25.0);
        watchOffer(c.id);
        const double laterEnd = s.engine.time().time() + s.offers->_timeOffer;
        // Runs to one second past the first take's end. The second take began about 25 seconds
        // after the first, so it still has most of its time left.
        engine::runFixedSeconds(s.engine, firstEnd - s.engine.time().time() + 1.0);
        EXPECT_TRUE((s.offers->*c.flag)());
        // Stops half a second before the later end, and the run of one second after it stops half
        // a second past it. The flag has to change within that window.
        engine::runFixedSeconds(s.engine, laterEnd - s.engine.time().time() - 0.5);
        EXPECT_TRUE((s.offers->*c.flag)()) << "just before the later take's end";
        engine::runFixedSeconds(s.engine, 1.0);
        EXPECT_FALSE((s.offers->*c.flag)());
        EXPECT_TRUE(hudButton(c.id).activeSelf());
        // A take after the offer ended starts a fresh full time.
        watchOffer(c.id);
        // Checks one second before the full time and, after two more seconds, one second past it.
        // A counter left over from the repeated takes would end this take early or keep it
        // running.
        engine::runFixedSeconds(s.engine, s.offers->_timeOffer - 1.0);
        EXPECT_TRUE((s.offers->*c.flag)());
        engine::runFixedSeconds(s.engine, 2.0);
        EXPECT_FALSE((s.offers->*c.flag)());
    }
}

TEST_F(OfferControllerTest, HudClickSendsTheButtonEventThenTheCallEvent) {
    s.build();
    s.startPlay();
    // The names are compared exactly, including the space after the first underscore and the mixed
    // case in some of them.
    struct Case {
        Offer id;
        const char* buttonEvent;
        const char* callEvent;
    };
    for (const Case& c : {Case{Offer::X2, "click_ x2_Muscle", "click_ X2_Muscle_popup"},
                          Case{Offer::AUTO, "click_auto_click", "click_auto_click_popup"},
                          Case{Offer::DUAL, "click_double_hand", "click_Double_hand_popup"}}) {
        // A video closed early gives no reward, so the offer does not start and no offer time runs
        // on into the next case.
        s.nextVideoClosedEarly();
        const std::size_t before = s.eventNames().size();
        s.offerButtons[static_cast<std::size_t>(c.id)]->click();
        s.finishVideo();
        const std::vector<std::string> names = s.eventNames();
        // Only the first two new events are fixed in name and order. More may follow, so the count
        // is a lower limit.
        ASSERT_GE(names.size(), before + 2);
        EXPECT_EQ(names[before], c.buttonEvent);
        EXPECT_EQ(names[before + 1], c.callEvent);
    }
}

TEST_F(OfferControllerTest, ShowPopUpOfferOpensThePopUpAndSendsItsEvent) {
    s.build();
    // The X2 name here has no space, unlike the one sent by the HUD button. The other two match
    // their HUD events.
    const std::array<const char*, 3> events{"click_x2_Muscle", "click_auto_click", "click_double_hand"};
    for (int id = 0; id < 3; ++id) {
        s.offers->ShowPopUpOffer(id);
        EXPECT_TRUE(s.offerPopUps[static_cast<std::size_t>(id)]->activeSelf());
        EXPECT_EQ(s.eventNames().back(), events[static_cast<std::size_t>(id)]);
    }
    const std::size_t sent = s.eventNames().size();
    // 3 is one past the last offer. The call has to be ignored without sending an event or reading
    // beyond the lists.
    s.offers->ShowPopUpOffer(3);
    EXPECT_EQ(s.eventNames().size(), sent);
}

TEST_F(OfferControllerTest, FirstPopUpComesNoEarlierThanSixtySeconds) {
    s.build();
    s.startPlay();
    engine::runFixedSeconds(s.engine, 59.5);
    EXPECT_FALSE(anyPopUpOpen());
    engine::runFixedSeconds(s.engine, 61.0);
    EXPECT_TRUE(anyPopUpOpen()) << "one wait is at most 120 seconds";
}

TEST_F(OfferControllerTest, NoPopUpBeforeACharacterPlays) {
    s.build();
    // 250 seconds hold at least two waits of the longest length, 120 each, so the routine had its
    // chance and was held back by the missing character.
    engine::runFixedSeconds(s.engine, 250.0);
    EXPECT_FALSE(anyPopUpOpen());
}

TEST_F(OfferControllerTest, NoPopUpWhileAnOfferPopUpIsOpen) {
    s.build();
    s.startPlay();
    // Nothing closes this pop-up during the run, so it has to block the routine at each attempt
    // and not only at the first.
    s.offerPopUps[1]->setActive(true);
    engine::runFixedSeconds(s.engine, 250.0);
    EXPECT_FALSE(s.offerPopUps[0]->activeSelf());
    EXPECT_FALSE(s.offerPopUps[2]->activeSelf());
    EXPECT_FALSE(s.offerObjectPopUp->activeSelf());
}

TEST_F(OfferControllerTest, DrawsSplitTwentySixTwentyFiveTwentyFiveTwentyFour) {
    s.build();
    s.startPlay();
    std::array<int, 4> counts{};
    constexpr int RUNS = 40;
    constexpr int DRAWS_PER_RUN = 2500;
    for (int run = 0; run < RUNS; ++run) {
        // A fixed seed for each run, 1000 to 1039, makes the counts repeat exactly from one
        // execution to the next.
        s.engine.random().seed(1000u + static_cast<unsigned>(run));
        for (int i = 0; i < DRAWS_PER_RUN; ++i) {
            // Calls the draw directly and skips the waiting time, which would otherwise take at
            // least a minute of game time per draw.
            s.offers->tryShowRandomPopUp();
            for (std::size_t k = 0; k < 3; ++k)
                if (s.offerPopUps[k]->activeSelf()) ++counts[k];
            if (s.offerObjectPopUp->activeSelf()) ++counts[3];
            // Without this the pop-up would still be open after the next draw and be counted
            // twice.
            closePopUps();
        }
    }
    const double total = RUNS * DRAWS_PER_RUN;
    ASSERT_EQ(counts[0] + counts[1] + counts[2] + counts[3], static_cast<int>(total)) << "every draw shows one pop-up";
    // The shares add up to 1. Over 100000 draws they stand for 26000, 25000, 25000 and 24000
    // pop-ups.
    const std::array<double, 4> expected{0.26, 0.25, 0.25, 0.24};
    for (std::size_t k = 0; k < 4; ++k) {
        // Four standard deviations; a boundary one value off moves a share by 0.01.
        const double sigma = std::sqrt(total * expected[k] * (1.0 - expected[k]));
        // For the first share sigma is the square root of 100000 * 0.26 * 0.74, about 139, so the
        // tolerance is about 555. A share off by 0.01 moves the count by 1000 and fails.
        EXPECT_NEAR(counts[k], expected[k] * total, 4.0 * sigma) << "pop-up " << k;
    }
}

TEST_F(OfferControllerTest, NextItemPopUpShowsTheHighestOwnedAndTheNextGain) {
    s.prefs->setInt("CURRENT_ITEM", 3);
    s.build();
    s.startPlay();
    s.offers->ShowOfferObject();
    EXPECT_TRUE(s.offerObjectPopUp->activeSelf());
    // The highest owned item 3 gains 3 + 1 = 4, and item 4 gains 5.
    EXPECT_EQ(s.oldGain->text, "4");
    EXPECT_EQ(s.newGain->text, "5");
}

TEST_F(OfferControllerTest, NextItemPopUpNeverOffersTheLastItem) {
    // Owning up to 10 is the first state in which the pop-up must stay closed, although item 11
    // can still be bought with money.
    s.prefs->setInt("CURRENT_ITEM", 10); // only item 11 is left
    s.build();
    s.startPlay();
    s.offers->ShowOfferObject();
    EXPECT_FALSE(s.offerObjectPopUp->activeSelf());
}

} // namespace
