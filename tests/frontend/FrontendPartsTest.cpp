// The parts of the window's drawing that need no graphics library: the
// screen mapping, the meshes built in code, the font layout, the UI draw
// list read from the UI model, and the overlays of the local services.

#include "frontend/FontAtlas.h"
#include "frontend/FrameRenderer.h"
#include "frontend/IconAtlas.h"
#include "game/GameModels.h"
#include "frontend/Overlays.h"
#include "frontend/ScreenMapping.h"
#include "frontend/UiDrawList.h"
#include "game/GameAssets.h"
#include "game/GameScene.h"
#include "platform/Engine.h"
#include "platform/Renderer.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

std::filesystem::path sourceAssets() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets";
}

const frontend::FontAtlas& font() {
    static const std::shared_ptr<frontend::FontAtlas> f = [] {
        auto loaded = frontend::FontAtlas::load(sourceAssets() / frontend::UI_FONT_FILE);
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
        return loaded.ok() ? *loaded : nullptr;
    }();
    return *f;
}

// ---- Screen mapping ---------------------------------------------------------------

TEST(ScreenMapping, ScreenIsTheFramebufferInDesignPixels) {
    struct Case {
        glm::ivec2 framebuffer, screen;
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, {1080, 1920}, 0.5f},   // the default window
        {{1080, 1920}, {1080, 1920}, 1.0f}, // the same window on a double-density screen
        {{1080, 960}, {2160, 1920}, 0.5f},  // wider: more of the view to the right
        {{540, 1920}, {1080, 3840}, 0.5f},  // taller: more of the view at the top
        {{0, 0}, {1080, 1920}, 1.0f},      // a minimised window keeps the design size
    };
    for (const Case& c : cases) {
        const auto m = frontend::ScreenMapping::fit(c.framebuffer, {1080, 1920});
        EXPECT_EQ(m.screen, c.screen) << c.framebuffer.x << "x" << c.framebuffer.y;
        EXPECT_FLOAT_EQ(m.scale, c.scale) << c.framebuffer.x << "x" << c.framebuffer.y;
    }
}

TEST(ScreenMapping, PointerFromWindowUnitsToScreenPoints) {
    // A 540 x 960 window whose framebuffer has twice the pixels.
    const auto m = frontend::ScreenMapping::fit({1080, 1920}, {1080, 1920});
    EXPECT_EQ(m.windowToScreen({0.0f, 0.0f}, {540, 960}), glm::vec2(0.0f, 1920.0f)); // top-left
    EXPECT_EQ(m.windowToScreen({540.0f, 960.0f}, {540, 960}), glm::vec2(1080.0f, 0.0f));
    EXPECT_EQ(m.windowToScreen({135.0f, 720.0f}, {540, 960}), glm::vec2(270.0f, 480.0f));
}

// ---- The shipped scene: every mesh kind and sprite it names has a look ---------

class ShippedScene : public ::testing::Test {
protected:
    void SetUp() override {
        auto a = game::loadGameAssets(sourceAssets());
        ASSERT_TRUE(a.ok()) << a.error().message;
        assets = std::move(*a);
        services = engine::installLocalServices(engine);
        ASSERT_TRUE(game::buildGameScene(engine, assets).ok());
        engine::runFixedFrames(engine, 2);
    }
    engine::Engine engine;
    engine::LocalServices services;
    game::GameAssets assets;
};

// A renderer's mesh is "model" (the whole model) or "model:mesh"; each one
// the scene names must come from a shipped file, never the plain box.
TEST_F(ShippedScene, EveryMeshItNamesIsInAShippedModel) {
    std::set<std::string> kinds;
    for (std::size_t i = 0; i < engine.rootCount(); ++i) {
        std::vector<engine::Renderer*> rs;
        engine.root(i).getComponentsInChildren<engine::Renderer>(rs, true);
        for (auto* r : rs)
            if (!r->mesh.empty()) kinds.insert(r->mesh);
    }
    for (const auto& item : assets.items) kinds.insert(item.model);
    EXPECT_TRUE(kinds.count("male:Body") && kinds.count("female:Clothes") && kinds.count("gym"));
    for (const std::string& k : kinds) {
        const std::string model = k.substr(0, k.find(':'));
        EXPECT_FALSE(assets.models->isStandIn(model)) << "mesh " << k;
        if (k.find(':') != std::string::npos) {
            EXPECT_NE(assets.models->get(model).findMesh(k.substr(k.find(':') + 1)), nullptr) << "mesh " << k;
        }
    }
}

