// The feedback of every action, in the shipped scene on the game's own
// clock: a lift's "+gain" and sparks come from the pool and are all back in
// it within their life; a sale's money icons all arrive and the counter
// ends at the exact money; a held button squashes and still takes the tap
// wherever it was pressed; the shake turns only the drawn view; and the
// game plays exactly the same without any of it.
#include "core/NumberFormat.h"
#include "core/ObjectPooling.h"
#include "gameplay/ActionFeedback.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "headless/Bot.h"
#include "platform/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/JuiceTuning.h"
#include "screens/UiSpring.h"
#include "support/GamePlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using nlohmann::json;

// The steps a second that framesOf and the hang guard count on; the runner's frame length has to
// agree with it, or every wait measured in frames comes out wrong.
constexpr int FPS = 60;
constexpr int HANG_GUARD_FRAMES = 600; // ten seconds of game time

// The pool's instances of the template whose root is named `name`.
std::vector<engine::Object*> pooled(const std::string& name) {
    // Holds hidden instances as well as shown ones, which is why callers pass it through
    // activeCount. It is a snapshot: an instance the pool makes later is missing until the next
    // call. Without a pool it is empty.
    std::vector<engine::Object*> out;
    if (ObjectPooling* pool = ObjectPooling::Instant())
        for (const auto& entry : pool->ObjectList.entries())
            if (entry.key && entry.key->name() == name)
                for (const auto& h : entry.value)
                    if (h) out.push_back(h.get());
    return out;
}

int activeCount(const std::vector<engine::Object*>& objects) {
    int n = 0;
    for (engine::Object* o : objects) n += o->activeSelf() ? 1 : 0;
    return n;
}

// Rounds up so that a wait never ends before the time it stands for: 0.51 seconds are 30.6 frames
// and give 31.
int framesOf(float seconds) { return static_cast<int>(std::ceil(seconds * FPS)); }

// Every test gets its own runner, taken past the name entry and the start button to a scene with
// its popups closed. A failed assertion in SetUp keeps the test body from running, so the tests
// use feedback without checking it again.
class Juice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runner.start().ok());
        testsupport::play(runner, "type NameInput Jo\ntap StartButton\nwait 1\nclose-popups");
        feedback = runner.engine().findObjectOfType<ActionFeedback>();
        ASSERT_NE(feedback, nullptr);
    }

    // Steps frames until `done` holds; false when the hang guard ran out.
    template <class F>
    bool stepUntil(F done) {
        // The condition is tested before each step, so one that already holds costs no frame, and
        // once more after the last step.
        for (int i = 0; i < HANG_GUARD_FRAMES; ++i) {
            if (done()) return true;
            runner.step();
        }
        return done();
    }

    engine::Object& named(const std::string& name) {
        engine::Object* o = runner.engine().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    // An object by name, shown or hidden.
    engine::Object& anyNamed(const std::string& name) {
        engine::Engine& e = runner.engine();
        // Looks at each root itself and then beneath it; where a name occurs twice, the first root
        // in order wins.
        for (std::size_t i = 0; i < e.rootCount(); ++i)
            if (engine::Object* o = e.root(i).name() == name ? &e.root(i) : e.root(i).findChild(name)) return *o;
        ADD_FAILURE() << "no object " << name;
        // The failure is already recorded; this only gives the caller a real object to refer to.
        return e.root(0);
    }

    headless::Runner runner{testsupport::gameOptions(5)};
    ActionFeedback* feedback = nullptr;
};

