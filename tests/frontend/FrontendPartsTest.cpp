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
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

namespace {

// Finds the shipped assets through IRON_SOURCE_DIR; with the variable unset the path is relative,
// so the tests then have to start in the source root.
std::filesystem::path sourceAssets() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets";
}

// Bakes the shipped font on the first call and keeps the atlas in a function static, so the tests
// of one run share a single bake. They get it as const and must not count on a fresh atlas of
// their own.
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
    // The expected scale is the smaller of the two ratios of framebuffer to design size, and the
    // screen is the framebuffer divided by it. For 1080 x 960 the ratios are 1.0 and 0.5, so the
    // scale is 0.5 and the screen 2160 x 1920: the design always fits whole and the longer side
    // gains room. The 0 x 0 row has no usable ratio and must give scale 1 instead of a division by
    // zero.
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
    // Window y runs down from the top and screen y runs up from the bottom. 135 of 540 is a
    // quarter across, which gives 270 of 1080; 720 of 960 is three quarters down, so a quarter up,
    // which gives 480 of 1920. The third argument is the window's size in its own units, not its
    // framebuffer's, so pixel density drops out.
    EXPECT_EQ(m.windowToScreen({135.0f, 720.0f}, {540, 960}), glm::vec2(270.0f, 480.0f));
}

// ---- The shipped scene: every mesh kind and sprite it names has a look ---------

class ShippedScene : public ::testing::Test {
protected:
    // Builds the whole shipped game for each test. The services go into the engine before the
    // scene is built, and two frames run afterwards so that the tests look at a scene that has
    // already been stepped. A failed ASSERT here makes googletest skip the test body, so the
    // bodies may take a built scene for granted.
    void SetUp() override {
        auto a = game::loadGameAssets(sourceAssets());
        ASSERT_TRUE(a.ok()) << a.error().message;
        // Moved into the fixture before the scene is built, so the scene is made from the assets
        // that live as long as the test and not from a local that ends with SetUp.
        assets = std::move(*a);
        services = engine::installLocalServices(engine);
        ASSERT_TRUE(game::buildGameScene(engine, assets).ok());
        engine::runFixedFrames(engine, 2);
    }
    // Declared first so that it is destroyed last: members go in reverse order, the assets and the
    // services before the engine they were used with.
    engine::Engine engine;
    engine::LocalServices services;
    game::GameAssets assets;
};

// A renderer's mesh is "model" (the whole model) or "model:mesh"; each one
// the scene names must come from a shipped file, never the plain box.
TEST_F(ShippedScene, EveryMeshItNamesIsInAShippedModel) {
    // A set, because many renderers share a mesh and each name needs checking once. It takes the
    // names from the renderers in the scene and also the models of the items, which need not be in
    // the scene at start.
    std::set<std::string> kinds;
    for (std::size_t i = 0; i < engine.rootCount(); ++i) {
        std::vector<engine::Renderer*> rs;
        engine.root(i).getComponentsInChildren<engine::Renderer>(rs, true);
        for (auto* r : rs)
            if (!r->mesh.empty()) kinds.insert(r->mesh);
    }
    for (const auto& item : assets.items) kinds.insert(item.model);
    // Guards against an empty pass: if the walk above found nothing, the loop below would check
    // nothing and succeed. The three names cover both forms, a mesh within a model and a model as
    // a whole.
    EXPECT_TRUE(kinds.count("male:Body") && kinds.count("female:Clothes") && kinds.count("gym"));
    for (const std::string& k : kinds) {
        // "male:Body" gives the model "male". For "gym" find returns npos, and substr up to npos
        // is the whole name, so both forms go through the same line.
        const std::string model = k.substr(0, k.find(':'));
        EXPECT_FALSE(assets.models->isStandIn(model)) << "mesh " << k;
        // Only a name with a colon asks for a single mesh; for "male:Body" the part after the
        // colon, "Body", must exist in the model. A whole-model name has nothing more to look up.
        if (k.find(':') != std::string::npos) {
            EXPECT_NE(assets.models->get(model).findMesh(k.substr(k.find(':') + 1)), nullptr) << "mesh " << k;
        }
    }
}

// The banner ad takes the bottom centre of every screen; no control of the
// HUD may lie under it, on the design's screen, a tall phone or a tablet.
TEST(ShippedHud, NoControlLiesUnderTheBanner) {
    // The assets are loaded once and serve all three screens, while each screen gets a new engine
    // and scene, so no layout is carried over from the size before.
    auto a = game::loadGameAssets(sourceAssets());
    ASSERT_TRUE(a.ok()) << a.error().message;
    for (const glm::ivec2 screen : {glm::ivec2{1080, 1920}, glm::ivec2{1080, 2400}, glm::ivec2{1440, 1920}}) {
        engine::Engine engine;
        auto services = engine::installLocalServices(engine);
        ASSERT_TRUE(game::buildGameScene(engine, *a).ok());
        // Set before the frames run, so that the control rectangles read below come from a layout
        // for this screen size.
        engine.app().setScreenSize(screen.x, screen.y);
        engine::runFixedFrames(engine, 2);
        const engine::Rect banner = frontend::Overlays::bannerRect(glm::vec2(screen));
        engine::Object* hud = engine.find("GamePlayUI");
        // Falls back to searching below each root when the direct lookup gives nothing. The
        // condition on hud stops the loop at the first match and skips it when the lookup already
        // succeeded.
        for (std::size_t i = 0; !hud && i < engine.rootCount(); ++i) hud = engine.root(i).findChild("GamePlayUI");
        ASSERT_NE(hud, nullptr);
        std::vector<engine::Button*> buttons;
        hud->getComponentsInChildren<engine::Button>(buttons, true);
        // Without this, a HUD in which no button was found would pass the loop below unchecked.
        ASSERT_FALSE(buttons.empty());
        for (engine::Button* b : buttons) {
            const engine::Rect r = b->object().getComponent<engine::UIElement>()->screenRect();
            // Two rectangles overlap when their ranges cross on both axes. The comparisons are
            // strict, so a button whose lower edge is exactly the banner's upper edge counts as
            // clear.
            const bool under = r.min.x < banner.max.x && banner.min.x < r.max.x && r.min.y < banner.max.y &&
                               banner.min.y < r.max.y;
            EXPECT_FALSE(under) << b->object().name() << " lies under the banner on a " << screen.x << "x" << screen.y
                                << " screen";
        }
    }
}