TEST_F(ShippedScene, EverySpriteItNamesHasALookOrIsAnItemPicture) {
    std::set<std::string> pictures;
    for (const auto& item : assets.items) pictures.insert(item.image);
    for (std::size_t i = 0; i < engine.rootCount(); ++i) {
        std::vector<engine::Image*> images;
        engine.root(i).getComponentsInChildren<engine::Image>(images, true);
        for (auto* img : images) {
            if (!img->sprite) continue;
            const std::string& name = img->sprite->name;
            EXPECT_TRUE(frontend::spriteLook(name) || pictures.count(name)) << "sprite " << name;
        }
    }
}

// ---- Font and text layout ---------------------------------------------------------------

TEST(FontAtlas, UnreadableFilesAreNamed) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("bad.ttf")) << "this is not a font";
    const struct {
        std::filesystem::path file;
        const char* says;
    } cases[] = {{dir.file("missing.ttf"), "cannot be read"}, {dir.file("bad.ttf"), "not a TrueType font file"}};
    for (const auto& c : cases) {
        auto r = frontend::FontAtlas::load(c.file);
        ASSERT_FALSE(r.ok()) << c.file;
        EXPECT_NE(r.error().message.find(c.file.string()), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    }
}

TEST(FontAtlas, TextIsPlacedAsItsAlignmentSays) {
    const engine::Rect rect{{100.0f, 100.0f}, {500.0f, 300.0f}};
    const std::vector<engine::TextRun> runs = {{"Lift", glm::vec4(1.0f)}};
    using A = engine::TextAlignment;
    struct Case {
        A alignment;
        int column, row; // 0 left / bottom, 1 centre, 2 right / top
    };
    const Case cases[] = {{A::UpperLeft, 0, 2}, {A::MiddleCenter, 1, 1}, {A::LowerRight, 2, 0}, {A::MiddleLeft, 0, 1}};
    for (const Case& c : cases) {
        const auto quads = frontend::layoutText(font(), runs, 40.0f, c.alignment, rect);
        ASSERT_EQ(quads.size(), 4u);
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const auto& q : quads) {
            left = std::min(left, q.min.x);
            right = std::max(right, q.max.x);
            bottom = std::min(bottom, q.min.y);
            top = std::max(top, q.max.y);
        }
        const float x = c.column == 0 ? left - rect.min.x : c.column == 2 ? rect.max.x - right : std::abs((left + right) * 0.5f - rect.center().x);
        const float y = c.row == 0 ? bottom - rect.min.y : c.row == 2 ? rect.max.y - top : std::abs((bottom + top) * 0.5f - rect.center().y);
        EXPECT_GE(x, -1.0f);
        EXPECT_LT(x, 8.0f) << "alignment " << static_cast<int>(c.alignment);
        EXPECT_GE(y, -1.0f);
        EXPECT_LT(y, 16.0f) << "alignment " << static_cast<int>(c.alignment);
    }
}

TEST(FontAtlas, RunsKeepTheirColoursAndLinesStack) {
    const glm::vec4 yellow{1.0f, 1.0f, 0.0f, 1.0f}, white{1.0f};
    const auto quads = frontend::layoutText(font(), {{"Ab", yellow}, {" c\nd", white}}, 32.0f,
                                            engine::TextAlignment::MiddleCenter, {{0.0f, 0.0f}, {400.0f, 200.0f}});
    ASSERT_EQ(quads.size(), 4u); // spaces and line breaks draw nothing
    EXPECT_EQ(quads[0].colour, yellow);
    EXPECT_EQ(quads[1].colour, yellow);
    EXPECT_EQ(quads[2].colour, white);
    EXPECT_LT(quads[3].max.y, quads[2].min.y + 4.0f) << "the second line is below the first";
    // Characters outside the atlas are drawn as '?', never skipped.
    EXPECT_EQ(frontend::layoutText(font(), {{"\xe2\x9c\x93", white}}, 32.0f, engine::TextAlignment::MiddleCenter,
                                   {{0.0f, 0.0f}, {100.0f, 100.0f}}).size(), 1u);
}

// ---- The UI draw list ---------------------------------------------------------------------