// The feedback's own count of lifts marks the frame of the burst. From there the test follows the
// text for one life and then expects the pool to have everything back.
TEST_F(Juice, AFinishedLiftThrowsItsGainAndSparksThatAllGoBackToThePoolWithinTheirLife) {
    PlayerController* player = GameManager::Instant()->player();
    ASSERT_NE(player, nullptr);
    // The second pass is what shows reuse: the pool must still hold one text and the same number
    // of sparks, not twice as many.
    for (int lift = 1; lift <= 2; ++lift) {
        SCOPED_TRACE("lift " + std::to_string(lift));
        // Worked out before the tap, from the item and upgrade in force when the lift starts.
        const float gain = ItemManager::Instant()->currentItemData()->muscleGain * UpgradeManager::Instant()->earn();
        testsupport::play(runner, "tap LiftButton");
        // Stops on the very frame the burst is counted, so the counts and the start position below
        // are read before the pieces have moved on.
        ASSERT_TRUE(stepUntil([&] { return feedback->liftsShown() == lift; })) << "the lift never finished";

        const auto texts = pooled("GainPop");
        const auto sparks = pooled("Spark");
        ASSERT_EQ(activeCount(texts), 1);
        EXPECT_EQ(activeCount(sparks), juice::SPARKS);
        EXPECT_EQ(texts.size(), 1u) << "the second lift reuses the first one's text";
        EXPECT_EQ(sparks.size(), static_cast<std::size_t>(juice::SPARKS));
        engine::Text* text = texts.front()->getComponent<engine::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "+" + formatKNumber(gain, ""));
        // Only red, green and blue are compared; the alpha is left out of the check.
        EXPECT_EQ(glm::vec3(text->color), glm::vec3(juice::MUSCLE_COLOUR)) << "in the muscle colour";
        const float startY = texts.front()->position().y;
        const glm::vec2 screen{runner.engine().app().screenWidth(), runner.engine().app().screenHeight()};
        EXPECT_GT(texts.front()->position().x, 0.0f);
        EXPECT_LT(texts.front()->position().x, screen.x);
        EXPECT_GT(startY, screen.y * 0.3f) << "from the lifter, above the controls";

        // Gone, every piece, by the end of the longest life (and its first
        // step, which comes on the frame after the burst).
        const int life = framesOf(std::max(juice::GAIN_SECONDS, juice::SPARK_SECONDS)) + 1;
        float highest = startY;
        for (int f = 0; f < life; ++f) {
            runner.step();
            // The peak is kept frame by frame because by the end of the loop the text is back in
            // the pool, where its position no longer tells how far it rose.
            highest = std::max(highest, texts.front()->position().y);
        }
        EXPECT_EQ(activeCount(texts), 0);
        EXPECT_EQ(activeCount(sparks), 0);
        EXPECT_GT(highest, startY + juice::GAIN_RISE * 0.9f) << "it rose";
        EXPECT_EQ(runner.engine().find("GainPop"), nullptr);
    }
    EXPECT_EQ(feedback->liftsShown(), 2);
}

TEST_F(Juice, ASalesMoneyIconsAllArriveAndTheCounterBumpsAndEndsAtTheExactMoney) {
    testsupport::play(runner, "tap LiftButton\nwait 1.2\ntap LiftButton\nwait 1.2");
    PlayerController* player = GameManager::Instant()->player();
    const float weight = player->weight();
    ASSERT_GT(weight, 0.0f);
    const float before = GameManager::Instant()->currentMoney();
    engine::Object& moneyText = named("MoneyText");
    // Taken before the sale, since the bump changes the scale that the later checks compare with.
    const glm::vec3 rest = moneyText.localScale();

    testsupport::play(runner, "tap SellButton");
    // Follow every icon from its launch to its arrival.
    std::map<engine::Object*, bool> wasActive;
    int launched = 0;
    float biggest = rest.y;
    // 0.7 seconds are 42 frames, and the 10 spare ones make 52.
    const int frames = framesOf(0.2f + 0.5f) + 10;
    for (int f = 0; f < frames; ++f) {
        // The pool is asked again on every frame, as it may make more icons while the count-up
        // runs.
        for (engine::Object* coin : pooled("MoneyIcon")) {
            // Counts the change from hidden to shown. An icon not seen before starts as false in
            // the map, so it counts at once, and one that is reused counts again for each flight.
            if (coin->activeSelf() && !wasActive[coin]) ++launched;
            wasActive[coin] = coin->activeSelf();
        }
        biggest = std::max(biggest, moneyText.localScale().y);
        runner.step();
    }
    for (int f = 0; f < framesOf(juice::PULSE_SECONDS) + 2; ++f) runner.step(); // the last bump settles
    const auto coins = pooled("MoneyIcon");
    ASSERT_FALSE(coins.empty());
    EXPECT_GT(launched, 5) << "one icon a frame of the count-up";
    EXPECT_EQ(activeCount(coins), 0) << "every icon arrived and went back to the pool";
    // Ties the two counts together: an icon hidden without arriving, or one arriving twice, would
    // make them differ.
    EXPECT_EQ(feedback->coinsArrived(), launched);
    for (engine::Object* coin : coins) {
        EXPECT_EQ(coin->position(), moneyText.position()) << "arrived at the counter";
        EXPECT_EQ(coin->localScale(), glm::vec3(1.0f)) << "its spin leaves no scale behind";
    }
    EXPECT_GT(biggest, rest.y * (1.0f + juice::PULSE_TEXT * 0.5f)) << "the counter bumped";
    EXPECT_EQ(moneyText.localScale(), rest) << "and is back at its size";

    const float money = GameManager::Instant()->currentMoney();
    // Compared exactly: one unit of weight sells for one of money, and the count-up must not leave
    // a rounding remainder behind.
    EXPECT_EQ(money, before + weight);
    EXPECT_EQ(moneyText.getComponent<engine::Text>()->text, formatKNumber(money, "0.0"));
    EXPECT_EQ(feedback->shakes(), 1) << "a sale worth more than the money held";
}

