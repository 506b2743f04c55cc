// Every screen as a player reads and touches it on the smallest phone: the
// game is laid out for 1080 design pixels across, which a 360 px wide phone
// shows at a third, so 12 CSS px there is 36 design pixels and a 44 px
// touch target is 132. Each label, with the text it holds in play, must be
// drawn with an em of at least that (the renderer breaks a line that would
// spill out of its box at a space, and shrinks what still does not fit, so
// a label that needs shrinking below it is too small a box). The em is
// measured on the glyphs as laid out: screen pixels per atlas texel times
// the font's em in texels, so it is the size a browser's font-size would
// give, not the line box.

#include "frontend/FontAtlas.h"
#include "frontend/FrameRenderer.h"
#include "frontend/Overlays.h"
#include "frontend/UiDrawList.h"
#include "gameplay/OfferController.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"
#include "support/GamePlay.h"
#include "support/Models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float SMALLEST_DESIGN_PIXELS = 36.0f; // 12 CSS px on a 360 px wide phone
constexpr float SMALLEST_TARGET = 132.0f;        // 44 CSS px there

// The smallest em among glyphs as drawn: the scale of each quad (screen
// pixels per atlas texel) times the em of the font in atlas texels.
float smallestEm(const frontend::FontAtlas& font, const std::vector<frontend::UiPrimitive>& drawn) {
    float smallest = std::numeric_limits<float>::infinity();
    for (const frontend::UiPrimitive& p : drawn) {
        if (p.shape != frontend::UiShape::Glyph) continue;
        const float texels = (p.uvMax.x - p.uvMin.x) * static_cast<float>(frontend::FontAtlas::ATLAS_SIZE);
        if (texels <= 0.0f) continue;
        smallest = std::min(smallest, p.rect.width() / texels * font.emAtBake());
    }
    return smallest;
}

struct Screen {
    const char* name;
    const char* before; // script lines that fill it as play would
};

class TextFit : public ::testing::TestWithParam<Screen> {
protected:
    // The screen shown as play shows it, on a screen of `size`.
    engine::Object* show(headless::Runner& runner, glm::ivec2 size) {
        if (!runner.start().ok()) return nullptr;
        runner.engine().app().setScreenSize(size.x, size.y);
        testsupport::play(runner, "frames 2"); // the layout follows the new screen
        testsupport::play(runner, GetParam().before);
        engine::Object* root = testsupport::findAnywhere(runner.engine(), GetParam().name);
        if (!root) return nullptr;
        root->setActive(true);
        testsupport::play(runner, "wait 1");
        return root;
    }
};

TEST_P(TextFit, EveryControlIsABigEnoughTarget) {
    headless::Runner runner(testsupport::gameOptions(4));
    engine::Object* root = show(runner, {1080, 1920});
    ASSERT_NE(root, nullptr) << GetParam().name;
    std::vector<engine::Button*> buttons;
    root->getComponentsInChildren<engine::Button>(buttons, false);
    for (const engine::Button* b : buttons) {
        const engine::Rect r = b->object().getComponent<engine::UIElement>()->screenRect();
        const glm::vec2 extent = r.max - r.min;
        EXPECT_GE(std::min(extent.x, extent.y), SMALLEST_TARGET - 0.5f)
            << b->object().name() << " in " << GetParam().name << " is " << extent.x << " x " << extent.y;
    }
}

TEST_P(TextFit, EveryLabelFitsItsBoxAtAReadableSize) {
    const Screen& screen = GetParam();
    auto font = frontend::FontAtlas::load(testsupport::shippedAssetsDir() / frontend::UI_FONT_FILE);
    ASSERT_TRUE(font.ok()) << font.error().message;
    for (const glm::ivec2 size : {glm::ivec2{1080, 1920}, glm::ivec2{1080, 2340}}) {
        headless::Runner runner(testsupport::gameOptions(4));
        engine::Object* root = show(runner, size);
        ASSERT_NE(root, nullptr) << screen.name;
        std::vector<engine::Text*> texts;
        root->getComponentsInChildren<engine::Text>(texts, false);
        ASSERT_FALSE(texts.empty());
        for (const engine::Text* t : texts) {
            const auto runs = t->runs();
            std::string all;
            for (const auto& r : runs) all += r.text;
            if (all.empty()) continue;
            const float declared = static_cast<float>(t->fontSize) * t->object().lossyScale().y;
            const frontend::FittedText fitted = frontend::fitText(**font, runs, declared, t->screenRect());
            frontend::UiDrawList list;
            list.addText(**font, fitted.runs, fitted.fontSize, t->alignment, t->screenRect(), false);
            const float drawn = smallestEm(**font, list.primitives);
            EXPECT_GE(drawn, SMALLEST_DESIGN_PIXELS - 0.01f)
                << t->object().name() << " (\"" << all << "\") in " << screen.name << " on " << size.x << "x"
                << size.y << ": drawn at " << drawn << " design px (declared " << declared << ")";
        }
    }
}

// The banner of the local ad network, the save notice: drawn by the
// overlays over the game, held to the same size.
TEST(OverlayText, TheBannerAndTheSaveNoticeAreReadable) {
    auto font = frontend::FontAtlas::load(testsupport::shippedAssetsDir() / frontend::UI_FONT_FILE);
    ASSERT_TRUE(font.ok()) << font.error().message;
    headless::Runner runner(testsupport::gameOptions(4));
    ASSERT_TRUE(runner.start().ok());
    testsupport::play(runner, "type NameInput Maximilian\ntap StartButton\nwait 3");
    frontend::Overlays overlays(5.0, false);
    overlays.setSaveNotice("Your progress could not be saved");
    frontend::UiDrawList list;
    overlays.draw(runner.engine(), list, **font, {1080.0f, 1920.0f});
    const auto banner = frontend::Overlays::bannerRect({1080.0f, 1920.0f});
    std::vector<frontend::UiPrimitive> bannerGlyphs, noticeGlyphs;
    for (const auto& p : list.primitives)
        if (p.shape == frontend::UiShape::Glyph) (banner.contains(p.rect.center()) ? bannerGlyphs : noticeGlyphs).push_back(p);
    ASSERT_FALSE(bannerGlyphs.empty()) << "the banner shows once play starts";
    ASSERT_FALSE(noticeGlyphs.empty());
    EXPECT_GE(smallestEm(**font, bannerGlyphs), SMALLEST_DESIGN_PIXELS - 0.01f);
    EXPECT_GE(smallestEm(**font, noticeGlyphs), SMALLEST_DESIGN_PIXELS - 0.01f);
}

constexpr const char* PLAYING = "type NameInput Maximilian\ntap StartButton\nwait 1\nclose-popups\n"
                                "tap LiftButton\nwait 1\ntap SellButton\nwait 1\nclose-popups\n";

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, TextFit,
    ::testing::Values(Screen{"CreationScreen", ""}, Screen{"GamePlayUI", PLAYING}, Screen{"UpgradePanel", PLAYING},
                      Screen{"BagScreen", PLAYING}, Screen{"PopupX2", PLAYING}, Screen{"PopupAuto", PLAYING},
                      Screen{"PopupDual", PLAYING}, Screen{"NextItemPopup", PLAYING}, Screen{"FreeItemPopup", PLAYING},
                      Screen{"OfflinePopup", PLAYING},
                      Screen{"NoInternetPopup", PLAYING}, Screen{"NoVideoPopup", PLAYING},
                      Screen{"RatePopup", PLAYING}, Screen{"SettingsPanel", PLAYING}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

} // namespace
