// The event system: pointer presses and releases turned into clicks and focus.
#include "platform/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIRaycast.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace engine;

namespace {

// Feeds pointer input to an engine, runs frames and checks the resulting clicks and focus. The
// fixture lays out an event system and two buttons, "lift" with a label on top and "sell", whose
// listeners count into two members. A test queues presses, moves and releases on engine.input()
// and then calls tick(), so counters and focus are read after the tick. The points used here must
// agree with the sizes given in the fixture's builders.
constexpr glm::vec2 ON_BUTTON{200.0f, 200.0f};
constexpr glm::vec2 ON_OTHER{600.0f, 200.0f};
// With centred pivots the button spans x 150 to 250 and its label 205 to 225, so x = 215 hits the
// label while ON_BUTTON, at x = 200, passes beside it.
constexpr glm::vec2 ON_LABEL{215.0f, 200.0f}; // inside the button, on its label
constexpr glm::vec2 NOWHERE{900.0f, 1500.0f};

class EventSystemTest : public ::testing::Test {
protected:
    EventSystemTest() {
        events = &engine.createObject("EventSystem").addComponent<EventSystem>();
        button = &makeButton("lift", ON_BUTTON, clicks);
        // The label is a child of the button and lies above it, so a press there reaches the
        // button only by way of the label's parent.
        Text& label = engine.createObject("label", &button->object()).addComponent<Text>();
        label.object().setPosition({ON_LABEL, 0.0f});
        label.size = {20.0f, 20.0f};
        other = &makeButton("sell", ON_OTHER, otherClicks);
        engine.tick(FIXED_STEP); // first frames of everything
    }

    Button& makeButton(const char* name, glm::vec2 at, int& counter) {
        Object& o = engine.createObject(name);
        o.setPosition({at, 0.0f});
        o.addComponent<Image>().size = {100.0f, 60.0f};
        Button& b = o.addComponent<Button>();
        // The listener keeps a reference, so the counter must stay alive as long as the button can
        // be clicked.
        b.onClick().addListener([&counter] { ++counter; });
        return b;
    }

    InputField& makeField(glm::vec2 at) {
        Object& o = engine.createObject("name");
        o.setPosition({at, 0.0f});
        o.addComponent<Image>().size = {300.0f, 80.0f};
        Text& shown = engine.createObject("text", &o).addComponent<Text>();
        // Lets the pointer pass through the text, so a press lands on the field's own image.
        shown.raycastTarget = false;
        // The text component is set in the callback, so the field already knows it when it starts
        // up.
        return o.addComponentWith<InputField>([&](InputField& f) { f.textComponent = shown; });
    }