// Sets the money by hand to a multiple of the weight about to be sold. For a weight of 10, holding
// 5 shakes the view, while holding 10 or 20 does not, so an equal sale is on the quiet side.
TEST_F(Juice, OnlyASaleWorthMoreThanTheMoneyHeldBeforeItShakesTheView) {
    struct Case {
        const char* label;
        float heldPerWeight; // the money held before the sale, per unit of the weight sold
        int shakes;
    };
    for (Case c : {Case{"half", 0.5f, 1}, Case{"equal", 1.0f, 0}, Case{"double", 2.0f, 0}}) {
        SCOPED_TRACE(c.label);
        testsupport::play(runner, "tap LiftButton\nwait 1.2\nclose-popups");
        const float weight = GameManager::Instant()->player()->weight();
        ASSERT_GT(weight, 0.0f);
        // Has to come after the lift, because the weight it scales is known only then.
        GameManager::Instant()->currentMoney(weight * c.heldPerWeight);
        runner.step(); // the feedback sees the money held
        // The count runs on through all three cases, so each one looks at its own increase.
        const int before = feedback->shakes();
        testsupport::play(runner, "tap SellButton\nwait 1\nclose-popups");
        // Without this a missed tap would pass the two cases that expect no shake.
        ASSERT_EQ(GameManager::Instant()->currentMoney(), weight * c.heldPerWeight + weight) << "the sale was made";
        EXPECT_EQ(feedback->shakes() - before, c.shakes);
    }
}

TEST_F(Juice, AHeldButtonSquashesAndTakesTheTapWhereverItWasPressedOnIt) {
    engine::Object& lift = named("LiftButton");
    const glm::vec3 rest = lift.localScale();
    const engine::Rect r = lift.getComponent<engine::UIElement>()->screenRect();
    // Just inside a corner: outside the squashed button, inside its rest rectangle.
    const glm::vec2 at = r.min + glm::vec2(r.width(), r.height()) * 0.02f;
    PlayerController* player = GameManager::Instant()->player();
    ASSERT_FALSE(player->isLifting());

    // Press and release are sent straight to the input, frames apart, so that the button is really
    // held in between.
    runner.engine().input().press(at);
    // Ten frames give the squash time to reach its full depth before it is measured.
    for (int f = 0; f < 10; ++f) runner.step();
    EXPECT_NEAR(lift.localScale().x, rest.x * juice::PRESS_SCALE, 1e-4f) << "squashed while held";
    // The test rests on this: if the point were still inside the squashed button, the release
    // would land on the button itself and prove nothing about the rest rectangle.
    EXPECT_FALSE(lift.getComponent<engine::UIElement>()->screenRect().contains(at));
    runner.engine().input().release(at);
    runner.step();
    EXPECT_TRUE(player->isLifting()) << "the release on the rest rectangle clicked";

    float biggest = 0.0f;
    // Covers the whole release, plus two frames, so that the loop sees both the overshoot and the
    // final size.
    for (int f = 0; f < framesOf(juice::RELEASE_SECONDS) + 2; ++f) {
        runner.step();
        biggest = std::max(biggest, lift.localScale().x);
    }
    EXPECT_GT(biggest, rest.x) << "it springs back past its size";
    EXPECT_EQ(lift.localScale(), rest) << "and settles exactly on it";
    EXPECT_EQ(lift.findChild("PressArea")->activeSelf(), false) << "at rest the button alone takes the pointer";
}

