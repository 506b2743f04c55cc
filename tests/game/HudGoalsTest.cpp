// Goals in sight on the shipped HUD, read as a player reads them: the next
// item's bar fills to money / cost, an upgrade row says its level and what
// the next one brings, an affordable Buy control glows, and a running offer
// counts its time down where its button was, on the game's own clock.

#include "gameplay/GameManager.h"
#include "gameplay/HudGoals.h"
#include "gameplay/ItemManager.h"
#include "gameplay/itemUpgrade.h"
#include "core/NumberFormat.h"
#include "core/itemData.h"
#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/GamePlay.h"
#include "support/PlayingGame.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// The local ad network plays a rewarded video for 5 seconds; its reward comes at its end.
constexpr const char* WATCH_VIDEO = "wait 5.5\n";

// The tests below share the runner and the find and text lookups inherited from the base fixture,
// and they drive the game through play scripts rather than by calling gameplay code.
class HudGoals : public testsupport::PlayingGame {
protected:
    HudGoals() : PlayingGame(9) {}
};

// Each round makes two lifts and one sale, then holds the bar against money / cost. With a cost of
// 150 and 75 in hand the bar must stand at 0.5.
TEST_F(HudGoals, TheNextItemsBarFillsToMoneyOverItsCostAndTheBuyControlGlowsOnceAffordable) {
    const float cost = ItemManager::Instant()->nextItemData()->cost;
    const engine::Image& bar = *find("NextItemProgress").getComponent<engine::Image>();
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f) << "no money yet";
    EXPECT_FALSE(find("BuyGlow").activeSelf());
    bool sawPartial = false;
    // The limit of 200 sales ends the loop if the money never reaches the cost; the ASSERT_GE
    // after it then fails instead of the test hanging.
    for (int sale = 0; sale < 200 && GameManager::Instant()->currentMoney() < cost; ++sale) {
        testsupport::play(runner, "close-popups\ntap LiftButton\nwait 0.7\ntap LiftButton\nwait 0.7\ntap SellButton\nwait 0.5");
        const float money = GameManager::Instant()->currentMoney();
        if (money < cost) {
            ASSERT_NEAR(bar.fillAmount(), money / cost, 1e-5f) << "at " << money << " of " << cost;
            // Without this flag a game that jumped from no money straight past the cost would pass
            // with only an empty bar ever compared.
            sawPartial = sawPartial || money > 0.0f;
            ASSERT_FALSE(find("BuyGlow").activeSelf()) << "not affordable at " << money;
        }
    }
    ASSERT_GE(GameManager::Instant()->currentMoney(), cost);
    EXPECT_TRUE(sawPartial);
    // The loop skips its checks on the sale that reaches the cost, so the full bar and the glow
    // are read here, a frame later.
    runner.step();
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    EXPECT_TRUE(find("BuyGlow").activeSelf()) << "affordable";
    testsupport::play(runner, "tap BuyButton");
    runner.step();
    EXPECT_LT(bar.fillAmount(), 1.0f) << "the bar now aims at the item after";
}

TEST_F(HudGoals, AnUpgradeRowSaysItsLevelAndWhatTheNextOneBrings) {
    const itemUpgrade& row = *find("LiftSpeedRow").getComponent<itemUpgrade>();
    // Reads the level at each call, so the same lambda gives entry 1 of the table at level 0 and
    // entry 2 at level 1. A level after the current one must exist.
    auto nextValue = [&] { return generalNumberForm(row.dataLevels()[row.itemLevel() + 1].value); };
    testsupport::play(runner, "tap UpgradeButton\nwait 1");
    EXPECT_EQ(text("LiftSpeedRowLevel"), "LV 1");
    EXPECT_EQ(text("LiftSpeedRowNext"), nextValue());
    testsupport::play(runner, std::string("tap LiftSpeedRowFree\n") + WATCH_VIDEO + "frames 2");
    // Levels count from zero while the label counts from one: level 1 reads "LV 2".
    ASSERT_EQ(row.itemLevel(), 1);
    EXPECT_EQ(text("LiftSpeedRowLevel"), "LV 2");
    EXPECT_EQ(text("LiftSpeedRowNext"), nextValue());
    EXPECT_EQ(text("LiftSpeedRowValue"), generalNumberForm(row.itemValue())) << "the row's own value is kept";
}

TEST_F(HudGoals, ARunningOfferCountsDownWhereItsButtonWas) {
    EXPECT_FALSE(find("OfferX2Countdown").activeSelf());
    testsupport::play(runner, std::string("tap OfferX2Button\n") + WATCH_VIDEO + "close-popups\nframes 1");
    ASSERT_FALSE(find("OfferX2Button").activeSelf()) << "the offer runs";
    ASSERT_TRUE(find("OfferX2Countdown").activeSelf());
    const std::string first = text("OfferX2Countdown");
    // Either second is accepted because frames pass between the offer's start and this reading,
    // and the text rounds up: it turns to 0:29 once 29 seconds or less are left.
    EXPECT_TRUE(first == "0:30" || first == "0:29") << first;
    testsupport::play(runner, "wait 10");
    const std::string later = text("OfferX2Countdown");
    EXPECT_TRUE(later == "0:20" || later == "0:19") << later;
    // Together with the 10 seconds above this makes 31, past the end of a 30 second offer.
    testsupport::play(runner, "wait 21");
    EXPECT_TRUE(find("OfferX2Button").activeSelf()) << "the offer ended";
    EXPECT_FALSE(find("OfferX2Countdown").activeSelf());
}

} // namespace

namespace {

TEST(HudGoalParts, TheBarShareAndTheCountdownTextAtTheirEdges) {
    struct Share {
        float money, cost, expected;
    };
    // The share is held between 0 and 1, so 300 of 150 gives 1 and not 2. A zero cost counts as
    // reached, and money that is not finite, even positive infinity, leaves the bar empty.
    for (const Share& c : {Share{0.0f, 150.0f, 0.0f}, Share{75.0f, 150.0f, 0.5f}, Share{300.0f, 150.0f, 1.0f},
                           Share{-5.0f, 150.0f, 0.0f}, Share{10.0f, 0.0f, 1.0f},
                           Share{std::numeric_limits<float>::quiet_NaN(), 150.0f, 0.0f},
                           Share{std::numeric_limits<float>::infinity(), 150.0f, 0.0f}})
        EXPECT_FLOAT_EQ(NextItemProgress::share(c.money, c.cost), c.expected) << c.money << " of " << c.cost;
    struct Left {
        double seconds;
        const char* text;
    };
    // Part seconds round up, so 0.01 still shows 0:01 and 0:00 appears only when no time is left.
    // Minutes are not padded: 61 seconds give 1:01.
    for (const Left& c : {Left{30.0, "0:30"}, Left{29.2, "0:30"}, Left{0.01, "0:01"}, Left{0.0, "0:00"},
                          Left{-3.0, "0:00"}, Left{61.0, "1:01"}, Left{600.0, "10:00"}})
        EXPECT_EQ(OfferCountdown::format(c.seconds), c.text) << c.seconds;
}

} // namespace