// Loads the shipped icon atlas once for all tests, in the same way as font().
const frontend::IconAtlas& icons() {
    static const std::shared_ptr<frontend::IconAtlas> a = [] {
        auto loaded = frontend::IconAtlas::load(sourceAssets() / frontend::UI_ICON_FILE);
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
        return loaded.ok() ? *loaded : nullptr;
    }();
    return *a;
}

// Every object of the scene, active or not, that carries a T.
template <class T>
std::vector<T*> everyInScene(engine::Engine& engine) {
    // One vector is handed to the search of every root in turn, so the result depends on
    // getComponentsInChildren adding to it and not replacing what it holds. The true asks for
    // inactive objects too.
    std::vector<T*> all;
    for (std::size_t i = 0; i < engine.rootCount(); ++i) engine.root(i).getComponentsInChildren<T>(all, true);
    return all;
}

// An icon name draws from the icon atlas; every other sprite has a look of
// its own or is an item picture.
TEST_F(ShippedScene, EverySpriteItNamesHasALookAnIconOrIsAnItemPicture) {
    // The item pictures have no look in code, so their names are gathered here as the third
    // accepted kind of sprite.
    std::set<std::string> pictures;
    for (const auto& item : assets.items) pictures.insert(item.image);
    for (auto* img : everyInScene<engine::Image>(engine)) {
        if (!img->sprite) continue;
        const std::string& name = img->sprite->name;
        // rfind with position 0 can only match at the very start, so this is a prefix test:
        // "icon_bag" passes and "big_icon_bag" does not. A name with the prefix must be in the
        // atlas; having a look or being an item picture does not excuse it.
        if (name.rfind("icon_", 0) == 0) EXPECT_TRUE(icons().find(name)) << "icon " << name << " is not in the atlas";
        else EXPECT_TRUE(frontend::spriteLook(name) || pictures.count(name)) << "sprite " << name;
    }
}

// Each HUD button shows its icon on its face beside its label, the two
// apart; the label keeps its text.
TEST_F(ShippedScene, EveryHudButtonShowsItsIconBesideItsLabel) {
    // The child objects are found by names built from the button's: "BagButton" leads to
    // "BagButtonIcon" and "BagButtonLabel". Renaming a button in the scene therefore means
    // renaming its two children and its row here.
    const struct {
        const char* button;
        const char* icon;
        const char* text;
    } cases[] = {
        {"OfferX2Button", "icon_x2", "x2"},         {"OfferAutoButton", "icon_auto", "AUTO"},
        {"OfferDualButton", "icon_dual", "2 HANDS"}, {"UpgradeButton", "icon_upgrade", "UP"},
        {"BagButton", "icon_bag", "BAG"},           {"FreeItemButton", "icon_free", "FREE ITEM"},
        {"SellButton", "icon_sell", "SELL"},        {"SettingsButton", "icon_settings", "SETTINGS"},
    };
    // Half a pixel of slack on each side, so that rounding in the layout does not count as leaving
    // the face.
    auto inside = [](const engine::Rect& inner, const engine::Rect& outer) {
        return inner.min.x >= outer.min.x - 0.5f && inner.max.x <= outer.max.x + 0.5f &&
               inner.min.y >= outer.min.y - 0.5f && inner.max.y <= outer.max.y + 0.5f;
    };
    for (const auto& c : cases) {
        engine::Object* b = nullptr; // offers may be hidden at start
        // Walks every image, hidden ones included, and compares the object's name. The loop does
        // not stop at a match, so of several images with one name the last would be taken; the
        // names in the table need to be unique in the scene.
        for (auto* img : everyInScene<engine::Image>(engine))
            if (img->object().name() == c.button) b = &img->object();
        ASSERT_NE(b, nullptr) << c.button;
        engine::Object* iconObj = b->findChild(std::string(c.button) + "Icon");
        ASSERT_NE(iconObj, nullptr) << c.button << "Icon";
        const auto* icon = iconObj->getComponent<engine::Image>();
        ASSERT_TRUE(icon && icon->sprite) << c.button;
        EXPECT_EQ(icon->sprite->name, c.icon);
        EXPECT_FALSE(icon->raycastTarget) << c.button << ": the icon must leave the tap to its button";
        const engine::Text* label = b->findChild(std::string(c.button) + "Label")->getComponent<engine::Text>();
        EXPECT_EQ(label->text, c.text);

        const engine::Rect button = b->getComponent<engine::Image>()->screenRect();
        // The face is taken as the button without its lowest tenth, where the lip shows. Screen y
        // points up, so it is min.y that is raised: a button from 50 to 150 has a face from 60 to
        // 150.
        const engine::Rect face{{button.min.x, button.min.y + button.height() * 0.1f}, button.max};
        const engine::Rect iconRect = icon->screenRect();
        EXPECT_TRUE(inside(iconRect, face)) << c.button << ": the icon is off the face";
        EXPECT_GE(iconRect.width(), 40.0f) << c.button << ": too small to read on a phone";
        // The label's drawn glyphs are on the face and clear of the icon.
        const auto quads = frontend::layoutText(font(), label->runs(), static_cast<float>(label->fontSize),
                                                label->alignment, label->screenRect());
        // An empty layout would skip the loop below and let a label that draws nothing pass.
        ASSERT_FALSE(quads.empty()) << c.button;
        for (const auto& q : quads) {
            EXPECT_TRUE(inside({q.min, q.max}, face)) << c.button << ": its label leaves the face";
            // Apart means separated on at least one axis: wholly left, right, below or above.
            // Edges that just touch are allowed. Each glyph is tested by itself, so a label may
            // run around its icon as long as no letter lands on it.
            const bool apart = q.max.x <= iconRect.min.x || q.min.x >= iconRect.max.x || q.max.y <= iconRect.min.y ||
                               q.min.y >= iconRect.max.y;
            EXPECT_TRUE(apart) << c.button << ": its label covers its icon";
        }
    }
}

