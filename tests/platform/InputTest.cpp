/*
 * Checks how pointer events turn into the button, position and drag state of a frame. Events fed
 * through press, moveTo and release stay pending until sample(), which folds everything since the
 * previous sample into the values the getters report. The tests therefore feed events, sample, and
 * then read.
 */
#include "platform/Input.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::Input;

// Taken from the class so that the drag expectations can be written in pixels and follow a change
// of scale.
constexpr float PER_PIXEL = Input::DRAG_AXIS_PER_PIXEL;

// One row of the button table: the state before the frame, the events within it, and the three
// flags expected after the sample that closes it.
struct ButtonCase {
    const char* name;
    bool heldBefore;                       // button held at the start of the frame
    std::function<void(Input&)> events;    // fed between the two samples
    bool down, up, held;
};

TEST(InputTest, ButtonStateFollowsTheEventsSinceTheLastSample) {
    const glm::vec2 p{10.0f, 20.0f};
    // Down and up say that such an event happened in the frame, while held is the state after the
    // last one. So press then release gives down and up without held, and release then press gives
    // all three.
    const ButtonCase cases[] = {
        {"press", false, [&](Input& in) { in.press(p); }, true, false, true},
        {"release", true, [&](Input& in) { in.release(p); }, false, true, false},
        {"press and release", false, [&](Input& in) { in.press(p); in.release(p); }, true, true, false},
        {"held, no event", true, [](Input&) {}, false, false, true},
        {"free, no event", false, [](Input&) {}, false, false, false},
        {"release and press again", true, [&](Input& in) { in.release(p); in.press(p); }, true, true, true},
        {"move while held", true, [&](Input& in) { in.moveTo(p); }, false, false, true},
    };
    for (const ButtonCase& c : cases) {
        Input input;
        if (c.heldBefore) {
            input.press({0.0f, 0.0f});
        }
        // Absorbs the setup press. Without this sample the press would fall into the frame under
        // test, and "held, no event" would report down.
        input.sample();
        c.events(input);
        input.sample();
        EXPECT_EQ(input.buttonDown(), c.down) << c.name;
        EXPECT_EQ(input.buttonUp(), c.up) << c.name;
        EXPECT_EQ(input.buttonHeld(), c.held) << c.name;
    }
}

TEST(InputTest, DownAndUpLastOneFrame) {
    Input input;
    input.press({1.0f, 1.0f});
    input.sample();
    EXPECT_TRUE(input.buttonDown());
    input.sample();
    EXPECT_FALSE(input.buttonDown());
    EXPECT_TRUE(input.buttonHeld());

    input.release({1.0f, 1.0f});
    input.sample();
    EXPECT_TRUE(input.buttonUp());
    input.sample();
    EXPECT_FALSE(input.buttonUp());
    EXPECT_FALSE(input.buttonHeld());
}

TEST(InputTest, StateIsLatchedUntilTheNextSample) {
    Input input;
    input.sample();
    input.press({5.0f, 6.0f});
    // Nothing changes for the components of the current frame.
    EXPECT_FALSE(input.buttonDown());
    EXPECT_FALSE(input.buttonHeld());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(0.0f, 0.0f));
    input.sample();
    EXPECT_TRUE(input.buttonDown());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(5.0f, 6.0f));
}

TEST(InputTest, PositionFollowsTheLatestEvent) {
    Input input;
    input.press({1.0f, 2.0f});
    input.moveTo({30.0f, 40.0f});
    input.sample();
    EXPECT_EQ(input.pointerPosition(), glm::vec2(30.0f, 40.0f));
    input.moveTo({50.0f, 60.0f});
    // The release carries its own position, which replaces the one from the move just before it.
    input.release({70.0f, 80.0f});
    input.sample();
    EXPECT_EQ(input.pointerPosition(), glm::vec2(70.0f, 80.0f));
    input.moveTo({90.0f, 100.0f});
    input.sample();
    EXPECT_EQ(input.pointerPosition(), glm::vec2(90.0f, 100.0f));
}

TEST(InputTest, DragAxisMeasuresHorizontalMovementWhileHeld) {
    Input input;
    input.press({100.0f, 500.0f});
    input.sample();
    EXPECT_EQ(input.dragAxis(), 0.0f);

    // Only x counts; several moves add up to the frame's movement.
    input.moveTo({110.0f, 900.0f});
    // The frame goes from x 100 to 110 to 130, so 10 + 20 = 30 pixels, whatever y does.
    input.moveTo({130.0f, 10.0f});
    input.sample();
    EXPECT_FLOAT_EQ(input.dragAxis(), 30.0f * PER_PIXEL);

    // Holding still.
    input.sample();
    EXPECT_EQ(input.dragAxis(), 0.0f);

    // From 130 back to 80: movement to the left is negative.
    input.moveTo({80.0f, 10.0f});
    input.sample();
    EXPECT_FLOAT_EQ(input.dragAxis(), -50.0f * PER_PIXEL);
}

TEST(InputTest, DragAxisIsZeroWithoutTheButton) {
    Input input;
    input.moveTo({100.0f, 0.0f});
    input.sample();
    input.moveTo({300.0f, 0.0f});
    input.sample();
    EXPECT_EQ(input.dragAxis(), 0.0f);

    // A press far from the last sampled position is not a drag; movement
    // after it is.
    input.press({50.0f, 0.0f});
    input.sample();
    EXPECT_EQ(input.dragAxis(), 0.0f);
    input.release({50.0f, 0.0f});
    input.sample();

    input.press({300.0f, 0.0f});
    // Measured from the press at 300, not from the last sampled 50, so the frame counts 10 pixels
    // and not 260.
    input.moveTo({310.0f, 0.0f});
    input.sample();
    EXPECT_FLOAT_EQ(input.dragAxis(), 10.0f * PER_PIXEL);

    input.moveTo({400.0f, 0.0f});
    // The button is up when the frame is sampled, so the 90 pixels moved before the release are
    // not reported.
    input.release({400.0f, 0.0f});
    input.sample();
    EXPECT_EQ(input.dragAxis(), 0.0f);
}

} // namespace