class UiListTest : public ::testing::Test {
protected:
    engine::Image& image(const std::string& name, glm::vec2 centre, glm::vec2 size, const std::string& sprite) {
        engine::Object& o = engine.createObject(name);
        o.setPosition({centre, 0.0f});
        return o.addComponentWith<engine::Image>([&](engine::Image& i) {
            i.size = size;
            i.sprite = engine::makeSprite(sprite);
        });
    }
    std::vector<frontend::UiPrimitive> draw(double time = 0.0) {
        frontend::UiDrawList list;
        frontend::buildSceneUi(list, engine, font(), {}, time);
        return list.primitives;
    }
    engine::Engine engine;
};

TEST_F(UiListTest, ImagesFollowFillAlphaAndActivity) {
    engine::Image& bar = image("Bar", {200.0f, 100.0f}, {200.0f, 20.0f}, "bar");
    bar.setFillAmount(0.25f);
    image("Gone", {0.0f, 0.0f}, {10.0f, 10.0f}, "blank").color.a = 0.0f;
    image("Hidden", {0.0f, 0.0f}, {10.0f, 10.0f}, "blank").object().setActive(false);
    const auto prims = draw();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_FLOAT_EQ(prims[0].rect.min.x, 100.0f);
    EXPECT_FLOAT_EQ(prims[0].rect.max.x, 150.0f) << "a quarter of the bar";
    EXPECT_EQ(prims[0].shape, frontend::UiShape::Rounded);
}

TEST_F(UiListTest, LaterObjectsAreDrawnOverEarlierOnes) {
    image("Hud", {50.0f, 50.0f}, {100.0f, 100.0f}, "button_green");
    image("Popup", {50.0f, 50.0f}, {100.0f, 100.0f}, "panel").color = {0.1f, 0.1f, 0.1f, 1.0f};
    const auto prims = draw();
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_GT(prims[0].colour.g, 0.5f);
    EXPECT_LT(prims[1].colour.g, 0.2f);
}

TEST_F(UiListTest, ButtonsLookPressedAndGreyed) {
    engine.createObject("EventSystem").addComponent<engine::EventSystem>();
    engine::Image& a = image("A", {100.0f, 100.0f}, {100.0f, 100.0f}, "button_green");
    engine::Button& button = a.object().addComponent<engine::Button>();
    engine::runFixedFrames(engine, 1);
    const auto normal = draw();
    button.interactable = false;
    const auto greyed = draw();
    button.interactable = true;
    engine.input().press({100.0f, 100.0f});
    engine::runFixedFrames(engine, 1);
    const auto pressed = draw();
    ASSERT_EQ(normal.size(), 1u);
    ASSERT_EQ(greyed.size(), 1u);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_LT(greyed[0].colour.g - greyed[0].colour.r, (normal[0].colour.g - normal[0].colour.r) * 0.5f)
        << "greyed loses its colour";
    EXPECT_LT(pressed[0].colour.g, normal[0].colour.g) << "pressed is darker";
    EXPECT_LT(pressed[0].rect.width(), normal[0].rect.width()) << "and a little smaller";
}

TEST_F(UiListTest, InputFieldShowsPlaceholderThenTextAndCaret) {
    engine.createObject("EventSystem").addComponent<engine::EventSystem>();
    engine::Image& box = image("Field", {200.0f, 100.0f}, {300.0f, 80.0f}, "field");
    engine::Object& labelObj = box.object().createChild("FieldText");
    labelObj.setPosition({200.0f, 100.0f, 0.0f});
    engine::Text& label = labelObj.addComponentWith<engine::Text>([](engine::Text& t) {
        t.size = {280.0f, 70.0f};
        t.color = {0.0f, 0.0f, 0.0f, 1.0f};
    });
    engine::InputField& field = box.object().addComponentWith<engine::InputField>([&](engine::InputField& f) {
        f.placeholder = "Name";
        f.textComponent = engine::Handle<engine::Text>(label);
    });
    engine::runFixedFrames(engine, 1);
    auto glyphs = [](const std::vector<frontend::UiPrimitive>& ps) {
        return std::count_if(ps.begin(), ps.end(), [](auto& p) { return p.shape == frontend::UiShape::Glyph; });
    };
    const auto empty = draw();
    EXPECT_EQ(glyphs(empty), 4) << "the placeholder, without a shadow";
    EXPECT_LT(empty.back().colour.a, 0.6f) << "dimmed";
    field.focus();
    field.type("Al");
    const auto typing = draw(0.1);
    const auto caretOff = draw(0.8);
    EXPECT_EQ(typing.size(), caretOff.size() + 1) << "the caret blinks";
    EXPECT_EQ(typing.back().shape, frontend::UiShape::Rect);
    EXPECT_GT(typing.back().rect.min.x, 200.0f) << "after the centred text";
}