// Every character the scene's labels show at start is one the atlas bakes
// (none falls back to '?'), and each visible one has ink.
TEST_F(ShippedScene, TheFontBakesEveryCharacterOfEveryLabel) {
    std::set<char32_t> used;
    // The inner loop has no step of its own: nextCodePoint reads one character from the text and
    // moves i past its bytes. A character of several UTF-8 bytes thus enters the set as one code
    // point.
    for (auto* text : everyInScene<engine::Text>(engine))
        for (std::size_t i = 0; i < text->text.size();) used.insert(frontend::nextCodePoint(text->text, i));
    // Guards the loop below against an empty or nearly empty set, with which it would prove
    // little.
    EXPECT_GT(used.size(), 30u) << "the scene's labels were not found";
    for (char32_t c : used) {
        // A line break only steers the layout and has no glyph. A space is treated differently two
        // lines on: it must be baked, since it has a width, but it is excused from having ink.
        if (c == '\n') continue;
        EXPECT_TRUE(frontend::FontAtlas::bakes(c)) << "U+" << std::hex << static_cast<unsigned>(c) << " is not baked";
        if (c == ' ') continue;
        const auto& g = font().glyph(c);
        EXPECT_TRUE(g.x1 > g.x0 && g.y1 > g.y0) << "U+" << std::hex << static_cast<unsigned>(c) << " has no ink";
    }
}

// ---- Font and text layout ---------------------------------------------------------------

TEST(FontAtlas, UnreadableFilesAreNamed) {
    testsupport::TempDir dir;
    // The stream is a temporary that is destroyed at the end of the statement, so the text is
    // flushed and the file closed before load opens it.
    std::ofstream(dir.file("bad.ttf")) << "this is not a font";
    const struct {
        std::filesystem::path file;
        const char* says;
    } cases[] = {{dir.file("missing.ttf"), "cannot be read"}, {dir.file("bad.ttf"), "not a TrueType font file"}};
    for (const auto& c : cases) {
        auto r = frontend::FontAtlas::load(c.file);
        ASSERT_FALSE(r.ok()) << c.file;
        // Each message has to carry both the path and the reason, so that a player's or a build's
        // log says which file to look at.
        EXPECT_NE(r.error().message.find(c.file.string()), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    }
}

// The window and the page start on the atlas baked ahead of time: it must be
// exactly what the shipped font bakes, byte for byte, or the game would draw
// other text than a bake at start gives.
TEST(FontAtlas, TheShippedAtlasIsAFreshBakeOfTheShippedFont) {
    const std::filesystem::path shipped = sourceAssets() / frontend::UI_FONT_ATLAS_FILE;
    std::ifstream in(shipped, std::ios::binary);
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of a string. The file is opened in binary, because a translated line
    // ending would spoil the byte comparison. If it cannot be opened the string is empty and the
    // comparison below fails.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared inside EXPECT_TRUE so that a mismatch prints the hint below and not two whole
    // atlases of binary data.
    EXPECT_TRUE(bytes == font().baked()) << shipped << " is not what " << frontend::UI_FONT_FILE
                                         << " bakes: run scripts/make-font-atlas";
    auto opened = frontend::FontAtlas::open(shipped);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    // The first star unwraps the result and the second the pointer, so this compares the contents
    // of two atlases and not their addresses.
    EXPECT_TRUE(**opened == font()) << "the baked atlas reads back different";
    // Only the rows down to the lowest glyph's field are kept, besides the
    // header and the glyphs' nine numbers each.
    float lowest = 0.0f;
    std::size_t glyphs = 0;
    // Finds the lowest texel row any glyph reaches, as a share of the atlas height (v grows
    // downwards), and counts the glyphs for the size limit below.
    for (char32_t c = 0; c <= 0xFF; ++c)
        if (frontend::FontAtlas::bakes(c)) {
            lowest = std::max(lowest, font().glyph(c).v1);
            ++glyphs;
        }
    // Turns that share into rows: v1 times the height, rounded up, plus the pad below the glyph
    // that holds the rest of its distance field, plus one row to spare. A v1 of 0.25 in an atlas
    // 1000 rows high would give 250 + SDF_PAD + 1.
    const auto rows = static_cast<std::size_t>(std::ceil(lowest * static_cast<float>(font().height()))) +
                      frontend::FontAtlas::SDF_PAD + 1;
    // The limit is one byte for each texel of the kept rows, 36 bytes for each glyph (nine numbers
    // of four bytes) and 64 bytes for the header. It is an upper bound only; the exact bytes are
    // already compared above.
    EXPECT_LE(bytes.size(), rows * static_cast<std::size_t>(font().width()) + glyphs * 9 * 4 + 64)
        << "the empty rows under the glyphs are kept";
    // A font file given where an atlas is expected is baked as before.
    auto baked = frontend::FontAtlas::open(sourceAssets() / frontend::UI_FONT_FILE);
    ASSERT_TRUE(baked.ok()) << baked.error().message;
    EXPECT_TRUE(**baked == font());
}

TEST(FontAtlas, DamagedBakedAtlasesAreNamed) {
    const std::string good = font().baked();
    // The format line is 23 bytes long, and the offsets of the damaged fields below are counted
    // from its end. A new format version has to be entered here and, one lower, in the older copy.
    const std::size_t header = std::string_view("iron-idle font atlas 3\n").size();
    // Damage that keeps every size and metric plausible, which only the
    // checksum sees: every 7th byte from 64 to 4000 overwritten (glyph
    // metrics and the first texel rows), and 20 bits flipped through the
    // texels. Each would start the game with blank or broken labels.
    std::string overwritten = good;
    for (std::size_t i = 64; i < 4000; i += 7) overwritten[i] = static_cast<char>(0x5A);
    std::string flipped = good;
    // The flips start in the middle of the file and lie 977 bytes apart, the last one 19 * 977 =
    // 18563 bytes further on, each in another bit than the one before. The atlas must stay larger
    // than about 37,000 bytes for the last index to be inside it.
    for (std::size_t k = 0; k < 20; ++k) flipped[good.size() / 2 + k * 977] ^= static_cast<char>(1 << (k % 8));
    std::string oneTexel = good;
    oneTexel[good.size() - 100] ^= 0x01;
    std::string older = good;
    // The replacement is as long as the line it replaces, so nothing after it moves and the
    // version is the only difference.
    older.replace(0, header, "iron-idle font atlas 2\n");
    std::string otherSize = good;
    const std::uint32_t twice = 2 * frontend::FontAtlas::ATLAS_SIZE; // an atlas of another size, the first field
    std::memcpy(otherSize.data() + header, &twice, sizeof twice);
    std::string notFinite = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three fields of four bytes come first, so the ascent starts 12 bytes after the format line,
    // at byte 35 of the file. memcpy is used because that offset is not aligned for a float.
    std::memcpy(notFinite.data() + header + 12, &nan, sizeof nan); // the ascent, after size, glyphs and rows
    // Each row is one damaged file and a piece of the message it must give. The header row keeps
    // five bytes after the format line, which is the first field and a single byte of the second.
    // The two size rows miss the right length by one byte, once short and once long.
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"other.atlas", "not an atlas", "not a baked font atlas"},
        {"header.atlas", good.substr(0, header + 5), "cut short in its header"},
        {"size.atlas", otherSize, "bake it again"},
        {"texels.atlas", good.substr(0, good.size() - 1), "not the size its header gives"},
        {"longer.atlas", good + "x", "not the size its header gives"},
        {"nan.atlas", notFinite, "not a finite number"},
        {"overwritten.atlas", overwritten, "do not match its checksum"},
        {"flipped.atlas", flipped, "do not match its checksum"},
        {"one-texel.atlas", oneTexel, "do not match its checksum"},
        {"older.atlas", older, "another format (version 2;"},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        std::ofstream(dir.file(c.name), std::ios::binary) << c.bytes;
        auto r = frontend::FontAtlas::open(dir.file(c.name));
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error().message.find(dir.file(c.name).string()), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    }
}

