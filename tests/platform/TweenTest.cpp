// Tween timing, easing, the exact end value and targets that go away.
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;

namespace {

// Tweens one float of the fixture and records each step, so tests can check the values as well as
// the order of the callbacks.
class Tweens : public ::testing::Test {
protected:
    Engine engine;
    float value = 0.0f;
    std::vector<float> steps;
    std::vector<std::string> events;

    // The tween reads and writes value through the two lambdas. onUpdate comes after the write, so
    // steps holds the values just written, and events shows how updates and completion follow each
    // other. It returns the tween for tests that change or kill it.
    Tween floatTween(float end, float duration) {
        return engine.tweens()
            .to([this] { return value; }, [this](float v) { value = v; }, end, duration)
            .onUpdate([this] {
                steps.push_back(value);
                events.push_back("update");
            })
            .onComplete([this] { events.push_back("complete"); });
    }
};

TEST_F(Tweens, FirstStepComesOnTheNextFrameAndReadsTheStartValueThen) {
    floatTween(10.0f, 0.2f);
    // The start is read at the first step, so the tween runs from 4 and not from the 0 it was made
    // with: half of the 0.2 s gives 8.5.
    value = 4.0f; // changed after the tween was made, before its first step
    EXPECT_TRUE(steps.empty());
    engine.tick(0.1);
    ASSERT_EQ(steps.size(), 1u);
    // Out-quadratic at half time: 4 + 6 * 0.75.
    EXPECT_FLOAT_EQ(steps[0], 4.0f + 6.0f * 0.75f);
}

TEST_F(Tweens, LastStepWritesTheEndValueExactlyThenCompletes) {
    value = 0.1f;
    floatTween(0.3f, 0.2f);
    // 0.2 s takes 12 frames; the other 8 would show extra steps or a second completion. The exact
    // comparisons hold because the end value itself is written, while start plus difference may be
    // off by a rounding error.
    runFixedFrames(engine, 20);
    ASSERT_EQ(steps.size(), 12u) << "0.2 s at 60 frames per second";
    EXPECT_EQ(steps.back(), 0.3f);
    EXPECT_EQ(value, 0.3f);
    EXPECT_EQ(events.back(), "complete");
    EXPECT_EQ(events[events.size() - 2], "update");
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete"), 1);
    EXPECT_EQ(engine.tweens().liveCount(), 0u);
}

TEST_F(Tweens, StepsFollowTheOutQuadraticCurve) {
    floatTween(1.0f, 1.0f);
    for (int i = 0; i < 4; ++i) engine.tick(0.25);
    ASSERT_EQ(steps.size(), 4u);
    // 1 - (1 - t)^2 at each quarter: t = 0.25 gives 1 - 0.5625 = 0.4375.
    const float expected[] = {0.4375f, 0.75f, 0.9375f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(steps[i], expected[i]) << "step " << i;
}

TEST_F(Tweens, OutBackPassesTheEndOnceAndSettlesOnIt) {
    EXPECT_EQ(applyEase(Ease::OutBack, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(applyEase(Ease::OutBack, 1.0f), 1.0f);
    float peak = 0.0f;
    // Samples the curve between its ends; the highest point has to lie 5 to 15 percent past the
    // end value.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, applyEase(Ease::OutBack, static_cast<float>(i) / 100.0f));
    EXPECT_GT(peak, 1.05f) << "a spring's overshoot";
    EXPECT_LT(peak, 1.15f);
    value = 0.0f;
    floatTween(2.0f, 0.5f).setEase(Ease::OutBack);
    runFixedFrames(engine, 40);
    EXPECT_GT(*std::max_element(steps.begin(), steps.end()), 2.0f);
    EXPECT_EQ(value, 2.0f) << "the last step writes the end exactly";
}

TEST_F(Tweens, TweenMadeInAnOnCompleteStartsOnTheFollowingFrame) {
    // With a duration of zero the tween completes on its first step. The one made in the callback
    // must wait for the next tick: if it were stepped in the same pass, value would already be 5
    // after the first.
    floatTween(1.0f, 0.0f).onComplete([this] {
        events.push_back("complete");
        engine.tweens().to([this] { return value; }, [this](float v) { value = v; }, 5.0f, 0.0f);
    });
    engine.tick(FIXED_STEP);
    EXPECT_EQ(value, 1.0f);
    engine.tick(FIXED_STEP);
    EXPECT_EQ(value, 5.0f);
}

TEST_F(Tweens, ScaleAndPositionTweensMoveTheirObject) {
    Object& o = engine.createObject("o");
    o.setPosition({1.0f, 2.0f, 3.0f});
    engine.tweens().scaleTo(o, glm::vec3(2.0f), 0.2f);
    engine.tweens().moveTo(o, {5.0f, 6.0f, 7.0f}, 0.5f);
    // Both tweens run on one object at the same time. The scale ends after 0.2 s and has to hold
    // its end value while the move goes on to 0.5 s.
    runFixedSeconds(engine, 0.5);
    EXPECT_EQ(o.localScale(), glm::vec3(2.0f));
    EXPECT_EQ(o.position(), glm::vec3(5.0f, 6.0f, 7.0f));
}

TEST_F(Tweens, TweenOfADestroyedTargetStopsWithoutTouchingItOrCallingBack) {
    Object& o = engine.createObject("o");
    bool called = false;
    engine.tweens().scaleTo(o, glm::vec3(3.0f), 0.5f).onUpdate([&] { called = true; }).onComplete([&] {
        called = true;
    });
    // The target goes before the first step, so neither callback may run, completion included, and
    // the tween must still leave the live list.
    o.destroy();
    runFixedSeconds(engine, 1.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine.tweens().liveCount(), 0u);
}

TEST_F(Tweens, FloatTweenLinkedToAComponentEndsWithIt) {
    struct Owner : Behaviour<Owner> {};
    Object& o = engine.createObject("owner");
    Owner& owner = o.addComponent<Owner>();
    // The lambdas use the fixture's value, not the owner, so the owner argument is what ties the
    // tween to the component. Without it the tween would go on to 9 during the 2 s below.
    engine.tweens().to(owner, [this] { return value; }, [this](float v) { value = v; }, 9.0f, 1.0f);
    runFixedFrames(engine, 3);
    const float reached = value;
    o.destroy();
    runFixedSeconds(engine, 2.0);
    EXPECT_EQ(value, reached);
}

TEST_F(Tweens, KilledTweenTakesNoFurtherStep) {
    Tween t = floatTween(1.0f, 1.0f);
    engine.tick(0.1);
    // One step was taken at 0.1 s of 1 s. Killing through the returned tween leaves value where it
    // was, with no jump to the end.
    t.kill();
    runFixedSeconds(engine, 2.0);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_FALSE(t.isActive());
}

} // namespace
