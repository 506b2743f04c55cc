// Panel opening animations: when TweenAutoStart plays them, and what the
// open/close animation does to the panel.
#include "platform/Engine.h"
#include "platform/UIOpenCloseAnimation.h"
#include "screens/TweenAutoStart.h"

#include <gtest/gtest.h>

namespace {

// Steps a bare engine by fixed frames and counts how often a panel's opening has played, then
// reads the panel's scale and active state to see what opening and closing do. Panels from
// makePanel are created hidden, configured and only then shown, so the settings are in place when
// the animation starts. The scene-load test instead builds its panel active.
class TweenAutoStartTest : public ::testing::Test {
protected:
    engine::Engine engine;

    // A panel with its animation and TweenAutoStart, in the component order
    // given (the creation step of one may run before the other's).
    engine::UIOpenCloseAnimation& makePanel(bool startOnEnable, bool autoStartFirst = false) {
        engine::Object& panel = engine.createObject("panel");
        // Hidden before the components are added, so that nothing plays until the test shows the
        // panel.
        panel.setActive(false);
        if (autoStartFirst) panel.addComponentWith<TweenAutoStart>([&](TweenAutoStart& t) { t.startOnEnanble = startOnEnable; });
        auto& animation = panel.addComponent<engine::UIOpenCloseAnimation>();
        if (!autoStartFirst) panel.addComponentWith<TweenAutoStart>([&](TweenAutoStart& t) { t.startOnEnanble = startOnEnable; });
        return animation;
    }

    void showHideShow(engine::Object& panel) {
        panel.setActive(true);
        // Two frames in each state leave room for an opening that waits for the first active
        // frame, so a double start would show up in the count.
        engine::runFixedFrames(engine, 2);
        panel.setActive(false);
        engine::runFixedFrames(engine, 2);
        panel.setActive(true);
        engine::runFixedFrames(engine, 2);
    }
};

TEST_F(TweenAutoStartTest, WithoutStartOnEnableThePanelOpensOnlyOnItsFirstActiveFrame) {
    auto& animation = makePanel(false);
    animation.object().setActive(true);
    EXPECT_EQ(animation.opensPlayed(), 0) << "not at activation: on the first frame";
    engine::runFixedFrames(engine, 1);
    EXPECT_EQ(animation.opensPlayed(), 1);
    animation.object().setActive(false);
    engine::runFixedFrames(engine, 1);
    animation.object().setActive(true);
    engine::runFixedFrames(engine, 2);
    // The first frame of a component comes once in its life, so hiding and showing the panel again
    // adds no opening.
    EXPECT_EQ(animation.opensPlayed(), 1);
}

TEST_F(TweenAutoStartTest, WithStartOnEnableThePanelOpensEveryTimeItIsShown) {
    for (bool autoStartFirst : {false, true}) {
        SCOPED_TRACE(autoStartFirst ? "TweenAutoStart before the animation" : "animation first");
        // The panel of the first pass stays in the engine, which does no harm because openings are
        // counted per animation.
        auto& animation = makePanel(true, autoStartFirst);
        showHideShow(animation.object());
        EXPECT_EQ(animation.opensPlayed(), 2);
    }
}

TEST_F(TweenAutoStartTest, APanelActiveAsTheSceneLoadsOpensWithStartOnEnable) {
    engine::UIOpenCloseAnimation* animation = nullptr;
    engine.loadScene([&](engine::Engine& e) {
        engine::Object& panel = e.createObject("panel");
        animation = &panel.addComponent<engine::UIOpenCloseAnimation>();
        panel.addComponentWith<TweenAutoStart>([](TweenAutoStart& t) { t.startOnEnanble = true; });
    });
    // No frame has run since the load returned: the opening belongs to the load itself.
    EXPECT_EQ(animation->opensPlayed(), 1);
}

TEST_F(TweenAutoStartTest, OpeningGrowsThePanelBackToItsLayoutScale) {
    auto& animation = makePanel(false, true);
    engine::Object& panel = animation.object();
    panel.setLocalScale(glm::vec3(2.0f));
    animation.duration = 0.25f;
    // The closed scale is a factor of the layout scale: 2.0 times 0.5 starts the panel at 1.0, and
    // it ends at 2.0 after 0.25 seconds.
    animation.closedScale = 0.5f;
    panel.setActive(true);
    engine::runFixedFrames(engine, 1);
    EXPECT_FLOAT_EQ(panel.localScale().x, 1.0f) << "starts from half of the layout scale";
    engine::runFixedSeconds(engine, 0.25);
    EXPECT_EQ(panel.localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(animation.isPlaying());
}

TEST_F(TweenAutoStartTest, ClosingShrinksThenHidesThePanelAndAnOpenDuringItWins) {
    auto& animation = makePanel(true);
    engine::Object& panel = animation.object();
    panel.setActive(true);
    engine::runFixedSeconds(engine, 0.5);

    animation.playClose();
    engine::runFixedSeconds(engine, 0.3);
    EXPECT_FALSE(panel.activeSelf());
    // A closed panel keeps its shrunken scale while hidden.
    EXPECT_FLOAT_EQ(panel.localScale().x, 0.5f);

    panel.setActive(true); // opens again from the closed scale
    engine::runFixedFrames(engine, 2);
    animation.playClose();
    engine::runFixedFrames(engine, 2);
    animation.playOpen(); // stops the close: the panel stays
    engine::runFixedSeconds(engine, 0.5);
    EXPECT_TRUE(panel.activeSelf());
    // The layout scale must not be read again from the shrunken panel, or reopening would settle
    // at 0.5 instead of 1.0.
    EXPECT_EQ(panel.localScale(), glm::vec3(1.0f));
}

} // namespace