// The atlas holds distances: above one half inside a glyph's ink, below it
// outside, falling off across the pad around each glyph, so any scale finds
// the same edge.
TEST(FontAtlas, GlyphsAreDistanceFieldsAroundTheirInk) {
    const auto& atlas = font();
    // Reads the texel under a texture coordinate. The clamp keeps a coordinate of 1.0, or one
    // pushed slightly outside by the pad, within the image. The byte is scaled to 0..1, so that
    // 0.5 is the glyph's edge.
    auto texel = [&](float u, float v) {
        const int x = std::clamp(static_cast<int>(u * atlas.width()), 0, atlas.width() - 1);
        const int y = std::clamp(static_cast<int>(v * atlas.height()), 0, atlas.height() - 1);
        return atlas.pixels()[static_cast<std::size_t>(y) * atlas.width() + x] / 255.0f;
    };
    // These three are single strokes, so the middle of their box lies in the ink. A letter such as
    // O would have its hole there and fail the first check.
    for (char32_t c : {U'I', U'l', U'-'}) {
        const auto& g = atlas.glyph(c);
        const float midU = (g.u0 + g.u1) * 0.5f, midV = (g.v0 + g.v1) * 0.5f;
        const float pad = static_cast<float>(frontend::FontAtlas::SDF_PAD) / atlas.width();
        EXPECT_GT(texel(midU, midV), 0.6f) << "inside the stroke of " << static_cast<char>(c);
        // Both samples lie left of the ink box but still within the pad, at three and six tenths
        // of its width. The field must already be below the edge value at the nearer one, lower at
        // the farther one, and still above zero there.
        const float justOut = texel(g.u0 - pad * 0.3f, midV), farOut = texel(g.u0 - pad * 0.6f, midV);
        EXPECT_LT(justOut, 0.5f) << "left of " << static_cast<char>(c);
        EXPECT_LT(farOut, justOut) << "the field falls off away from " << static_cast<char>(c);
        EXPECT_GT(farOut, 0.0f) << "the pad holds the fall, not a cut";
    }
}

