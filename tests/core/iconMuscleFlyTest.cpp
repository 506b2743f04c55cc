// The floating gain icon: its text, its fade and rise over `_lifeTime`, and
// its return to the pool.
#include "CoreScene.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

// Runs pooled icons in a bare engine that holds one pool object and one UI object. Each test gets
// its icon from show(), advances fixed frames where time matters, and reads the text, colours,
// position and active flag. The template is built with 300 and 1, which show up as a rise of 300
// units over one second, or 60 fixed frames.
class iconMuscleFlyTest : public ::testing::Test {
protected:
    iconMuscleFlyTest() {
        pool = &engine.createObject("ObjectPooling").addComponent<ObjectPooling>();
        ui = &engine.createObject("UI");
    }

    // An icon handed out and shown as the game manager does it.
    iconMuscleFly& show(glm::vec2 at, float value = 1.0f) {
        iconMuscleFly* icon = pool->GetObjectType<iconMuscleFly>(tmpl, at);
        // Init comes before activation, so the text and colours are already set when the icon is
        // first shown. The inactive-template test depends on this order.
        icon->Init(value);
        icon->object().setActive(true);
        icon->object().setParent(ui, true);
        return *icon;
    }

    engine::Engine engine;
    ObjectPooling* pool = nullptr;
    engine::Object* ui = nullptr;
    engine::TemplateRef tmpl = coretest::makeIconTemplate(300.0f, 1.0f);
};

TEST_F(iconMuscleFlyTest, InitShowsThePlusSignAndTheShortenedGain) {
    struct Case {
        float muscle;
        const char* text;
    };
    for (Case c : {Case{1500.0f, "+1.5K"}, Case{2.5f, "+2.5"}, Case{999.0f, "+999"}}) {
        iconMuscleFly& icon = show(glm::vec2(0.0f), c.muscle);
        EXPECT_EQ(icon.muscleText()->text, c.text);
    }
}

TEST_F(iconMuscleFlyTest, ItFadesAndRisesOverItsLifeTimeThenGoesBackToThePool) {
    iconMuscleFly& icon = show(glm::vec2(100.0f, 200.0f));
    // 30 of 60 frames is half the life: alpha falls from 1 to 0.5 and y goes from 200 to 350.
    engine::runFixedFrames(engine, 30);
    EXPECT_NEAR(icon.muscleIcon()->color.a, 0.5f, 1e-4f);
    EXPECT_EQ(icon.muscleText()->color, icon.muscleIcon()->color) << "text and picture fade together";
    EXPECT_NEAR(icon.object().position().y, 200.0f + 300.0f * 0.5f, 0.01f);
    EXPECT_EQ(icon.object().position().x, 100.0f) << "along its own up axis";

    engine::runFixedFrames(engine, 29);
    EXPECT_TRUE(icon.object().activeSelf()) << "59 frames: not yet a second";
    engine.tick(engine::FIXED_STEP);
    EXPECT_FALSE(icon.object().activeSelf()) << "deactivated on the frame its time reaches 1 s";
    EXPECT_NEAR(icon.object().position().y, 500.0f, 0.05f);
}

TEST_F(iconMuscleFlyTest, AReusedIconStartsOpaqueWhiteAndFadesAgain) {
    iconMuscleFly& icon = show(glm::vec2(0.0f));
    // The red tint makes the white expected below prove that Init resets the colour on reuse.
    icon.muscleText()->color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    engine::runFixedSeconds(engine, 1.0);
    ASSERT_FALSE(icon.object().activeSelf());

    iconMuscleFly& again = show(glm::vec2(5.0f, 5.0f), 3.0f);
    EXPECT_EQ(&again, &icon);
    EXPECT_EQ(again.muscleText()->color, glm::vec4(1.0f));
    EXPECT_EQ(again.muscleIcon()->color, glm::vec4(1.0f));
    EXPECT_EQ(again.muscleText()->text, "+3");
    // Two halves check that the elapsed time restarts too: time carried over from the first life
    // would switch the icon off within this half second.
    engine::runFixedSeconds(engine, 0.5);
    EXPECT_TRUE(again.object().activeSelf());
    engine::runFixedSeconds(engine, 0.5);
    EXPECT_FALSE(again.object().activeSelf());
}

TEST_F(iconMuscleFlyTest, AnIconOfAnInactiveTemplateKeepsTheValueSetBeforeItIsShown) {
    tmpl->root().setActive(false);
    iconMuscleFly& icon = show(glm::vec2(0.0f), 42.0f);
    ASSERT_NE(icon.muscleText(), nullptr);
    EXPECT_EQ(icon.muscleText()->text, "+42");
    EXPECT_EQ(icon.muscleIcon()->color, glm::vec4(1.0f));
}

} // namespace