// Both purchases are made in one game, one after the other, so the second also shows that confetti
// taken back from the first can be thrown again.
TEST_F(Juice, BuyingAnItemOrAnUpgradeLevelThrowsConfettiAndPopsItsCard) {
    // Enough money for both purchases; the two frames that follow let the scene take it in before
    // the first tap.
    GameManager::Instant()->currentMoney(1.0e6f);
    testsupport::play(runner, "frames 2");
    struct Case {
        const char* taps;
        const char* card;
    };
    const Case cases[] = {{"tap BuyButton", "CurrentItem"},
                          {"tap UpgradeButton\nframes 30\ntap LiftSpeedRowBuy", "LiftSpeedRowValue"}};
    int celebrations = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        // Looked up before the taps so that its rest scale is known. The upgrade row's card
        // belongs to a panel that the taps have yet to open, hence the lookup that also finds
        // hidden objects.
        engine::Object& card = anyNamed(c.card);
        const glm::vec3 rest = card.localScale();
        testsupport::play(runner, c.taps);
        ASSERT_TRUE(stepUntil([&] { return feedback->celebrations() == celebrations + 1; }));
        ++celebrations;
        EXPECT_EQ(activeCount(pooled("Confetti")), juice::CONFETTI);
        float biggest = 0.0f;
        // The confetti's life also serves as the time for the card to settle, so the pop has to
        // end within it for the scale check below to hold.
        for (int f = 0; f < framesOf(juice::CONFETTI_SECONDS) + 1; ++f) {
            runner.step();
            biggest = std::max(biggest, card.localScale().x);
        }
        EXPECT_GT(biggest, rest.x * (1.0f + juice::CARD_POP * 0.5f)) << "the card popped";
        EXPECT_EQ(card.localScale(), rest);
        EXPECT_EQ(activeCount(pooled("Confetti")), 0) << "every strip is back in the pool";
    }
}

// Samples the camera in two places: inside the draw callback, where the shake may show, and after
// each step, where the rotation must be untouched.
TEST_F(Juice, TheShakeTurnsOnlyTheDrawnView) {
    engine::Engine& e = runner.engine();
    engine::Camera* camera = engine::Camera::main(e);
    ASSERT_NE(camera, nullptr);
    std::vector<float> drawnTurn; // degrees between the drawn and the logical view, per drawn frame
    // A placeholder until the real view is read below; what the callback measures against it is
    // thrown away by the clear.
    glm::quat logical{1.0f, 0.0f, 0.0f, 0.0f};
    // The callback refers to locals of this test, so it is taken off again before they go out of
    // scope.
    e.setDrawCallback([&] {
        // A quaternion and its negative are the same rotation, hence the absolute value. Rounding
        // can lift the dot product just above 1, where acos gives no number, hence the cap.
        const float dot = std::min(1.0f, std::abs(glm::dot(camera->object().rotation(), logical)));
        drawnTurn.push_back(glm::degrees(2.0f * std::acos(dot)));
    });
    testsupport::play(runner, "tap LiftButton\nwait 1.2");
    // With no money held, any sale is worth more than it, so the shake is certain. The frame after
    // it lets the feedback see the zero.
    GameManager::Instant()->currentMoney(0.0f);
    testsupport::play(runner, "frames 1");
    logical = camera->object().rotation();
    drawnTurn.clear();
    testsupport::play(runner, "tap SellButton");
    for (int f = 0; f < framesOf(juice::SHAKE_SECONDS) + 5; ++f) {
        runner.step();
        EXPECT_EQ(camera->object().rotation(), logical) << "frame " << f << ": the game reads the rig's camera";
    }
    e.setDrawCallback(nullptr);
    ASSERT_EQ(feedback->shakes(), 1);
    ASSERT_FALSE(drawnTurn.empty());
    // The lower limit shows that the view did turn, the upper one that it stayed near the tuned
    // angle.
    EXPECT_GT(*std::max_element(drawnTurn.begin(), drawnTurn.end()), juice::SHAKE_DEGREES * 0.2f);
    EXPECT_LE(*std::max_element(drawnTurn.begin(), drawnTurn.end()), juice::SHAKE_DEGREES * 1.5f);
    // A float dot product one step below 1 already reads as about 0.04 degrees, so the last drawn
    // view has to match the logical one almost to the bit.
    EXPECT_LT(drawnTurn.back(), 1e-3f) << "still again once the shake is over";
}