// A font size is the font's em, as a browser's font-size is: the capitals
// of Dosis stand 0.731 em tall (its cap height, 731 of 1000 units) and a
// line box, ascent to descent, is 1.264 em. Sizes that meant the line box
// drew every label a fifth smaller than it said.
TEST(FontAtlas, AFontSizeIsTheEmOfTheFont) {
    // A size of 100 lets the em fractions be read as pixels: 0.731 em is 73.1 and 1.264 em is
    // 126.4.
    const float size = 100.0f;
    const auto quads = frontend::layoutText(font(), {engine::TextRun{"H", glm::vec4(1.0f)}}, size,
                                            engine::TextAlignment::MiddleCenter, {{0.0f, 0.0f}, {400.0f, 400.0f}});
    ASSERT_EQ(quads.size(), 1u);
    // The height of the quad is that of the letter's ink, without the pad of its distance field;
    // with the pad it could not be compared with the cap height.
    EXPECT_NEAR(quads[0].max.y - quads[0].min.y, 73.1f, 3.0f) << "the cap height of a 100 px em, to a baked pixel";
    EXPECT_NEAR(font().lineHeight(size), 126.4f, 0.5f);
}

// A label keeps its size where it fits, breaks at a space where its box
// has room for another line, and is drawn smaller only where neither works.
TEST(FontAtlas, TextFitsItsBoxByBreakingThenShrinking) {
    const float size = 40.0f;
    // The boxes are built from what the font itself measures, so the cases keep their meaning if
    // the font's widths change.
    const float word = font().measure("Kettlebell", size), line = font().measure("Heavy Kettlebell", size);
    const float oneLine = font().lineHeight(size), twoLines = oneLine * 2.0f;
    struct Case {
        const char* text;
        glm::vec2 box;
        const char* drawn; // the text with its breaks
        bool smaller;
    };
    // In order: the line fits as it is; it is one word wide but two lines high, so the space
    // becomes a break; it is one word wide and one line high, so a break has no room and the text
    // shrinks unbroken; a single word has no space to break at; and a text that brings its own
    // break needs two lines where the box has one. The 2 extra pixels keep the fitting cases off
    // the exact limit.
    const Case cases[] = {
        {"Heavy Kettlebell", {line + 2.0f, oneLine}, "Heavy Kettlebell", false},
        {"Heavy Kettlebell", {word + 2.0f, twoLines}, "Heavy\nKettlebell", false},
        {"Heavy Kettlebell", {word + 2.0f, oneLine}, "Heavy Kettlebell", true},
        {"Kettlebell", {word * 0.5f, twoLines}, "Kettlebell", true},
        {"BUY\n$150", {line, oneLine}, "BUY\n$150", true},
    };
    for (const Case& c : cases) {
        const engine::Rect rect{{0.0f, 0.0f}, c.box};
        const auto fitted = frontend::fitText(font(), {{c.text, glm::vec4(1.0f)}}, size, rect);
        ASSERT_EQ(fitted.runs.size(), 1u);
        // A break takes the place of the space, so the text keeps its length: "Heavy Kettlebell"
        // turns into "Heavy\nKettlebell" with no space left at the end of the first line.
        EXPECT_EQ(fitted.runs[0].text, c.drawn) << c.text;
        EXPECT_EQ(fitted.fontSize < size, c.smaller) << c.text << " at " << fitted.fontSize;
        // Whatever it took, the drawn glyphs stay inside the box.
        for (const auto& q : frontend::layoutText(font(), fitted.runs, fitted.fontSize, engine::TextAlignment::MiddleCenter, rect)) {
            EXPECT_GE(q.min.x, rect.min.x - 1.0f) << c.text;
            EXPECT_LE(q.max.x, rect.max.x + 1.0f) << c.text;
        }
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
        // Starts beyond any real coordinate, so the first quad replaces all four values and the
        // loop ends with the box around the whole word's ink.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const auto& q : quads) {
            left = std::min(left, q.min.x);
            right = std::max(right, q.max.x);
            bottom = std::min(bottom, q.min.y);
            top = std::max(top, q.max.y);
        }
        // Measures how far the ink is from where its alignment wants it: from the named edge, or
        // between the two centres. For UpperLeft in this box that is left - 100 and, in the line
        // below, 300 - top.
        const float x = c.column == 0 ? left - rect.min.x : c.column == 2 ? rect.max.x - right : std::abs((left + right) * 0.5f - rect.center().x);
        const float y = c.row == 0 ? bottom - rect.min.y : c.row == 2 ? rect.max.y - top : std::abs((bottom + top) * 0.5f - rect.center().y);
        // One pixel outside the box is tolerated. The upper limits are loose, and looser in
        // height, because the ink is measured here while a line box also has room above the
        // capitals and below the baseline.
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
    // "Ab" and " c\nd" hold six characters; without the space and the break, A, b, c and d remain
    // as quads 0 to 3. The checks below rely on that order, with d alone on the second line.
    ASSERT_EQ(quads.size(), 4u); // spaces and line breaks draw nothing
    EXPECT_EQ(quads[0].colour, yellow);
    EXPECT_EQ(quads[1].colour, yellow);
    EXPECT_EQ(quads[2].colour, white);
    // Screen y points up, so a lower line has smaller values: the top of d must not rise more than
    // 4 pixels above the bottom of c.
    EXPECT_LT(quads[3].max.y, quads[2].min.y + 4.0f) << "the second line is below the first";
    // Characters outside the atlas are drawn as '?', never skipped.
    EXPECT_EQ(frontend::layoutText(font(), {{"\xe2\x9c\x93", white}}, 32.0f, engine::TextAlignment::MiddleCenter,
                                   {{0.0f, 0.0f}, {100.0f, 100.0f}}).size(), 1u);
}

// ---- The icon atlas ---------------------------------------------------------------------

