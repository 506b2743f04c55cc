#include "frontend/FontAtlas.h"

#include "game/GameAssets.h"

// The library's definition is in platform/Stb.cpp.
#include <stb/stb_truetype.h>

#include <algorithm>

namespace frontend {

namespace {

constexpr char32_t ASCII_FIRST = 0x20, ASCII_LAST = 0x7E;
constexpr char32_t LATIN_FIRST = 0xA0, LATIN_LAST = 0xFF;
constexpr int ASCII_COUNT = ASCII_LAST - ASCII_FIRST + 1;
constexpr int LATIN_COUNT = LATIN_LAST - LATIN_FIRST + 1;

int glyphIndex(char32_t c) {
    if (c >= ASCII_FIRST && c <= ASCII_LAST) return static_cast<int>(c - ASCII_FIRST);
    if (c >= LATIN_FIRST && c <= LATIN_LAST) return ASCII_COUNT + static_cast<int>(c - LATIN_FIRST);
    return static_cast<int>('?' - ASCII_FIRST);
}

} // namespace

char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

engine::Result<std::shared_ptr<FontAtlas>> FontAtlas::load(const std::filesystem::path& file) {
    auto data = game::readTextFile(file);
    if (!data) return data.error();
    const std::string& bytes = *data;
    const auto* ttf = reinterpret_cast<const unsigned char*>(bytes.data());
    stbtt_fontinfo info;
    if (bytes.size() < 12 || stbtt_GetFontOffsetForIndex(ttf, 0) < 0 || !stbtt_InitFont(&info, ttf, 0))
        return engine::Error{file.string() + ": not a TrueType font file"};

    std::shared_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->_pixels.assign(static_cast<std::size_t>(ATLAS_SIZE) * ATLAS_SIZE, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas->_pixels.data(), ATLAS_SIZE, ATLAS_SIZE, 0, 2, nullptr))
        return engine::Error{file.string() + ": the font atlas cannot be set up"};
    stbtt_PackSetOversampling(&pack, 1, 1);
    std::vector<stbtt_packedchar> chars(ASCII_COUNT + LATIN_COUNT);
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = BAKE_PIXELS;
    ranges[0].first_unicode_codepoint_in_range = static_cast<int>(ASCII_FIRST);
    ranges[0].num_chars = ASCII_COUNT;
    ranges[0].chardata_for_range = chars.data();
    ranges[1].font_size = BAKE_PIXELS;
    ranges[1].first_unicode_codepoint_in_range = static_cast<int>(LATIN_FIRST);
    ranges[1].num_chars = LATIN_COUNT;
    ranges[1].chardata_for_range = chars.data() + ASCII_COUNT;
    const int packed = stbtt_PackFontRanges(&pack, ttf, 0, ranges, 2);
    stbtt_PackEnd(&pack);
    if (!packed) return engine::Error{file.string() + ": its glyphs do not fit the font atlas"};

    const float scale = stbtt_ScaleForPixelHeight(&info, BAKE_PIXELS);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas->_ascent = static_cast<float>(ascent) * scale;
    atlas->_descent = static_cast<float>(descent) * scale;
    atlas->_lineGap = static_cast<float>(gap) * scale;
    const float inv = 1.0f / static_cast<float>(ATLAS_SIZE);
    for (const stbtt_packedchar& pc : chars)
        atlas->_glyphs.push_back(Glyph{pc.xoff, pc.yoff, pc.xoff2, pc.yoff2, pc.x0 * inv, pc.y0 * inv, pc.x1 * inv,
                                       pc.y1 * inv, pc.xadvance});
    return atlas;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t c) const { return _glyphs[static_cast<std::size_t>(glyphIndex(c))]; }

float FontAtlas::lineHeight(float fontSize) const {
    return (_ascent - _descent + _lineGap) * fontSize / BAKE_PIXELS;
}

float FontAtlas::measure(std::string_view text, float fontSize) const {
    float pen = 0.0f;
    for (std::size_t i = 0; i < text.size();) pen += glyph(nextCodePoint(text, i)).advance;
    return pen * fontSize / BAKE_PIXELS;
}

std::vector<GlyphQuad> layoutText(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                                  engine::TextAlignment alignment, const engine::Rect& rect) {
    struct Piece {
        std::string_view text;
        glm::vec4 colour;
    };
    std::vector<std::vector<Piece>> lines(1);
    for (const engine::TextRun& run : runs) {
        std::string_view rest = run.text;
        for (;;) {
            const auto nl = rest.find('\n');
            lines.back().push_back({rest.substr(0, nl), run.color});
            if (nl == std::string_view::npos) break;
            lines.emplace_back();
            rest = rest.substr(nl + 1);
        }
    }

    using A = engine::TextAlignment;
    const int column = (alignment == A::UpperLeft || alignment == A::MiddleLeft || alignment == A::LowerLeft) ? 0
                       : (alignment == A::UpperRight || alignment == A::MiddleRight || alignment == A::LowerRight) ? 2
                                                                                                                 : 1;
    const int row = (alignment == A::UpperLeft || alignment == A::UpperCenter || alignment == A::UpperRight) ? 0
                    : (alignment == A::LowerLeft || alignment == A::LowerCenter || alignment == A::LowerRight) ? 2
                                                                                                               : 1;
    const float k = fontSize / FontAtlas::BAKE_PIXELS;
    const float lineH = font.lineHeight(fontSize);
    const float blockH = lineH * static_cast<float>(lines.size());
    const float blockTop = row == 0   ? rect.max.y
                           : row == 2 ? rect.min.y + blockH
                                      : rect.center().y + blockH * 0.5f;
    // The text's visible height inside a line is ascent - descent; the line
    // gap goes below it, so the first baseline is one ascent below the top.
    const float gap = lineH - (font.ascent() - font.descent()) * k;

    std::vector<GlyphQuad> out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float width = 0.0f;
        for (const Piece& p : lines[l]) width += font.measure(p.text, fontSize);
        float pen = column == 0 ? rect.min.x : column == 2 ? rect.max.x - width : rect.center().x - width * 0.5f;
        const float baseline = blockTop - gap * 0.5f - font.ascent() * k - lineH * static_cast<float>(l);
        for (const Piece& p : lines[l]) {
            for (std::size_t i = 0; i < p.text.size();) {
                const FontAtlas::Glyph& g = font.glyph(nextCodePoint(p.text, i));
                if (g.x1 > g.x0 && g.y1 > g.y0) {
                    GlyphQuad q;
                    q.min = {pen + g.x0 * k, baseline - g.y1 * k};
                    q.max = {pen + g.x1 * k, baseline - g.y0 * k};
                    q.uvMin = {g.u0, g.v1};
                    q.uvMax = {g.u1, g.v0};
                    q.colour = p.colour;
                    out.push_back(q);
                }
                pen += g.advance * k;
            }
        }
    }
    return out;
}

} // namespace frontend