// What a run shows the game, without what only the effects add.
json withoutEffects(json state) {
    // This text exists only while the effects run, so leaving it in would make the two runs differ
    // for a harmless reason. The state is a copy; the caller's is not changed.
    for (const char* name : {"GainPop"}) state["texts"].erase(name);
    return state;
}


// Plays the same script and then the bot twice, with the effects switch as the only option that
// differs, and compares the snapshots one by one.
TEST(JuiceLeavesTheGameAlone, AScriptAndTheBotPlayTheSameWithAndWithoutEffects) {
    const std::string script =
        "type NameInput Sam\ntap StartButton\nwait 1\nclose-popups\n"
        "tap LiftButton\nwait 1.2\ntap LiftButton\nwait 1.2\ntap SellButton\nframes 10\n"
        "tap UpgradeButton\nframes 20\ntap UpgradeCloseButton\ntap BagButton\nframes 5\ntap BagCell2\n"
        "tap BagCloseButton\ntap OfferX2Button\nframes 30\nclose-popups\nwait 3\n";
    // Indexed by the effects flag: 0 is the run without them, 1 the run with them.
    std::vector<json> states[2];
    for (bool effects : {false, true}) {
        headless::ProgramOptions o = testsupport::gameOptions(11);
        o.effects = effects;
        headless::Runner runner(o);
        ASSERT_TRUE(runner.start().ok());
        std::istringstream lines(script);
        // Fed one line at a time so that there is a snapshot after each command, which places a
        // difference near the action that caused it.
        for (std::string line; std::getline(lines, line);) {
            testsupport::play(runner, line);
            states[effects].push_back(withoutEffects(runner.state(false)));
        }
        std::ostringstream out;
        // Carries on in the game the script left behind, adding a snapshot each time the bot calls
        // back.
        ASSERT_EQ(headless::runBot(runner, 8.0, out,
                                   [&](int) {
                                       states[effects].push_back(withoutEffects(runner.state(false)));
                                       return true;
                                   }),
                  0);
        // Equal states would mean nothing if the effects had never run, so one run must show
        // plenty of them and the other must not even have the component.
        if (effects) {
            auto* feedback = runner.engine().findObjectOfType<ActionFeedback>();
            ASSERT_NE(feedback, nullptr);
            EXPECT_GT(feedback->liftsShown(), 10) << "the effects ran";
            EXPECT_GT(feedback->coinsArrived(), 10);
            EXPECT_GT(feedback->celebrations(), 0);
        } else {
            EXPECT_EQ(runner.engine().findObjectOfType<ActionFeedback>(), nullptr);
        }
    }
    // Checked first because the loop uses one index for both runs.
    ASSERT_EQ(states[0].size(), states[1].size());
    for (std::size_t i = 0; i < states[0].size(); ++i)
        ASSERT_EQ(states[0][i], states[1][i]) << "state " << i << " differs:\n"
                                              << json::diff(states[0][i], states[1][i]).dump(1);
}

} // namespace
