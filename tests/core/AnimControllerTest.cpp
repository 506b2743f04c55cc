// The animation driver: one callback per played state, on the first frame
// the layer is elsewhere, and the base layer's clip name.
#include "core/AnimController.h"
#include "platform/Animator.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Layer 0 loops "Idle"; layer 1 has "Rest" (empty, default), "A" (1 s) and
// "B" (0.5 s), both ending in "Rest".
engine::AnimatorControllerRef twoLayers() {
    // The fields run state name, clip name, length in seconds, the state entered at the end, and
    // whether it loops. So {"A", "ClipA", 1.0f, "Rest", false} plays ClipA for 1 s and then enters
    // "Rest".
    auto c = std::make_shared<engine::AnimatorController>();
    engine::AnimatorLayer base;
    base.states.push_back({"Idle", "IdleClip", 2.0f, "", true});
    engine::AnimatorLayer top;
    top.states.push_back({"Rest", "", 0.0f, "", false});
    top.states.push_back({"A", "ClipA", 1.0f, "Rest", false});
    top.states.push_back({"B", "ClipB", 0.5f, "Rest", false});
    c->layers = {base, top};
    c->clips = {engine::AnimationClip("IdleClip"), engine::AnimationClip("ClipA"), engine::AnimationClip("ClipB")};
    return c;
}

class AnimControllerTest : public ::testing::Test {
protected:
    AnimControllerTest() {
        engine::Object& body = engine.createObject("Body");
        // The animator goes on the body before the driver, so it is already there when the driver
        // is added.
        animator = &body.addComponentWith<engine::Animator>([](engine::Animator& a) { a.setController(twoLayers()); });
        driver = &body.addComponent<AnimController>();
    }

    // Runs frames until `seconds` have passed, noting the frame time of each callback.
    void run(double seconds) { engine::runFixedSeconds(engine, seconds); }
    std::function<void()> note(std::vector<double>& into) {
        // The lambda keeps a reference to the vector, so the vector has to outlive the wait. The
        // clock is read when the callback runs, not when note() is called.
        return [this, &into] { into.push_back(engine.time().time()); };
    }

    // The two pointers below lead to components on an object this engine created, so they are
    // usable only while it exists.
    engine::Engine engine;
    engine::Animator* animator = nullptr;
    AnimController* driver = nullptr;
};

TEST_F(AnimControllerTest, CallsBackOnceOnTheFirstFrameTheLayerHasLeftTheState) {
    std::vector<double> done;
    std::vector<std::string> stateAtCallback;
    driver->PlayAnim("A", 1, [&] {
        done.push_back(engine.time().time());
        stateAtCallback.push_back(animator->currentStateName(1));
    });
    // No frame has run since PlayAnim, so the switch has to happen inside the call itself.
    EXPECT_EQ(animator->currentStateName(1), "A") << "a direct switch";
    // The state is read again after the tick because that tick may be the one that leaves "A". On
    // that frame the callback is allowed; on every earlier one the list must still be empty.
    while (animator->currentStateName(1) == "A") {
        engine.tick(engine::FIXED_STEP);
        if (animator->currentStateName(1) == "A") {
            EXPECT_TRUE(done.empty());
        }
    }
    const double left = engine.time().time();
    ASSERT_EQ(done.size(), 1u) << "on the frame the layer left the state";
    EXPECT_EQ(done[0], left);
    // The state can only be seen to end on a frame boundary, so the time may be off by about a
    // frame. One and a half steps of 1/60 s allow 0.025 s.
    EXPECT_NEAR(left, 1.0, 1.5 * engine::FIXED_STEP);
    EXPECT_EQ(stateAtCallback[0], "Rest");
    run(2.0);
    EXPECT_EQ(done.size(), 1u) << "exactly once";
}

TEST_F(AnimControllerTest, AStateReplacedOnItsLayerCallsBackThenTheNewOneWhenItEnds) {
    std::vector<double> a, b;
    driver->PlayAnim("A", 1, note(a));
    run(0.3);
    driver->PlayAnim("B", 1, note(b));
    // Read before the next tick, so it is the time of the switch itself.
    const double switched = engine.time().time();
    engine.tick(engine::FIXED_STEP);
    // "A" had run for about 0.3 s of its 1 s, so this callback can only come from the replacement,
    // not from the state's own end.
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], switched + engine::FIXED_STEP) << "the first frame after the switch";
    EXPECT_TRUE(b.empty());
    // With the tick above this passes the 0.5 s of "B", and its callback is timed from the switch
    // rather than from the start of "A".
    run(0.6);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0] - switched, 0.5, 1.5 * engine::FIXED_STEP);
    EXPECT_EQ(a.size(), 1u);
}

TEST_F(AnimControllerTest, AStateAlreadyCurrentOnItsLayerIsIgnored) {
    std::vector<double> first, again;
    driver->PlayAnim("A", 1, note(first));
    run(0.5);
    const float time = animator->stateTime(1);
    driver->PlayAnim("A", 1, note(again));
    // No frame runs between the two reads, so exact equality holds unless the second call restarts
    // the state.
    EXPECT_EQ(animator->stateTime(1), time) << "not restarted";
    // About 1.5 s have now passed since the first call, more than the 1 s of "A", so the first
    // wait has ended and the second would have shown itself.
    run(1.0);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(again.empty()) << "no wait started, no callback";
}

TEST_F(AnimControllerTest, ANoneCallbackIsAllowed) {
    driver->PlayAnim("B", 1, nullptr);
    run(1.0);
    EXPECT_EQ(animator->currentStateName(1), "Rest");
}

TEST_F(AnimControllerTest, AWaitEndsWithoutCallingBackWhenTheObjectIsDeactivated) {
    std::vector<double> done;
    driver->PlayAnim("B", 1, note(done));
    run(0.2);
    // At 0.2 s "B" has 0.3 s left, so the wait is still open when the object goes inactive.
    driver->object().setActive(false);
    run(1.0);
    driver->object().setActive(true);
    // A further second after reactivation shows that the wait is dropped, not merely paused.
    run(1.0);
    EXPECT_TRUE(done.empty());
}

TEST_F(AnimControllerTest, CurrentStateIsTheClipOfTheBaseLayer) {
    EXPECT_EQ(driver->currentState(), "IdleClip") << "the clip's name, not the state's";
    driver->PlayAnim("A", 1, nullptr);
    EXPECT_EQ(driver->currentState(), "IdleClip") << "other layers do not count";
}

TEST_F(AnimControllerTest, SpeedScalesTheStatesTime) {
    std::vector<double> done;
    driver->setSpeed(2.0f);
    driver->PlayAnim("A", 1, note(done));
    // At double speed 0.6 s of frames advance the state by 1.2 s, past its 1 s length. At normal
    // speed it would still be playing.
    run(0.6);
    EXPECT_EQ(done.size(), 1u) << "a 1 s state at double speed";
}

} // namespace
