// The shipped scene's wiring: every button of the scene the player gets
// (built by buildGameScene from assets/ and driven by the headless runner,
// taps landing where a finger would) is pressed, and its effect checked, so
// a button bound to the wrong call fails here.
#include "gameplay/GameManager.h"
#include "gameplay/OfferController.h"
#include "headless/Runner.h"
#include "platform/Object.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

using nlohmann::json;

// The local ad network of assets/local_services.json plays a rewarded video
// for 5 seconds; its reward comes at its end.
constexpr const char* WATCH_VIDEO = "wait 5.5\n";

class SceneWiring : public ::testing::Test {
protected:
    void SetUp() override {
        const char* src = std::getenv("IRON_SOURCE_DIR");
        headless::ProgramOptions o;
        o.headless = true;
        o.assetsDir = std::filesystem::path(src ? src : ".") / "assets";
        o.memoryStore = true;
        runner = std::make_unique<headless::Runner>(o);
        ASSERT_TRUE(runner->start().ok());
    }

    // Runs script lines; the message of the first refused line, or empty.
    std::string play(const std::string& lines) {
        auto commands = headless::parseScript(lines, "wiring");
        if (!commands) return commands.error().message;
        std::ostringstream out;
        for (const headless::Command& c : *commands) {
            bool failedExpect = false;
            if (auto r = runner->execute(c, "wiring", out, failedExpect); !r) return r.error().message;
            if (failedExpect) return "line " + std::to_string(c.line) + ": an expect did not hold";
        }
        return {};
    }

    // A new player in play on the gym, holding `money`, with no pop-up open
    // and the first videos loaded.
    void startPlaying(float money = 0.0f) {
        ASSERT_EQ(play("type NameInput Tess\ntap StartButton\nwait 2\nclose-popups\n"), "");
        GameManager::Instant()->currentMoney(money);
        ASSERT_EQ(play("frames 2\n"), "");
    }

    json state() { return runner->state(false); }
    bool shown(const std::string& name) { return runner->engine().find(name) != nullptr; }

    // Shows a pop-up of the canvas as the game would (they start hidden).
    void show(const std::string& name) {
        engine::Object* canvas = nullptr;
        for (std::size_t i = 0; i < runner->engine().rootCount(); ++i)
            if (runner->engine().root(i).name() == "Canvas") canvas = &runner->engine().root(i);
        ASSERT_NE(canvas, nullptr);
        engine::Object* p = canvas->findChild(name);
        ASSERT_NE(p, nullptr) << name;
        p->setActive(true);
        ASSERT_EQ(play("frames 2\n"), "");
    }

    // The offer flags as "X2 AUTO DUAL", a dash for each flag that is off.
    std::string offers() {
        const json o = state()["offers"];
        return std::string(o["isX2"].get<bool>() ? "X2" : "-") + " " + (o["isAutoTap"].get<bool>() ? "AUTO" : "-") +
               " " + (o["isDual"].get<bool>() ? "DUAL" : "-");
    }

    std::string levels() {
        const json l = state()["levels"];
        return std::to_string(l["LiftSpeed"].get<int>()) + " " + std::to_string(l["Earn"].get<int>()) + " " +
               std::to_string(l["Afk"].get<int>());
    }

    std::unique_ptr<headless::Runner> runner;
};

TEST_F(SceneWiring, CreationPicksTheModelAndStartStartsPlay) {
    ASSERT_TRUE(shown("CreationScreen"));
    EXPECT_EQ(play("tap FemaleButton\nframes 2\n"), "");
    EXPECT_TRUE(shown("PlayerFemale"));
    EXPECT_FALSE(shown("PlayerMale"));
    EXPECT_EQ(play("tap MaleButton\nframes 2\n"), "");
    EXPECT_TRUE(shown("PlayerMale"));
    EXPECT_FALSE(shown("PlayerFemale"));
    EXPECT_EQ(play("type NameInput Tess\ntap StartButton\nwait 0.5\n"), "");
    EXPECT_FALSE(shown("CreationScreen"));
    EXPECT_TRUE(shown("GamePlayUI"));
    EXPECT_EQ(state()["name"], "Tess");
}

TEST_F(SceneWiring, LiftGainsMuscleAndSellTurnsItIntoMoney) {
    startPlaying();
    EXPECT_EQ(play("tap LiftButton\nwait 1\n"), "");
    const double weight = state()["weight"].get<double>();
    EXPECT_GT(weight, 0.0);
    EXPECT_EQ(state()["money"].get<double>(), 0.0);
    EXPECT_EQ(play("tap SellButton\nwait 0.5\n"), "");
    EXPECT_EQ(state()["weight"].get<double>(), 0.0);
    EXPECT_GT(state()["money"].get<double>(), 0.0);
}

