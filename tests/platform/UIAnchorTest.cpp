// UI objects keep their place against an edge or the centre when the screen
// is not the layout's size.
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIAnchor.h"
#include "platform/ui/UIElement.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using engine::UIAnchor;

struct AnchorCase {
    UIAnchor::Edge horizontal, vertical;
    glm::vec2 placed;   // on the 1080 x 1920 layout
    glm::vec2 screen;   // the real screen
    glm::vec2 expected; // where it ends up
};

class UIAnchors : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(UIAnchors, KeepTheDistanceToTheirAnchor) {
    engine::Engine e;
    const AnchorCase c = GetParam();
    e.app().setScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    engine::Object& o = e.createObject("o");
    o.setActive(false);
    o.setPosition({c.placed, 0.0f});
    o.addComponentWith<UIAnchor>([&](UIAnchor& a) {
        a.horizontal = c.horizontal;
        a.vertical = c.vertical;
    });
    o.setActive(true);
    e.tick(engine::FIXED_STEP);
    EXPECT_EQ(glm::vec2(o.position()), c.expected);
}

using E = UIAnchor::Edge;
INSTANTIATE_TEST_SUITE_P(
    Cases, UIAnchors,
    ::testing::Values(AnchorCase{E::Center, E::End, {330, 1830}, {1080, 2337}, {330, 2247}},      // top bar on a tall phone
                      AnchorCase{E::Center, E::Start, {230, 200}, {1080, 2337}, {230, 200}},     // bottom controls stay
                      AnchorCase{E::Center, E::Center, {540, 960}, {1080, 2337}, {540, 1168.5}}, // a centred panel
                      AnchorCase{E::Start, E::Start, {100, 100}, {1500, 1920}, {100, 100}},
                      AnchorCase{E::End, E::End, {1000, 1900}, {1500, 2000}, {1420, 1980}},
                      AnchorCase{E::Center, E::Center, {540, 960}, {1080, 1920}, {540, 960}}), testsupport::CaseName());

TEST(UIAnchorStretch, AFullScreenLayerAndItsImageFollowTheScreenSize) {
    engine::Engine e;
    e.app().setScreenSize(1080, 2337);
    engine::Object& o = e.createObject("layer");
    o.setActive(false);
    o.setPosition({540.0f, 960.0f, 0.0f});
    auto& ui = o.addComponentWith<engine::UIElement>([](engine::UIElement& u) { u.size = {1080.0f, 1920.0f}; });
    // A pop-up's blocker: the rectangle and the image that dims the screen.
    auto& dim = o.addComponentWith<engine::Image>([](engine::Image& i) { i.size = {1080.0f, 1920.0f}; });
    o.addComponentWith<UIAnchor>([](UIAnchor& a) {
        a.vertical = UIAnchor::Edge::Center;
        a.stretch = true;
    });
    o.setActive(true);
    e.tick(engine::FIXED_STEP);
    for (const engine::UIElement* element : {&ui, static_cast<engine::UIElement*>(&dim)}) {
        EXPECT_EQ(element->size, glm::vec2(1080.0f, 2337.0f));
        EXPECT_EQ(element->screenRect().min, glm::vec2(0.0f, 0.0f));
        EXPECT_EQ(element->screenRect().max, glm::vec2(1080.0f, 2337.0f));
    }
}

// A pop-up's blocker is first shown after the screen changed, under a
// canvas that has already moved for it: it still covers the whole screen.
TEST(UIAnchorStretch, ALayerFirstShownAfterTheScreenChangedCoversIt) {
    engine::Engine e;
    e.app().setScreenSize(1080, 1920);
    auto layer = [](engine::Object& o) {
        o.setPosition({540.0f, 960.0f, 0.0f});
        o.addComponentWith<engine::UIElement>([](engine::UIElement& u) { u.size = {1080.0f, 1920.0f}; });
        o.addComponentWith<UIAnchor>([&](UIAnchor& a) {
            a.vertical = UIAnchor::Edge::Center;
            a.stretch = true;
            a.designPosition = glm::vec2(o.position()); // where the layout put it
        });
    };
    engine::Object& canvas = e.createObject("canvas");
    layer(canvas);
    engine::Object& blocker = canvas.createChild("blocker");
    blocker.setActive(false);
    layer(blocker);
    e.tick(engine::FIXED_STEP);
    e.app().setScreenSize(1080, 2337);
    e.tick(engine::FIXED_STEP);
    blocker.setActive(true);
    e.tick(engine::FIXED_STEP);
    const engine::Rect r = blocker.getComponent<engine::UIElement>()->screenRect();
    EXPECT_EQ(r.min, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(r.max, glm::vec2(1080.0f, 2337.0f));
}

} // namespace
