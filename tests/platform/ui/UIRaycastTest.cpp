// Screen rectangles of UI elements and the UI raycast.
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRaycast.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Checks the screen rectangles of UI elements and which of them a raycast finds at a point.
// element() places an element in the fixture's engine, and hitNames() turns the hits into names,
// so one comparison covers membership, order and repeats. The expected lists read from the top
// down, which is scene order reversed: a child comes before its parent and a later sibling before
// an earlier one. topmostUIElement must agree with the first hit, or return null when there is
// none.
class UIRaycast : public ::testing::Test {
protected:
    // An element of `size` whose pivot sits at `at`.
    template <class T = UIElement>
    T& element(const char* name, glm::vec2 at, glm::vec2 size, Object* parent = nullptr) {
        Object& o = engine.createObject(name, parent);
        o.setPosition({at, 0.0f});
        T& e = o.addComponent<T>();
        e.size = size;
        return e;
    }
    std::vector<std::string> hitNames(glm::vec2 p) {
        std::vector<std::string> names;
        // Hits are components, not objects, so an object with two elements under the point has its
        // name listed twice.
        for (UIElement* e : raycastUI(engine, p)) names.push_back(e->object().name());
        return names;
    }

    Engine engine;
};

TEST_F(UIRaycast, ScreenRectFollowsPositionPivotAndScale) {
    struct Case {
        const char* name;
        glm::vec2 pivot;
        glm::vec3 parentScale;
        glm::vec3 ownScale;
        Rect expected; // the element is 100 x 40 with its pivot at (500, 300)
    };
    // The size is scaled around the pivot. With own scale (2, 0.5) the 100 x 40 element becomes
    // 200 x 20, and a centred pivot at (500, 300) gives x 400 to 600 and y 290 to 310. The
    // mirrored case extends left from its pivot, from 500 to 400, yet the rectangle must still
    // have its smaller corner first.
    const Case cases[] = {
        {"centre pivot", {0.5f, 0.5f}, glm::vec3(1.0f), glm::vec3(1.0f), {{450.0f, 280.0f}, {550.0f, 320.0f}}},
        {"bottom-left pivot", {0.0f, 0.0f}, glm::vec3(1.0f), glm::vec3(1.0f), {{500.0f, 300.0f}, {600.0f, 340.0f}}},
        {"top-right pivot", {1.0f, 1.0f}, glm::vec3(1.0f), glm::vec3(1.0f), {{400.0f, 260.0f}, {500.0f, 300.0f}}},
        {"own scale", {0.5f, 0.5f}, glm::vec3(1.0f), {2.0f, 0.5f, 1.0f}, {{400.0f, 290.0f}, {600.0f, 310.0f}}},
        {"parent scale", {0.0f, 0.0f}, glm::vec3(0.5f), glm::vec3(1.0f), {{500.0f, 300.0f}, {550.0f, 320.0f}}},
        {"mirrored", {0.0f, 0.0f}, glm::vec3(1.0f), {-1.0f, 1.0f, 1.0f}, {{400.0f, 300.0f}, {500.0f, 340.0f}}},
    };
    for (const Case& c : cases) {
        // Each case gets an engine of its own, so no scale or object carries over; the fixture's
        // engine is not used here.
        Engine e;
        Object& parent = e.createObject("panel");
        parent.setLocalScale(c.parentScale);
        Object& o = e.createObject("box", &parent);
        o.setLocalScale(c.ownScale);
        // setPosition takes a world position, so the pivot lands on (500, 300) even under a parent
        // scaled by 0.5. The parent's scale has to be set before this, as changing it later would
        // move the pivot.
        o.setPosition({500.0f, 300.0f, 0.0f});
        UIElement& box = o.addComponent<UIElement>();
        box.size = {100.0f, 40.0f};
        box.pivot = c.pivot;
        EXPECT_EQ(box.screenRect(), c.expected) << c.name;
    }
}

TEST_F(UIRaycast, HitsAreTopmostFirstInReverseSceneOrder) {
    Image& panel = element<Image>("panel", {500.0f, 500.0f}, {400.0f, 400.0f});
    Image& button = element<Image>("button", {500.0f, 500.0f}, {100.0f, 100.0f}, &panel.object());
    element<Text>("label", {500.0f, 500.0f}, {80.0f, 30.0f}, &button.object());
    element<Image>("popup", {520.0f, 500.0f}, {60.0f, 60.0f});

    EXPECT_EQ(hitNames({500.0f, 500.0f}), (std::vector<std::string>{"popup", "label", "button", "panel"}));
    // At x = 430 only the panel, spanning 300 to 700, is hit: the button starts at 450 and the
    // pop-up at 490.
    EXPECT_EQ(hitNames({430.0f, 500.0f}), (std::vector<std::string>{"panel"}));
    EXPECT_TRUE(hitNames({10.0f, 10.0f}).empty());
    EXPECT_EQ(topmostUIElement(engine, {500.0f, 500.0f})->object().name(), "popup");

    // Moving the panel's subtree after the popup puts it on top.
    panel.object().setSiblingIndex(1);
    // Panel and popup are the only root objects, so index 1 is the last place. The subtree moves
    // as a block and keeps its inner order.
    EXPECT_EQ(hitNames({500.0f, 500.0f}), (std::vector<std::string>{"label", "button", "panel", "popup"}));
}

