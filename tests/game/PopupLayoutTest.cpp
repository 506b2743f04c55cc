// The pop-ups of the shipped scene as a player sees them: each one opens
// as one piece (everything it shows scales with its panel, from the first
// frame of the opening on), and the bag shows every cell of the catalogue
// at once, inside its panel, clear of the details and buttons, each cell
// taking the taps on it.

#include "game/SceneNames.h"
#include "platform/Object.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIRaycast.h"
#include "support/GamePlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace n = game::names;

bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 1.0f) {
    return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
           inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: a cell ending
// at x = 100 and its neighbour starting at 100 pass.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string describe(const engine::Rect& r) {
    return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ")-(" + std::to_string(r.max.x) + ", " +
           std::to_string(r.max.y) + ")";
}

// Every shown UI element under `root`, the root's own excepted.
std::vector<engine::UIElement*> shownElements(engine::Object& root) {
    std::vector<engine::UIElement*> all;
    // The false leaves out inactive elements, so hidden parts of a pop-up are not measured.
    root.getComponentsInChildren<engine::UIElement>(all, false);
    // The search also returns the element on the root itself, which has to go because callers
    // compare the rest against it.
    std::erase_if(all, [&](engine::UIElement* e) { return &e->object() == &root; });
    return all;
}

class PopupLayout : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no case runs on a game that
        // did not start.
        ASSERT_TRUE(runner.start().ok());
        // Pop-ups that came up at the start are closed, so the one under test opens over a plain
        // game screen.
        testsupport::play(runner, "type NameInput Pat\ntap StartButton\nwait 1\nclose-popups");
    }
    headless::Runner runner{testsupport::gameOptions(3)};
};

TEST_P(PopupLayout, OpensAsOnePiece) {
    const std::string name = GetParam();
    // The pop-up is still hidden here, and the engine's own find returns only shown objects.
    engine::Object* popup = testsupport::findAnywhere(runner.engine(), name);
    ASSERT_NE(popup, nullptr);
    // Each pop-up in the list below needs a direct child named after it, as PopupX2 needs
    // PopupX2Panel.
    engine::Object* panel = popup->findChild(name + "Panel");
    ASSERT_NE(panel, nullptr);
    popup->setActive(true);
    for (int frame = 0; frame < 40; ++frame) {
        runner.step();
        // Read again after every step, because the panel's rectangle changes while it scales up.
        const engine::Rect frameRect = panel->getComponent<engine::UIElement>()->screenRect();
        for (engine::UIElement* e : shownElements(*panel)) {
            // This tests the element's own size, not its scaled rectangle, so elements with no
            // area are skipped while those merely scaled small are still checked.
            if (e->size.x <= 0.0f || e->size.y <= 0.0f) continue;
            ASSERT_TRUE(inside(e->screenRect(), frameRect, 2.0f))
                << e->object().name() << " at " << describe(e->screenRect()) << " spills out of the frame "
                << describe(frameRect) << " on frame " << frame << " of the opening";
        }
        // Nothing the pop-up shows is left outside its panel.
        for (std::size_t i = 0; i < popup->childCount(); ++i)
            EXPECT_EQ(&popup->child(i), panel) << popup->child(i).name() << " is not under the panel";
    }
}

// The parameter doubles as the test's name suffix, so each entry must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shipped, PopupLayout,
                         ::testing::Values(n::UpgradePanel, n::BagScreen, "PopupX2", "PopupAuto", "PopupDual",
                                           "NextItemPopup", "OfflinePopup", "NoInternetPopup", "NoVideoPopup",
                                           "RatePopup"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(BagLayout, EveryCellIsInSightAndTakesItsOwnTaps) {
    headless::Runner runner(testsupport::gameOptions(3));
    ASSERT_TRUE(runner.start().ok());
    testsupport::play(runner, "type NameInput Pat\ntap StartButton\nwait 1\nclose-popups\ntap BagButton\nwait 1");
    engine::Object* panel = runner.engine().find("BagScreenPanel");
    ASSERT_NE(panel, nullptr);
    const engine::Rect frame = panel->getComponent<engine::UIElement>()->screenRect();
    std::vector<engine::Rect> keepClear;
    for (const char* name : {n::BagItemImage, n::BagItemName, n::BagItemGain, n::BagFunctionButton, n::BagCloseButton})
        keepClear.push_back(runner.engine().find(name)->getComponent<engine::UIElement>()->screenRect());

    const std::size_t items = runner.assets().items.size();
    std::vector<engine::Rect> cells;
    // Cells are numbered from 1, one for each catalogue item: three items need BagCell1 to
    // BagCell3.
    for (std::size_t i = 1; i <= items; ++i) {
        const std::string name = "BagCell" + std::to_string(i);
        engine::Object* cell = runner.engine().find(name);
        ASSERT_NE(cell, nullptr) << name;
        const engine::Rect r = cell->getComponent<engine::UIElement>()->screenRect();
        EXPECT_TRUE(inside(r, frame)) << name << " at " << describe(r) << " outside the frame " << describe(frame);
        for (const engine::Rect& other : keepClear) EXPECT_FALSE(overlap(r, other)) << name << " under the details";
        // The list holds only earlier cells, since each is added after its own checks. Cell 3 is
        // compared with 1 and 2, so every pair is tested once.
        for (const engine::Rect& other : cells) EXPECT_FALSE(overlap(r, other)) << name << " over another cell";
        cells.push_back(r);
        // A finger on the cell's centre reaches the cell (or a part of it).
        engine::UIElement* hit = topmostUIElement(runner.engine(), (r.min + r.max) * 0.5f);
        ASSERT_NE(hit, nullptr) << name;
        const engine::Object* o = &hit->object();
        while (o && o != cell) o = o->parent();
        // The climb ends at the cell when the hit was the cell or something inside it, and at null
        // when another element took the point.
        EXPECT_EQ(o, cell) << name << " is covered by " << hit->object().name();
        testsupport::play(runner, "tap " + name);
        EXPECT_EQ(runner.engine().find(name)->findChild("BagCellSelected")->activeSelf(), true) << name;
    }
}

} // namespace