    Engine engine;
    EventSystem* events = nullptr;
    Button* button = nullptr;
    Button* other = nullptr;
    int clicks = 0;
    int otherClicks = 0;
};

using Feed = std::function<void(Input&)>;

Feed pressAt(glm::vec2 p) {
    // The point is captured by value because the returned function runs long after this call has
    // ended.
    return [p](Input& in) { in.press(p); };
}
Feed releaseAt(glm::vec2 p) {
    return [p](Input& in) { in.release(p); };
}
Feed moveTo(glm::vec2 p) {
    return [p](Input& in) { in.moveTo(p); };
}
// Feeds two events before the same frame, in the order given; a release followed by a press means
// something else than a press followed by a release.
Feed both(Feed a, Feed b) {
    return [a, b](Input& in) {
        a(in);
        b(in);
    };
}

struct PointerCase {
    const char* name;
    std::vector<Feed> frames; // the pointer events fed before each frame
    int clicks;               // of the "lift" button after all frames
    int otherClicks;          // of the "sell" button
};

// The frame samples one pointer position, the last one fed before it.
TEST_F(EventSystemTest, PressAndReleaseOverTheSameButtonClickOnce) {
    // What counts is the button under the pointer at the press and at the release. Dragging off to
    // NOWHERE and back still gives one click, while releasing at NOWHERE gives none.
    const PointerCase cases[] = {
        {"press, release in the next frame", {pressAt(ON_BUTTON), releaseAt(ON_BUTTON)}, 1, 0},
        {"press and release in one frame", {both(pressAt(ON_BUTTON), releaseAt(ON_BUTTON))}, 1, 0},
        {"release frames later", {pressAt(ON_BUTTON), {}, {}, {}, releaseAt(ON_BUTTON)}, 1, 0},
        {"press on the label, release on the button", {pressAt(ON_LABEL), releaseAt(ON_BUTTON)}, 1, 0},
        {"release elsewhere", {pressAt(ON_BUTTON), releaseAt(NOWHERE)}, 0, 0},
        {"release on another button", {pressAt(ON_BUTTON), releaseAt(ON_OTHER)}, 0, 0},
        {"press elsewhere, release on the button", {pressAt(NOWHERE), releaseAt(ON_BUTTON)}, 0, 0},
        {"drag off and back before releasing",
         {pressAt(ON_BUTTON), moveTo(NOWHERE), both(moveTo(ON_BUTTON), releaseAt(ON_BUTTON))}, 1, 0},
        {"held without release", {pressAt(ON_BUTTON), {}}, 0, 0},
        // The release ends the first press and the new press is kept for
        // the release after it.
        {"release and a new press in one frame",
         {pressAt(ON_BUTTON), both(releaseAt(ON_BUTTON), pressAt(ON_BUTTON)), releaseAt(ON_BUTTON)}, 2, 0},
        {"two buttons one after the other",
         {pressAt(ON_OTHER), releaseAt(ON_OTHER), pressAt(ON_BUTTON), releaseAt(ON_BUTTON)}, 1, 1},
    };
    for (const PointerCase& c : cases) {
        // The cases share the two buttons and their counters, so both start again from zero.
        clicks = otherClicks = 0;
        for (const Feed& feed : c.frames) {
            // An entry written as {} is an empty function: it stands for a frame without new
            // events, and calling it would throw.
            if (feed) feed(engine.input());
            engine.tick(FIXED_STEP);
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(otherClicks, c.otherClicks) << c.name;
        // Later frames never repeat a click.
        engine.input().release(NOWHERE);
        // The release just fed ends a press that a case left open, as "held without release" does.
        // It lies away from both buttons, so it cannot click, and the next case starts with
        // nothing pressed.
        runFixedFrames(engine, 3);
        EXPECT_EQ(clicks, c.clicks) << c.name << " (later frames)";
        EXPECT_EQ(otherClicks, c.otherClicks) << c.name << " (later frames)";
    }
}

TEST_F(EventSystemTest, TapAfterTapClicksOncePerTap) {
    for (int i = 0; i < 3; ++i) {
        engine.input().press(ON_BUTTON);
        engine.tick(FIXED_STEP);
        engine.input().release(ON_BUTTON);
        engine.tick(FIXED_STEP);
    }
    EXPECT_EQ(clicks, 3);
}

TEST_F(EventSystemTest, NoClickWhenTheButtonCannotBeClickedAtRelease) {
    struct Case {
        const char* name;
        std::function<void()> betweenPressAndRelease;
    };
    // The button is clickable when pressed in these cases and stops being so before the release,
    // so a check made only at the press would let the click through.
    const Case cases[] = {
        {"made non-interactable", [&] { button->interactable = false; }},
        {"covered by a pop-up", [&] {
             // The pop-up is a later root object, so it lies above the button, and its 500 by 500
             // area covers it. It needs no button of its own to block the click.
             Object& popup = engine.createObject("popup");
             popup.setPosition({ON_BUTTON, 0.0f});
             popup.addComponent<UIElement>().size = {500.0f, 500.0f};
         }},
        {"hidden", [&] { button->object().setActive(false); }},
    };
    for (const Case& c : cases) {
        clicks = 0;
        engine.input().press(ON_BUTTON);
        engine.tick(FIXED_STEP);
        c.betweenPressAndRelease();
        engine.input().release(ON_BUTTON);
        engine.tick(FIXED_STEP);
        EXPECT_EQ(clicks, 0) << c.name;
        // Undo for the next case.
        button->interactable = true;
        button->object().setActive(true);
        // Only the pop-up case creates this object, so in the other cases find() returns null. The
        // tick below removes it before the next press.
        if (Object* popup = engine.find("popup")) popup->destroy();
        engine.tick(FIXED_STEP);
    }
}

TEST_F(EventSystemTest, ButtonDestroyedBetweenPressAndReleaseIsForgotten) {
    engine.input().press(ON_BUTTON);
    engine.tick(FIXED_STEP);
    EXPECT_EQ(events->pressedButton(), button);
    // After the next tick the pointer kept in the fixture is dangling, so the test no longer
    // follows it and asks only the event system.
    button->object().destroy();
    engine.tick(FIXED_STEP);
    EXPECT_EQ(events->pressedButton(), nullptr);
    engine.input().release(ON_BUTTON);
    engine.tick(FIXED_STEP);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, ClickHandlerMayCloseItsScreen) {
    Object& screen = engine.createObject("screen");
    Button& start = makeButton("start", {500.0f, 1000.0f}, clicks);
    start.object().setParent(&screen);
    // The counting listener from makeButton runs first, then this one hides the screen and the
    // next destroys it. The dispatch has to get through all three although the button is already
    // inactive after the second.
    start.onClick().addListener([&] { screen.setActive(false); });
    start.onClick().addListener([&] { screen.destroy(); });
    engine.tick(FIXED_STEP);

    // Press and release go into the same frame, so the click, the hiding and the removal all
    // happen within one tick.
    engine.input().press({500.0f, 1000.0f});
    engine.input().release({500.0f, 1000.0f});
    engine.tick(FIXED_STEP);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(engine.find("screen"), nullptr);
}

TEST_F(EventSystemTest, PressFocusesTheInputFieldAndPressElsewhereTakesTheFocus) {
    // The field is 300 wide and centred on x = 540, so it reaches from 390 to 690 and contains the
    // press at x = 600.
    InputField& field = makeField({540.0f, 1000.0f});
    engine.tick(FIXED_STEP);
    EXPECT_FALSE(field.isFocused());

    engine.input().press({600.0f, 1000.0f}); // on the field, right of its centre
    engine.tick(FIXED_STEP);
    EXPECT_TRUE(field.isFocused());
    EXPECT_EQ(events->focusedField(), &field);
    engine.input().release({600.0f, 1000.0f});
    engine.tick(FIXED_STEP);
    EXPECT_TRUE(field.isFocused()) << "the release keeps the focus";

    field.type("Ann");
    // The label shows the typed text at once, without a tick in between.
    EXPECT_EQ(field.textComponent->text, "Ann");

    engine.input().press(ON_BUTTON);
    engine.input().release(ON_BUTTON);
    engine.tick(FIXED_STEP);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(events->focusedField(), nullptr);
    EXPECT_EQ(clicks, 1) << "the press that takes the focus still clicks";
}

TEST_F(EventSystemTest, PointerOverUIFollowsThePointer) {
    // No press is fed: moving alone must update the answer, once a frame has run.
    engine.input().moveTo(ON_LABEL);
    engine.tick(FIXED_STEP);
    EXPECT_TRUE(events->isPointerOverUI());
    engine.input().moveTo(NOWHERE);
    engine.tick(FIXED_STEP);
    EXPECT_FALSE(events->isPointerOverUI());
}

} // namespace
