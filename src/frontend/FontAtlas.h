#pragma once
// A font baked once into a single-channel signed-distance atlas, and the
// layout of text labels with it. No graphics calls here: the renderer
// uploads `pixels()` and draws the quads `layoutText` gives.
//
// The atlas holds printable ASCII and Latin-1 (U+0020..U+007E and
// U+00A0..U+00FF); any other character is drawn as '?'. Each glyph is
// rasterised by stb_truetype at OVERSAMPLE times BAKE_PIXELS and turned into
// distances to its outline: a texel holds 0.5 on the outline, more inside,
// less outside, changing by 0.5 over SDF_PAD baked pixels. The shader finds
// the edge at every scale, so text is sharp from the smallest label to the
// largest on any screen density; glyphs are scaled to each label's size.

#include "platform/Result.h"
#include "platform/ui/ColorMarkup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace frontend {

// One glyph to draw: a screen rectangle (y up) and its place in the atlas
// (texture coordinates, v down from the atlas's first row).
struct GlyphQuad {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    glm::vec4 colour{1.0f};
    // How far the distance field reaches past the glyph's box: in screen
    // pixels, and in texture coordinates. A shader that draws outlines or
    // soft shadows draws the box grown by it.
    float pad = 0.0f;
    float uvPad = 0.0f;
};

class FontAtlas {
public:
    // The smallest bake that draws text as well as a larger one: the field
    // is interpolated between texels, so the largest labels (the title and
    // the money, three screen pixels a texel on a dense phone) keep clean
    // edges, and this rounded face's finest detail, the dot in its zero,
    // still spans texels (at 28 pixels it turns into a dash). Every texel
    // is download before the first frame (docs/performance.md measures it).
    static constexpr int ATLAS_SIZE = 512; // the glyphs at BAKE_PIXELS fill about half of it
    static constexpr float BAKE_PIXELS = 32.0f;
    // Baked pixels of distance kept around each glyph: 0.16 em. The field
    // must reach past the widest ink the UI draws around a glyph, its
    // shadow (the glyph made bolder and softened, UiDrawList::addText),
    // which at the smallest label, 12 px on a screen of one pixel a CSS
    // pixel, fades out within the pad.
    static constexpr int SDF_PAD = 4;
    static constexpr int OVERSAMPLE = 3;   // the rasterisation the distances are measured on

    // Reads and bakes a TrueType file; the error names the file and what is
    // wrong with it.
    static engine::Result<std::shared_ptr<FontAtlas>> load(const std::filesystem::path& file);
    // Reads an atlas baked ahead of time (a file named *.atlas holding
    // `baked()`'s bytes, written by the iron-bake-font-atlas tool), or bakes
    // any other file as a TrueType font: the game starts on the baked atlas,
    // without the distance fields a slow device spends a tenth of a second
    // or more on. The error names the file and what is wrong with it. The
    // web build reads baked atlases only: there `load`, and `open` of any
    // other file, give an error saying so (frontend/web/BakedOnly.cpp).
    static engine::Result<std::shared_ptr<FontAtlas>> open(const std::filesystem::path& file);
    // The atlas as a file `open` reads back to an equal atlas: the glyphs'
    // metrics and the texel rows down to the last one a glyph uses, closed
    // by a checksum of all of it that `open` checks.
    std::string baked() const;
    // The same texels and the same metrics, bit for bit.
    bool operator==(const FontAtlas& other) const;

    int width() const { return ATLAS_SIZE; }
    int height() const { return ATLAS_SIZE; }
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }

    // A font size is the em of the font in pixels, as in CSS and every UI
    // toolkit (not the height of its line box, which is the ascent less the
    // descent and for this font a quarter taller): the scale from the baked
    // metrics (at BAKE_PIXELS of line box) to a label of that size.
    float bakedScale(float fontSize) const { return fontSize / _em; }
    float emAtBake() const { return _em; }
    // Distance between two baselines at a font size, in pixels.
    float lineHeight(float fontSize) const;
    // The width of one line of text (no '\n') at a font size.
    float measure(std::string_view utf8, float fontSize) const;

    struct Glyph {
        float x0, y0, x1, y1;     // the glyph's box from the pen at the baseline, y down, at BAKE_PIXELS
        float u0, v0, u1, v1;     // texture coordinates of that box (the field reaches SDF_PAD past it)
        float advance;
    };
    const Glyph& glyph(char32_t c) const;
    // Whether the atlas bakes `c` itself (otherwise it draws as '?').
    static bool bakes(char32_t c);
    float ascent() const { return _ascent; }   // at BAKE_PIXELS of line box, positive
    float descent() const { return _descent; } // at BAKE_PIXELS, negative

private:
    FontAtlas() = default;
    static engine::Result<std::shared_ptr<FontAtlas>> bake(const std::string& bytes, const std::filesystem::path& file);
    static engine::Result<std::shared_ptr<FontAtlas>> readBaked(const std::string& bytes,
                                                                const std::filesystem::path& file);
    std::vector<std::uint8_t> _pixels;
    std::vector<Glyph> _glyphs; // ASCII range first, then Latin-1
    float _ascent = 0.0f, _descent = 0.0f, _lineGap = 0.0f;
    float _em = BAKE_PIXELS; // the em square at the baked scale
};

// The next code point of UTF-8 text at `i` (advanced past it); a malformed
// byte reads as U+FFFD and advances by one.
char32_t nextCodePoint(std::string_view text, std::size_t& i);

// The glyphs of coloured runs, split into lines at '\n', placed inside
// `rect` as `alignment` says, at `fontSize`; the coordinates are in the
// same pixels as the rectangle.
// Text made to fit its box: lines wider than the box break at spaces
// while the box has room for more lines, and what still does not fit is
// drawn smaller (shrink to fit); never larger than asked.
struct FittedText {
    std::vector<engine::TextRun> runs; // the runs with the line breaks added
    float fontSize = 0.0f;
};
FittedText fitText(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                   const engine::Rect& rect);

std::vector<GlyphQuad> layoutText(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                                  engine::TextAlignment alignment, const engine::Rect& rect);

} // namespace frontend
