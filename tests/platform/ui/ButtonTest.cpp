// Buttons: listeners, dispatch while listeners change, copies, the target image.
#include "platform/Engine.h"
#include "platform/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Checks a button's click listeners and its target image. The fixture gives a test a fresh engine
// and one object with an image and a button, and the listeners append a tag to a shared list, so
// one comparison shows both which listeners ran and in what order. Some tests fire the listeners
// directly with onClick().invoke(); others go through click(), which looks at the button's state
// first and reports whether it clicked. The copy test at the end builds a template of its own
// instead of using the fixture.
class Buttons : public ::testing::Test {
protected:
    Engine engine;
    // The references below point into the engine, so it must be declared first. The image is added
    // before the button because the target test expects it to be picked up without a frame having
    // run.
    Object& object = engine.createObject("buy");
    Image& image = object.addComponent<Image>();
    Button& button = object.addComponent<Button>();
    std::vector<std::string> calls;
};

TEST_F(Buttons, ListenersRunInTheOrderTheyWereAdded) {
    button.onClick().addListener([&] { calls.push_back("a"); });
    const auto b = button.onClick().addListener([&] { calls.push_back("b"); });
    button.onClick().addListener([&] { calls.push_back("c"); });
    EXPECT_EQ(button.onClick().listenerCount(), 3u);
    button.onClick().invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

    button.onClick().removeListener(b);
    // Removing the same listener twice must do nothing more: "a" and "c" still run afterwards.
    button.onClick().removeListener(b);
    calls.clear();
    button.onClick().invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));

    button.onClick().removeAllListeners();
    EXPECT_EQ(button.onClick().listenerCount(), 0u);
    calls.clear();
    button.onClick().invoke();
    EXPECT_TRUE(calls.empty());
}

// A handler that rebinds its own button (the item widget's Init) must not
// disturb the click being dispatched.
TEST_F(Buttons, ListenersMayRebindTheButtonDuringTheClick) {
    button.onClick().addListener([&] {
        calls.push_back("rebind");
        // This removes the running listener itself, yet its captures are used again on the next
        // line, so the dispatch has to keep the callable alive until it returns.
        button.onClick().removeAllListeners();
        button.onClick().addListener([&] { calls.push_back("new"); });
    });
    button.onClick().addListener([&] { calls.push_back("second"); });

    button.onClick().invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"rebind", "second"}))
        << "listeners removed during a dispatch still run in it; added ones wait";
    EXPECT_EQ(button.onClick().listenerCount(), 1u);
    calls.clear();
    button.onClick().invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
}

TEST_F(Buttons, ListenerMayDestroyTheButtonsObject) {
    Handle<Object> handle(object);
    // destroy() only marks the object: the second listener still runs and click() still returns
    // true. The handle turns empty once the tick has removed the object.
    button.onClick().addListener([&] { object.destroy(); });
    button.onClick().addListener([&] { calls.push_back("after"); });
    EXPECT_TRUE(button.click());
    EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
    engine.tick(FIXED_STEP);
    EXPECT_FALSE(handle);
}

TEST_F(Buttons, ClickHonoursInteractableAndActive) {
    button.onClick().addListener([&] { calls.push_back("click"); });
    struct Case {
        const char* name;
        bool interactable;
        bool active;
        bool clicks;
    };
    const Case cases[] = {
        {"interactable and active", true, true, true},
        {"not interactable", false, true, false},
        {"inactive", true, false, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        // The cases share one button, so both flags are set in each round and nothing carries over
        // from the case before.
        button.interactable = c.interactable;
        object.setActive(c.active);
        EXPECT_EQ(button.click(), c.clicks) << c.name;
        EXPECT_EQ(calls.size(), c.clicks ? 1u : 0u) << c.name;
    }
}

TEST_F(Buttons, TakesTheImageOfItsObjectAsTargetWhenNoneIsSet) {
    EXPECT_EQ(button.targetGraphic.get(), &image);

    Object& other = engine.createObject("other");
    Image& elsewhere = engine.createObject("frame").addComponent<Image>();
    // The callback sets the target while the button is being added, and the default lookup must
    // not replace it afterwards.
    Button& preset = other.addComponentWith<Button>([&](Button& b) { b.targetGraphic = elsewhere; });
    EXPECT_EQ(preset.targetGraphic.get(), &elsewhere);

    image.sprite = makeSprite("buy_available");
    EXPECT_EQ(button.targetGraphic->sprite->name, "buy_available");
}

TEST(ButtonCopies, TemplateInstancesPointAtTheirOwnImageAndHaveNoListeners) {
    Engine engine;
    Template cell("cell");
    Image& frame = cell.root().createChild("frame").addComponent<Image>();
    Button& original = cell.root().addComponent<Button>();
    // The target lies inside the template, so a copy has to point at its own child; keeping the
    // old pointer would tie the copy to the template's image.
    original.targetGraphic = frame;
    original.interactable = false;
    int clicks = 0;
    original.onClick().addListener([&] { ++clicks; });

    Object& copy = engine.instantiate(cell);
    Button* b = copy.getComponent<Button>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->targetGraphic.get(), copy.child(0).getComponent<Image>());
    EXPECT_FALSE(b->interactable);
    EXPECT_EQ(b->onClick().listenerCount(), 0u);
}

} // namespace