TEST(IconAtlas, ShippedIconsAreOpaqueWhereTheyDraw) {
    const auto& atlas = icons();
    for (const char* name : {"icon_money", "icon_muscle", "icon_x2", "icon_auto", "icon_dual", "icon_upgrade", "icon_bag",
                             "icon_free", "icon_sell", "icon_settings"}) {
        const auto r = atlas.find(name);
        ASSERT_TRUE(r) << name;
        // The icon's centre area has solid colour; its corners are clear.
        auto alpha = [&](float u, float v) {
            // From texture coordinate to pixel; a pixel has four bytes and the fourth is its
            // alpha.
            const int x = static_cast<int>(u * atlas.width()), y = static_cast<int>(v * atlas.height());
            return atlas.pixels()[(static_cast<std::size_t>(y) * atlas.width() + x) * 4 + 3];
        };
        int solid = 0;
        for (int k = 0; k < 9; ++k) {
            // The nine samples form a grid at 0.3, 0.5 and 0.7 of the icon's width and height; k %
            // 3 picks the column and k / 3 the row. Three solid ones are enough, because an icon
            // may have gaps between its strokes.
            const float u = glm::mix(r->min.x, r->max.x, 0.3f + 0.2f * static_cast<float>(k % 3));
            const float v = glm::mix(r->max.y, r->min.y, 0.3f + 0.2f * static_cast<float>(k / 3));
            solid += alpha(u, v) > 200;
        }
        EXPECT_GE(solid, 3) << name << " is mostly empty";
        // The rectangle's min is the icon's lower left as drawn, while v grows down the picture,
        // so max.y is the smaller v. Adding to both coordinates therefore steps from the upper
        // left corner into the icon.
        EXPECT_EQ(alpha(r->min.x + 0.001f, r->max.y + 0.001f), 0) << name << " fills its corner";
    }
    EXPECT_FALSE(atlas.find("icon_none"));
}

TEST(IconAtlas, BadFilesAreNamedWithWhatIsWrong) {
    testsupport::TempDir dir;
    const std::string shipped = game::readTextFile(sourceAssets() / "ui" / "icons.png").value();
    // A good picture under the name the JSON texts use, so that the cases about the JSON cannot
    // fail over the image instead.
    std::ofstream(dir.file("icons.png"), std::ios::binary) << shipped;
    std::ofstream(dir.file("broken.png")) << "not a picture";
    // The file loaded and the file blamed differ when the description is good and the picture is
    // not: loading nopicture.json has to name gone.png. In the last row the icon starts at 500 and
    // is 64 wide, which ends at 564, past the edge of the shipped picture.
    const struct {
        const char* name;
        const char* json;      // nullptr: the file is missing
        const char* names;     // the file the message names
        const char* says;
    } cases[] = {
        {"missing.json", nullptr, "missing.json", "cannot be read"},
        {"garbled.json", "{ nope", "garbled.json", "not valid JSON"},
        {"noimage.json", R"({"icons": {"a": [0, 0, 8, 8]}})", "noimage.json", "\"image\""},
        {"noicons.json", R"({"image": "icons.png"})", "noicons.json", "\"icons\""},
        {"nopicture.json", R"({"image": "gone.png", "icons": {"a": [0, 0, 8, 8]}})", "gone.png", "cannot be read"},
        {"badpicture.json", R"({"image": "broken.png", "icons": {"a": [0, 0, 8, 8]}})", "broken.png", "not a PNG"},
        {"badrect.json", R"({"image": "icons.png", "icons": {"a": [0, 0, "8", 8]}})", "badrect.json", "icon \"a\""},
        {"outside.json", R"({"image": "icons.png", "icons": {"a": [500, 0, 64, 64]}})", "outside.json", "outside"},
    };
    for (const auto& c : cases) {
        if (c.json) std::ofstream(dir.file(c.name)) << c.json;
        auto r = frontend::IconAtlas::load(dir.file(c.name));
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error().message.find(dir.file(c.names).string()), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    }
}

// ---- The UI draw list ---------------------------------------------------------------------

class UiListTest : public ::testing::Test {
protected:
    // Puts an image on an object of its own, centred on a screen point: centre 200 and width 200
    // reach from 100 to 300. The component belongs to the engine, so the reference is good as long
    // as its object lives.
    engine::Image& image(const std::string& name, glm::vec2 centre, glm::vec2 size, const std::string& sprite) {
        engine::Object& o = engine.createObject(name);
        o.setPosition({centre, 0.0f});
        return o.addComponentWith<engine::Image>([&](engine::Image& i) {
            i.size = size;
            i.sprite = engine::makeSprite(sprite);
        });
    }
    // Builds a new list from the scene as it stands and steps nothing, so a changed field shows up
    // at once while input needs a frame first. The time feeds what moves by the clock, such as the
    // caret.
    std::vector<frontend::UiPrimitive> draw(double time = 0.0) {
        frontend::UiDrawList list;
        frontend::buildSceneUi(list, engine, font(), {}, time);
        return list.primitives;
    }
    engine::Engine engine;
};

TEST_F(UiListTest, ImagesFollowFillAlphaAndActivity) {
    engine::Image& bar = image("Bar", {200.0f, 100.0f}, {200.0f, 20.0f}, "bar");
    // The bar reaches from 100 to 300, so a quarter of its 200 pixels ends at 150, the value
    // checked below.
    bar.setFillAmount(0.25f);
    image("Gone", {0.0f, 0.0f}, {10.0f, 10.0f}, "blank").color.a = 0.0f;
    image("Hidden", {0.0f, 0.0f}, {10.0f, 10.0f}, "blank").object().setActive(false);
    const auto prims = draw();
    // The transparent image and the inactive one must add nothing at all, which leaves the bar as
    // the only primitive.
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_FLOAT_EQ(prims[0].rect.min.x, 100.0f);
    EXPECT_FLOAT_EQ(prims[0].rect.max.x, 150.0f) << "a quarter of the bar";
    EXPECT_EQ(prims[0].shape, frontend::UiShape::Rounded);
}