TEST_F(SceneWiring, BuyUnlocksTheNextItemForMoneyAndFreeItemForAVideo) {
    startPlaying(1.0e9f);
    EXPECT_EQ(play("tap BuyButton\nframes 2\n"), "");
    EXPECT_EQ(state()["maxItemIndex"], 1);
    EXPECT_EQ(state()["currentItemIndex"], 1);
    EXPECT_EQ(play(std::string("tap FreeItemButton\nwait 0.5\ntap FreeItemPopupWatch\n") + WATCH_VIDEO), "");
    EXPECT_EQ(state()["maxItemIndex"], 2);
    EXPECT_EQ(state()["currentItemIndex"], 2);
}

// Each row of the upgrade panel raises its own level: Buy for money, Free
// for a video. The panel opens from UP and closes from CLOSE.
struct RowCase {
    const char* name;
    const char* row;
    const char* levelsAfter; // LiftSpeed Earn Afk
};
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }


class SceneWiringRows : public SceneWiring, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SceneWiringRows, BuyAndFreeRaiseTheirOwnRow) {
    const RowCase& c = GetParam();
    startPlaying(1.0e9f);
    EXPECT_EQ(play("tap UpgradeButton\nwait 0.5\n"), "");
    ASSERT_TRUE(shown("UpgradePanel"));
    EXPECT_EQ(play(std::string("tap ") + c.row + "Buy\nframes 2\n"), "");
    EXPECT_EQ(levels(), c.levelsAfter);
    EXPECT_EQ(play(std::string("tap ") + c.row + "Free\n" + WATCH_VIDEO), "");
    std::string twice = c.levelsAfter;
    for (char& ch : twice)
        if (ch == '1') ch = '2';
    EXPECT_EQ(levels(), twice) << "the free level goes to the same row";
    EXPECT_EQ(play("tap UpgradeCloseButton\nwait 0.5\n"), "");
    EXPECT_FALSE(shown("UpgradePanel"));
}

INSTANTIATE_TEST_SUITE_P(EveryRow, SceneWiringRows,
                         ::testing::Values(RowCase{"LiftSpeed", "LiftSpeedRow", "1 0 0"},
                                           RowCase{"Earn", "EarnRow", "0 1 0"},
                                           RowCase{"Afk", "AfkRow", "0 0 1"}),
                         testsupport::CaseName());

// The HUD's offer buttons and the offer pop-ups' WATCH each start their own
// offer, and no other; a pop-up's CLOSE starts none.
struct OfferCase {
    const char* name;
    int id;
    const char* hudButton;
    const char* popup;
    const char* flags;
};
void PrintTo(const OfferCase& c, std::ostream* out) { *out << c.name; }


class SceneWiringOffers : public SceneWiring, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(SceneWiringOffers, TheHudButtonStartsItsOffer) {
    const OfferCase& c = GetParam();
    startPlaying();
    EXPECT_EQ(play(std::string("tap ") + c.hudButton + "\n" + WATCH_VIDEO), "");
    EXPECT_EQ(offers(), c.flags);
}

TEST_P(SceneWiringOffers, ThePopupsWatchStartsItsOfferAndCloseNone) {
    const OfferCase& c = GetParam();
    startPlaying();
    OfferController::Instant()->ShowPopUpOffer(c.id);
    ASSERT_EQ(play("frames 2\n"), "");
    ASSERT_TRUE(shown(c.popup));
    EXPECT_EQ(play(std::string("tap ") + c.popup + "Close\n" + WATCH_VIDEO), "");
    EXPECT_FALSE(shown(c.popup));
    EXPECT_EQ(offers(), "- - -");

    OfferController::Instant()->ShowPopUpOffer(c.id);
    ASSERT_EQ(play("frames 2\n"), "");
    EXPECT_EQ(play(std::string("tap ") + c.popup + "Watch\n"), "");
    EXPECT_FALSE(shown(c.popup));
    EXPECT_EQ(play(WATCH_VIDEO), "");
    EXPECT_EQ(offers(), c.flags);
}

INSTANTIATE_TEST_SUITE_P(EveryOffer, SceneWiringOffers,
                         ::testing::Values(OfferCase{"X2", 0, "OfferX2Button", "PopupX2", "X2 - -"},
                                           OfferCase{"Auto", 1, "OfferAutoButton", "PopupAuto", "- AUTO -"},
                                           OfferCase{"Dual", 2, "OfferDualButton", "PopupDual", "- - DUAL"}),
                         testsupport::CaseName());

TEST_F(SceneWiring, TheOfferPopupsSayTheOfferTimeOfTheSceneData) {
    const json texts = state()["texts"];
    EXPECT_EQ(texts["PopupX2Text"], "DOUBLE MUSCLE\nfor 30 seconds");
    EXPECT_EQ(texts["PopupAutoText"], "AUTO LIFT\nfor 30 seconds");
    EXPECT_EQ(texts["PopupDualText"], "LIFT WITH BOTH HANDS\nfor 30 seconds");
}