TEST_F(UIRaycast, SkipsElementsThatDoNotTakeTheRay) {
    // The elements all share one place and size, so position cannot explain a miss: whatever is
    // absent from the hits was left out because of its state.
    UIElement& bottom = element("bottom", {100.0f, 100.0f}, {50.0f, 50.0f});
    UIElement& hidden = element("hidden", {100.0f, 100.0f}, {50.0f, 50.0f});
    UIElement& ghost = element("ghost", {100.0f, 100.0f}, {50.0f, 50.0f});
    UIElement& dying = element("dying", {100.0f, 100.0f}, {50.0f, 50.0f});
    Object& closedParent = engine.createObject("closed");
    element("insideClosed", {100.0f, 100.0f}, {50.0f, 50.0f}, &closedParent);
    // The child is not switched off itself; it drops out because its parent is inactive.
    closedParent.setActive(false);
    hidden.object().setActive(false);
    ghost.raycastTarget = false;
    // No tick follows, so an element marked for destruction must be skipped before it is actually
    // removed.
    dying.object().destroy();

    EXPECT_EQ(hitNames({100.0f, 100.0f}), (std::vector<std::string>{"bottom"}));
    EXPECT_EQ(topmostUIElement(engine, {100.0f, 100.0f}), &bottom);
}

// The raycast reads the engine's registry of enabled elements; it must
// follow every change of what is enabled and where it sits in scene order.
TEST_F(UIRaycast, HitsFollowEnablingDisablingMovingAndDestroying) {
    UIElement& back = element("back", {100.0f, 100.0f}, {50.0f, 50.0f});
    UIElement& front = element("front", {100.0f, 100.0f}, {50.0f, 50.0f});
    Object& later = engine.createObject("later");
    UIElement& inLater = element("inLater", {100.0f, 100.0f}, {50.0f, 50.0f}, &later);
    later.setActive(false);
    // The tick among the steps removes front, after which the reference is dangling; the handle
    // can still be asked.
    Handle<UIElement> frontHandle(front);
    const glm::vec2 at{100.0f, 100.0f};

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> hits;
    };
    // The steps build on each other, so their order matters. Once back has moved under later, the
    // scene order is front, later, inLater, back, and the hits read back, inLater, front. Moving
    // later to the front gives later, inLater, back, front, and so front, back, inLater. The added
    // Image is only 10 x 10 but is centred on the same point, so inLater is hit twice.
    const Step steps[] = {
        {"as built", [] {}, {"front", "back"}},
        {"front disabled", [&] { front.object().setActive(false); }, {"back"}},
        {"front enabled again, in its place above back", [&] { front.object().setActive(true); }, {"front", "back"}},
        {"a later root enabled", [&] { later.setActive(true); }, {"inLater", "front", "back"}},
        {"back moved under the later root, after its child", [&] { back.object().setParent(&later); },
         {"back", "inLater", "front"}},
        {"the later root moved first", [&] { later.setSiblingIndex(0); }, {"front", "back", "inLater"}},
        {"a component added to an active object", [&] { inLater.object().addComponent<Image>().size = {10.0f, 10.0f}; },
         {"front", "back", "inLater", "inLater"}},
        {"front marked for destroy", [&] { front.object().destroy(); }, {"back", "inLater", "inLater"}},
        {"the frame's end removes it", [&] { engine.tick(FIXED_STEP); }, {"back", "inLater", "inLater"}},
        {"the later root, with back, disabled", [&] { later.setActive(false); }, {}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(hitNames(at), step.hits) << step.what;
        UIElement* top = topmostUIElement(engine, at);
        // An empty name stands for no hit on both sides, so the null result of the last step is
        // compared as well.
        EXPECT_EQ(top ? top->object().name() : "", step.hits.empty() ? "" : step.hits.front()) << step.what;
    }
    EXPECT_FALSE(frontHandle);
    // back and inLater still exist at this point; the registry is empty because their root is
    // inactive and front is gone.
    EXPECT_TRUE(engine.uiElements().empty());
}

TEST_F(UIRaycast, EdgesAreHalfOpenSoNeighboursNeverShareAPoint) {
    element("left", {50.0f, 50.0f}, {100.0f, 100.0f});  // [0, 100) x [0, 100)
    element("right", {150.0f, 50.0f}, {100.0f, 100.0f}); // [100, 200) x [0, 100)
    // x = 100 is the left element's upper edge and the right element's lower edge; only the lower
    // edge belongs to an element, so just one is hit.
    EXPECT_EQ(hitNames({100.0f, 50.0f}), (std::vector<std::string>{"right"}));
    EXPECT_EQ(hitNames({0.0f, 0.0f}), (std::vector<std::string>{"left"}));
    EXPECT_TRUE(hitNames({200.0f, 50.0f}).empty());
    // The same rule holds vertically: y = 100 is already outside.
    EXPECT_TRUE(hitNames({50.0f, 100.0f}).empty());
    EXPECT_EQ(hitNames({99.99f, 99.99f}), (std::vector<std::string>{"left"}));
}

} // namespace