TEST_F(UiListTest, LaterObjectsAreDrawnOverEarlierOnes) {
    image("Hud", {50.0f, 50.0f}, {100.0f, 100.0f}, "button_green");
    image("Popup", {50.0f, 50.0f}, {100.0f, 100.0f}, "panel").color = {0.1f, 0.1f, 0.1f, 1.0f};
    const auto prims = draw();
    ASSERT_EQ(prims.size(), 4u) << "each a lip and a face";
    // Primitives 0 and 1 are the lip and face of Hud, 2 and 3 those of Popup. The green face comes
    // first and the darkened panel after it, so the panel covers it.
    EXPECT_GT(prims[1].colour.g, 0.5f);
    EXPECT_LT(prims[3].colour.g, 0.2f);
}

// A raised button is its lip and its face above it; held, the lip is gone
// and the face (and the label on it) sits where the lip was, a little
// darker; greyed, it loses its colour.
TEST_F(UiListTest, ButtonsLookRaisedPressedAndGreyed) {
    engine.createObject("EventSystem").addComponent<engine::EventSystem>();
    engine::Image& a = image("A", {100.0f, 100.0f}, {100.0f, 100.0f}, "button_green");
    engine::Button& button = a.object().addComponent<engine::Button>();
    button.targetGraphic = engine::Handle<engine::Image>(a);
    engine::Object& labelObj = a.object().createChild("ALabel");
    labelObj.setPosition({100.0f, 100.0f, 0.0f});
    labelObj.addComponentWith<engine::Text>([](engine::Text& t) {
        t.size = {100.0f, 100.0f};
        t.text = "I";
        t.fontSize = 40;
    });
    engine::runFixedFrames(engine, 1);
    // Leaves out the glyphs, so that the lip and the face can be counted whatever the label adds.
    auto shapes = [](const std::vector<frontend::UiPrimitive>& ps) {
        std::vector<frontend::UiPrimitive> out;
        std::copy_if(ps.begin(), ps.end(), std::back_inserter(out), [](auto& p) { return p.shape != frontend::UiShape::Glyph; });
        return out;
    };
    // The label is one letter and its glyph comes after its shadow, so the last primitive is the
    // letter itself. A longer text would make this the last letter only.
    auto letter = [](const std::vector<frontend::UiPrimitive>& ps) { return ps.back().rect; }; // the glyph over its shadow
    const auto normal = draw();
    button.interactable = false;
    const auto greyed = shapes(draw());
    // Restored before the press, so that the next drawing shows a held button and not a greyed
    // one.
    button.interactable = true;
    // Pressed and never released: the frame below handles the input, and the button is still held
    // when it is drawn.
    engine.input().press({100.0f, 100.0f});
    engine::runFixedFrames(engine, 1);
    const auto pressed = draw();

    const auto up = shapes(normal), down = shapes(pressed);
    ASSERT_EQ(up.size(), 2u) << "the lip, then the face";
    ASSERT_EQ(down.size(), 1u) << "the face only";
    ASSERT_EQ(greyed.size(), 2u);
    const frontend::UiPrimitive &lip = up[0], &face = up[1];
    EXPECT_EQ(face.shape, frontend::UiShape::KeyFace);
    EXPECT_LT(lip.colour.g, face.colour.g * 0.8f) << "the lip is darker than the face";
    EXPECT_LT(lip.rect.min.y, face.rect.min.y - 5.0f) << "the lip shows below the face";
    // The image is 100 high around y 100, from 50 to 150. Lip and face share that height: the lip
    // reaches the lower edge and the face the upper one.
    EXPECT_FLOAT_EQ(lip.rect.min.y, 50.0f);
    EXPECT_FLOAT_EQ(face.rect.max.y, 150.0f);

    // How far the face moves when held. With a face that starts at 60 over a lip that starts at 50
    // the drop is 10, and the label must move by the same amount or it would slide on the button.
    const float drop = face.rect.min.y - down[0].rect.min.y;
    EXPECT_GE(drop, 5.0f) << "pressed, the face moves down";
    EXPECT_FLOAT_EQ(down[0].rect.min.y, lip.rect.min.y) << "onto the lip's place";
    EXPECT_FLOAT_EQ(down[0].rect.height(), face.rect.height()) << "at its own size";
    EXPECT_LT(down[0].colour.g, face.colour.g) << "and a little darker";
    EXPECT_NEAR(letter(normal).min.y - letter(pressed).min.y, drop, 0.01f) << "the label moves with the face";
    EXPECT_NEAR(letter(normal).min.x, letter(pressed).min.x, 0.01f);

    // Green minus red stands for how colourful the face is; a pure grey gives 0. Greyed, less than
    // half of the difference may remain.
    EXPECT_LT(greyed[1].colour.g - greyed[1].colour.r, (face.colour.g - face.colour.r) * 0.5f)
        << "greyed loses its colour";
}

// A look without a lip still answers a press: darker and a little smaller.
TEST_F(UiListTest, FlatButtonsLookPressedSmaller) {
    engine.createObject("EventSystem").addComponent<engine::EventSystem>();
    engine::Image& a = image("A", {100.0f, 100.0f}, {100.0f, 100.0f}, "badge");
    engine::Button& button = a.object().addComponent<engine::Button>();
    button.targetGraphic = engine::Handle<engine::Image>(a);
    engine::runFixedFrames(engine, 1);
    const auto normal = draw();
    engine.input().press({100.0f, 100.0f});
    engine::runFixedFrames(engine, 1);
    const auto pressed = draw();
    // One primitive in either state: this look has no lip, so the press can only show in the
    // face's size and colour.
    ASSERT_EQ(normal.size(), 1u);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_LT(pressed[0].rect.width(), normal[0].rect.width());
    EXPECT_LT(pressed[0].colour.a * pressed[0].colour.r + pressed[0].colour.g, normal[0].colour.a * normal[0].colour.r + normal[0].colour.g + 1e-6f);
}

