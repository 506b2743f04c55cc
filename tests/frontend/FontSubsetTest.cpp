// The web build ships the game's font cut down to the glyphs the atlas
// bakes (cmake/FontSubset.cmake). The cut must not change a pixel: the
// atlas baked from it is the atlas baked from the whole font, glyph for
// glyph. A glyph the atlas starts to bake, missing from the cut, fails here.
#include "frontend/FontAtlas.h"
#include "frontend/FrameRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(FontSubset, BakesTheSameAtlasAsTheWholeFont) {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    const auto whole = frontend::FontAtlas::load(std::filesystem::path(src ? src : ".") / "assets" / frontend::UI_FONT_FILE);
    const auto cut = frontend::FontAtlas::load(IRON_FONT_SUBSET);
    ASSERT_TRUE(whole.ok()) << whole.error().message;
    ASSERT_TRUE(cut.ok()) << cut.error().message;
    EXPECT_LT(std::filesystem::file_size(IRON_FONT_SUBSET), 100'000u) << "the cut keeps more than the atlas needs";

    EXPECT_TRUE((*whole)->pixels() == (*cut)->pixels()) << "the atlas baked from the cut font differs";
    EXPECT_EQ((*whole)->lineHeight(40.0f), (*cut)->lineHeight(40.0f));
    for (char32_t c = 0x20; c <= 0xFF; ++c) {
        if (c > 0x7E && c < 0xA0) continue;
        const auto& a = (*whole)->glyph(c);
        const auto& b = (*cut)->glyph(c);
        EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.advance == b.advance &&
                    a.u0 == b.u0 && a.v0 == b.v0)
            << "glyph U+" << std::hex << static_cast<unsigned>(c) << " differs";
    }
}

} // namespace