TEST_F(SceneWiring, TheBetterWeightPopupGivesTheNextItemForAVideo) {
    startPlaying();
    OfferController::Instant()->ShowOfferObject();
    ASSERT_EQ(play("frames 2\n"), "");
    ASSERT_TRUE(shown("NextItemPopup"));
    EXPECT_EQ(play("tap NextItemPopupClose\nwait 0.5\n"), "");
    EXPECT_FALSE(shown("NextItemPopup"));
    EXPECT_EQ(state()["maxItemIndex"], 0);

    OfferController::Instant()->ShowOfferObject();
    ASSERT_EQ(play("frames 2\n"), "");
    EXPECT_EQ(play(std::string("tap NextItemPopupWatch\n") + WATCH_VIDEO), "");
    EXPECT_FALSE(shown("NextItemPopup"));
    EXPECT_EQ(state()["maxItemIndex"], 1);
    EXPECT_EQ(state()["currentItemIndex"], 1);
}

// 64 minutes away at offline level 0 earn 0.64 muscle: CLAIM takes it once,
// CLAIM x3 three times for a video (the body's blend weight shows it).
struct ClaimCase {
    const char* name;
    const char* button;
    const char* after;
    double blendShape;
};
void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }


class SceneWiringClaims : public SceneWiring, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(SceneWiringClaims, TheClaimButtonTakesItsMultiple) {
    const ClaimCase& c = GetParam();
    startPlaying();
    // Coming back shows the app-open ad first; the pop-up waits under it.
    EXPECT_EQ(play("tap SellButton\nwait 0.5\nbackground\nclock +3840\nforeground\nwait 6\n"), "");
    ASSERT_TRUE(shown("OfflinePopup"));
    ASSERT_FALSE(state()["ads"]["isShowingAd"].get<bool>());
    EXPECT_EQ(play(std::string("tap ") + c.button + "\n" + c.after), "");
    EXPECT_FALSE(shown("OfflinePopup"));
    EXPECT_NEAR(state()["blendShape"].get<double>(), c.blendShape, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(BothClaims, SceneWiringClaims,
                         ::testing::Values(ClaimCase{"Claim", "OfflineClaimButton", "frames 2\n", 0.64},
                                           ClaimCase{"ClaimX3", "OfflineClaimX3Button", WATCH_VIDEO, 1.92}),
                         testsupport::CaseName());

TEST_F(SceneWiring, TheClaimX3ButtonSaysTheSceneDataMultiplier) {
    EXPECT_EQ(state()["texts"]["OfflineClaimX3ButtonLabel"], "CLAIM x3");
}

TEST_F(SceneWiring, BagOpensFromTheHudAndClosesFromItsButton) {
    startPlaying(1.0e9f);
    EXPECT_FALSE(shown("BagScreen"));
    EXPECT_EQ(play("tap BagButton\nwait 0.5\n"), "");
    ASSERT_TRUE(shown("BagScreen"));
    EXPECT_EQ(play("tap BagCloseButton\nwait 0.5\n"), "");
    EXPECT_FALSE(shown("BagScreen"));
}

// The pop-ups with only a close control: each hides its own pop-up.
struct CloseCase {
    const char* name;
    const char* popup;
    const char* close;
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }


class SceneWiringClosers : public SceneWiring, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SceneWiringClosers, TheCloseControlHidesItsPopup) {
    const CloseCase& c = GetParam();
    startPlaying();
    show(c.popup);
    ASSERT_TRUE(shown(c.popup));
    EXPECT_EQ(play(std::string("tap ") + c.close + "\nwait 0.5\n"), "");
    EXPECT_FALSE(shown(c.popup));
}

INSTANTIATE_TEST_SUITE_P(EveryCloser, SceneWiringClosers,
                         ::testing::Values(CloseCase{"NoInternet", "NoInternetPopup", "NoInternetCloseButton"},
                                           CloseCase{"NoVideo", "NoVideoPopup", "NoVideoCloseButton"},
                                           CloseCase{"Rate", "RatePopup", "RateCloseButton"},
                                           CloseCase{"Settings", "SettingsPanel", "SettingsCloseButton"}),
                         testsupport::CaseName());

TEST_F(SceneWiring, TheSettingsGearOpensThePanel) {
    startPlaying();
    EXPECT_EQ(play("tap SettingsButton\nwait 0.5\n"), "");
    EXPECT_TRUE(shown("SettingsPanel"));
}

// The rating prompt: the fifth star and RATE launch the review, which
// closes the prompt; two stars and RATE keep it open.
TEST_F(SceneWiring, RateWithFiveStarsLaunchesTheReviewAndTwoDoNot) {
    startPlaying();
    show("RatePopup");
    EXPECT_EQ(play("tap Star2\ntap RateSubmitButton\nwait 1\n"), "");
    EXPECT_TRUE(shown("RatePopup"));
    EXPECT_EQ(play("tap Star5\ntap RateSubmitButton\nwait 1\n"), "");
    EXPECT_FALSE(shown("RatePopup"));
}

} // namespace