// A sprite the icon atlas holds draws as that icon, before any look of the
// same name.
TEST_F(UiListTest, IconSpritesDrawFromTheIconAtlas) {
    image("Coin", {50.0f, 50.0f}, {40.0f, 40.0f}, "icon_money");
    image("Plain", {150.0f, 50.0f}, {40.0f, 40.0f}, "icon_muscle");
    // min.y is larger than max.y on purpose, the way the icon atlas gives its rectangles, and both
    // corners must arrive in the primitive unchanged.
    const engine::Rect where{{0.25f, 0.5f}, {0.5f, 0.0f}};
    frontend::UiDrawList list;
    // This lookup takes the place of the atlas and knows icon_money alone. For icon_muscle it
    // returns nothing, which sends the drawing on to the look of that name.
    frontend::buildSceneUi(list, engine, font(), {}, 0.0,
                           [&](const std::string& s) { return s == "icon_money" ? std::optional(where) : std::nullopt; });
    ASSERT_EQ(list.primitives.size(), 2u);
    EXPECT_EQ(list.primitives[0].shape, frontend::UiShape::Icon);
    EXPECT_EQ(list.primitives[0].uvMin, where.min);
    EXPECT_EQ(list.primitives[0].uvMax, where.max);
    EXPECT_EQ(list.primitives[1].shape, frontend::UiShape::Circle) << "a name the atlas lacks keeps its look";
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
    // Four letters give four glyphs. With the shadow an ordinary label has, there would be eight.
    EXPECT_EQ(glyphs(empty), 4) << "the placeholder, without a shadow";
    EXPECT_LT(empty.back().colour.a, 0.6f) << "dimmed";
    field.focus();
    field.type("Al");
    // Only the time differs between these two drawings, so the one primitive that the second lacks
    // is the caret: shown at 0.1 seconds, hidden at 0.8.
    const auto typing = draw(0.1);
    const auto caretOff = draw(0.8);
    EXPECT_EQ(typing.size(), caretOff.size() + 1) << "the caret blinks";
    // The caret comes last in the list and so is drawn over the text.
    EXPECT_EQ(typing.back().shape, frontend::UiShape::Rect);
    // The label is centred on x 200, so its typed text ends to the right of that, where the caret
    // belongs.
    EXPECT_GT(typing.back().rect.min.x, 200.0f) << "after the centred text";
}

// ---- Overlays of the local services -------------------------------------------------------

class OverlayTest : public ::testing::Test {
protected:
    // Sets the simulated ads up for a test run in frames: with no load latency an ad is ready one
    // frame after it is asked for. The two subscriptions count events instead of setting flags, so
    // a reward given twice would show as 2.
    void SetUp() override {
        services = engine::installLocalServices(engine);
        services.ads->setLoadLatency(0.0);
        services.ads->setShowSeconds(1e9); // the overlay ends the show, as in the window
        services.ads->rewardedEvents.rewardReceived.subscribe(
            [this](const std::string&, const engine::AdReward&, const engine::AdInfo&) { ++rewards; });
        services.ads->rewardedEvents.hidden.subscribe([this](const std::string&, const engine::AdInfo&) { ++hidden; });
    }
    // Brings a rewarded ad onto the screen: load, a frame to become ready, show, a frame for the
    // overlay to notice. An ASSERT that fails in here leaves only this helper, and the calling
    // test runs on.
    void showRewarded() {
        services.ads->loadRewardedAd("unit");
        frame();
        ASSERT_TRUE(services.ads->isRewardedAdReady("unit"));
        services.ads->showRewardedAd("unit");
        frame();
        ASSERT_TRUE(overlays.adOnScreen(engine));
    }
    // The engine steps first and the overlay is updated after it with the engine's clock, so the
    // overlay sees the ads as they are at the end of that step.
    void frame() {
        engine::runFixedFrames(engine, 1);
        overlays.update(engine, engine.time().time());
    }
    void tap(glm::vec2 at) {
        // The release is sent only if the overlay took the press; a press it refused belongs to
        // the game, and so does its release.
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
    // Only the engine runs here, and the single frame after it tells the overlay the new time. The
    // countdown thus follows the clock and not the number of updates: about 3 of the 5 seconds are
    // left, more than the 2 checked.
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
    // Up to 360 frames, six seconds at 60 a second, for a video of five. The limit makes a video
    // that does not end fail the checks below instead of running forever.
    for (int i = 0; i < 6 * 60 && overlays.adOnScreen(engine); ++i) frame();
    // One more frame after the ad is gone, so that the counts below also show that nothing is
    // reported a second time.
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
    // The first primitive is the banner's own rectangle, with the rest drawn over it. It has to be
    // the same area that bannerRect gives, since the HUD test keeps the buttons clear of that one.
    EXPECT_EQ(list.primitives.front().rect, b);
    EXPECT_TRUE(overlays.press(engine, b.center(), screen));
    // The same column at y 600, above the banner: the overlay must refuse the press so that it
    // reaches the game.
    EXPECT_FALSE(overlays.press(engine, {b.center().x, 600.0f}, screen)) << "the game gets the rest";
}

TEST_F(OverlayTest, ASaveNoticeIsDrawnWhileSetAndTakesNoPresses) {
    const engine::Rect n = frontend::Overlays::saveNoticeRect(screen);
    // Draws the overlays into a new list and looks for a primitive with exactly this rectangle, so
    // it finds the notice's background by its place and not by its text.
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
    // An empty text takes the notice away, and no frame has to run before the next drawing shows
    // it.
    overlays.setSaveNotice("");
    EXPECT_FALSE(drawnAt(n));
}

} // namespace