// ---- Overlays of the local services -------------------------------------------------------

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        services = engine::installLocalServices(engine);
        services.ads->setLoadLatency(0.0);
        services.ads->setShowSeconds(1e9); // the overlay ends the show, as in the window
        services.ads->rewardedEvents.rewardReceived.subscribe(
            [this](const std::string&, const engine::AdReward&, const engine::AdInfo&) { ++rewards; });
        services.ads->rewardedEvents.hidden.subscribe([this](const std::string&, const engine::AdInfo&) { ++hidden; });
    }
    void showRewarded() {
        services.ads->loadRewardedAd("unit");
        frame();
        ASSERT_TRUE(services.ads->isRewardedAdReady("unit"));
        services.ads->showRewardedAd("unit");
        frame();
        ASSERT_TRUE(overlays.adOnScreen(engine));
    }
    void frame() {
        engine::runFixedFrames(engine, 1);
        overlays.update(engine, engine.time().time());
    }
    void tap(glm::vec2 at) {
        if (overlays.press(engine, at, screen)) overlays.release(engine, at, screen);
        frame();
    }
    engine::Engine engine;
    engine::LocalServices services;
    frontend::Overlays overlays{5.0, true};
    const glm::vec2 screen{1080.0f, 1920.0f};
    int rewards = 0, hidden = 0;
};

TEST_F(OverlayTest, ClosingARewardedVideoEarlyEarnsNothing) {
    showRewarded();
    engine::runFixedSeconds(engine, 2.0);
    frame();
    EXPECT_GT(overlays.adSecondsLeft(), 2.0);
    tap(frontend::Overlays::closeRect(screen).center());
    EXPECT_FALSE(overlays.adOnScreen(engine));
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(rewards, 0);
}

TEST_F(OverlayTest, ARewardedVideoWatchedToTheEndEarnsItsReward) {
    showRewarded();
    tap(screen * 0.5f); // a press anywhere else is swallowed and changes nothing
    EXPECT_TRUE(overlays.adOnScreen(engine));
    for (int i = 0; i < 6 * 60 && overlays.adOnScreen(engine); ++i) frame();
    frame();
    EXPECT_FALSE(overlays.adOnScreen(engine));
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(hidden, 1);
}

TEST_F(OverlayTest, TheBannerIsDrawnAtTheBottomCentreAndTakesTaps) {
    services.ads->createBanner("banner", engine::BannerPosition::BottomCenter);
    services.ads->showBanner("banner");
    frame();
    const engine::Rect b = frontend::Overlays::bannerRect(screen);
    EXPECT_NEAR(b.center().x, screen.x * 0.5f, 0.5f);
    EXPECT_EQ(b.min.y, 0.0f);
    frontend::UiDrawList list;
    overlays.draw(engine, list, font(), screen);
    ASSERT_FALSE(list.primitives.empty());
    EXPECT_EQ(list.primitives.front().rect, b);
    EXPECT_TRUE(overlays.press(engine, b.center(), screen));
    EXPECT_FALSE(overlays.press(engine, {b.center().x, 600.0f}, screen)) << "the game gets the rest";
}

TEST_F(OverlayTest, ASaveNoticeIsDrawnWhileSetAndTakesNoPresses) {
    const engine::Rect n = frontend::Overlays::saveNoticeRect(screen);
    auto drawnAt = [&](const engine::Rect& r) {
        frontend::UiDrawList list;
        overlays.draw(engine, list, font(), screen);
        for (const auto& p : list.primitives)
            if (p.rect == r) return true;
        return false;
    };
    EXPECT_FALSE(drawnAt(n));
    overlays.setSaveNotice("Progress is not being saved: database or disk is full");
    EXPECT_TRUE(drawnAt(n));
    EXPECT_GT(n.min.y, screen.y * 0.5f) << "across the upper screen";
    EXPECT_FALSE(overlays.press(engine, n.center(), screen)) << "the game under it still takes taps";
    overlays.setSaveNotice("");
    EXPECT_FALSE(drawnAt(n));
}

} // namespace
