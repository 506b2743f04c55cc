#include "frontend/FontAtlas.h"

#include "game/GameAssets.h"
#include "platform/Crc32.h"

// The library's definition is in platform/Stb.cpp.
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {

namespace {

constexpr char32_t ASCII_FIRST = 0x20, ASCII_LAST = 0x7E;
constexpr char32_t LATIN_FIRST = 0xA0, LATIN_LAST = 0xFF;
constexpr int ASCII_COUNT = ASCII_LAST - ASCII_FIRST + 1;
constexpr int LATIN_COUNT = LATIN_LAST - LATIN_FIRST + 1;
// A baked atlas file: its name's extension and its first line.
constexpr std::string_view BAKED_EXTENSION = ".atlas";
constexpr std::string_view BAKED_MAGIC = "iron-idle font atlas 3\n";
// The first line without its version: an atlas of another version (an older
// one has no checksum) is baked again.
constexpr std::string_view MAGIC_STEM = "iron-idle font atlas ";
constexpr std::size_t CHECKSUM_BYTES = 4;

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

namespace {

// Squared distances to the nearest marked cell along one line
// (Felzenszwalb and Huttenlocher's lower envelope of parabolas): `f` holds 0
// for a marked cell and INF elsewhere on entry, or the squared distances
// found across the lines before; the squared distances on return. `d`, `v`
// and `z` are scratch.
constexpr float INF = 1e20f;

void distanceTransform1d(float* f, int n, std::vector<float>& d, std::vector<int>& v, std::vector<float>& z) {
    d.resize(static_cast<std::size_t>(n));
    v.resize(static_cast<std::size_t>(n));
    z.resize(static_cast<std::size_t>(n) + 1);
    int k = 0;
    v[0] = 0;
    z[0] = -INF;
    z[1] = INF;
    // z[0] is minus infinity, so k never passes below 0.
    for (int q = 1; q < n; ++q) {
        const float fq = f[q] + static_cast<float>(q * q);
        auto meet = [&](int p) { return (fq - (f[p] + static_cast<float>(p * p))) / static_cast<float>(2 * q - 2 * p); };
        float sx = meet(v[static_cast<std::size_t>(k)]);
        while (sx <= z[static_cast<std::size_t>(k)]) sx = meet(v[static_cast<std::size_t>(--k)]);
        ++k;
        v[static_cast<std::size_t>(k)] = q;
        z[static_cast<std::size_t>(k)] = sx;
        z[static_cast<std::size_t>(k) + 1] = INF;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<std::size_t>(k) + 1] < static_cast<float>(q)) ++k;
        const int p = v[static_cast<std::size_t>(k)];
        d[static_cast<std::size_t>(q)] = static_cast<float>((q - p) * (q - p)) + f[p];
    }
    std::copy(d.begin(), d.end(), f);
}

// Distances (in cells) from every cell of a w x h grid to the nearest cell
// where `marked` holds. Columns without a marked cell stay far and are
// skipped; each column is transformed in a contiguous copy.
std::vector<float> distanceField(const std::vector<std::uint8_t>& marked, int w, int h) {
    std::vector<float> f(marked.size());
    for (std::size_t i = 0; i < marked.size(); ++i) f[i] = marked[i] ? 0.0f : INF;
    std::vector<float> d, z, column(static_cast<std::size_t>(h));
    std::vector<int> v;
    for (int x = 0; x < w; ++x) {
        bool any = false;
        for (int y = 0; y < h; ++y) {
            column[static_cast<std::size_t>(y)] = f[static_cast<std::size_t>(y) * w + x];
            any = any || column[static_cast<std::size_t>(y)] == 0.0f;
        }
        if (!any) continue;
        distanceTransform1d(column.data(), h, d, v, z);
        for (int y = 0; y < h; ++y) f[static_cast<std::size_t>(y) * w + x] = column[static_cast<std::size_t>(y)];
    }
    for (int y = 0; y < h; ++y) distanceTransform1d(f.data() + static_cast<std::ptrdiff_t>(y) * w, w, d, v, z);
    for (float& x : f) x = std::sqrt(x);
    return f;
}

} // namespace

bool FontAtlas::bakes(char32_t c) {
    return (c >= ASCII_FIRST && c <= ASCII_LAST) || (c >= LATIN_FIRST && c <= LATIN_LAST);
}

engine::Result<std::shared_ptr<FontAtlas>> FontAtlas::load(const std::filesystem::path& file) {
    auto data = game::readTextFile(file);
    if (!data) return data.error();
    return bake(*data, file);
}

engine::Result<std::shared_ptr<FontAtlas>> FontAtlas::open(const std::filesystem::path& file) {
    auto data = game::readTextFile(file);
    if (!data) return data.error();
    if (file.extension() == BAKED_EXTENSION) return readBaked(*data, file);
    return bake(*data, file);
}

engine::Result<std::shared_ptr<FontAtlas>> FontAtlas::bake(const std::string& bytes,
                                                           const std::filesystem::path& file) {
    const auto* ttf = reinterpret_cast<const unsigned char*>(bytes.data());
    stbtt_fontinfo info;
    if (bytes.size() < 12 || stbtt_GetFontOffsetForIndex(ttf, 0) < 0 || !stbtt_InitFont(&info, ttf, 0))
        return engine::Error{file.string() + ": not a TrueType font file"};

    std::shared_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->_pixels.assign(static_cast<std::size_t>(ATLAS_SIZE) * ATLAS_SIZE, 0);
    const float scale = stbtt_ScaleForPixelHeight(&info, BAKE_PIXELS);
    const float fine = scale * static_cast<float>(OVERSAMPLE);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas->_ascent = static_cast<float>(ascent) * scale;
    atlas->_descent = static_cast<float>(descent) * scale;
    atlas->_lineGap = static_cast<float>(gap) * scale;
    // The em square at the baked scale: a label's font size is its em.
    atlas->_em = scale / stbtt_ScaleForMappingEmToPixels(&info, 1.0f);

    // Glyphs go on shelves, left to right, one texel apart.
    const float inv = 1.0f / static_cast<float>(ATLAS_SIZE);
    int shelfX = 1, shelfY = 1, shelfH = 0;
    std::vector<std::uint8_t> coverage, inside, outside;
    auto bake = [&](char32_t c) -> bool {
        const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, g, &advance, &bearing);
        Glyph out{0, 0, 0, 0, 0, 0, 0, 0, static_cast<float>(advance) * scale};
        int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
        stbtt_GetGlyphBitmapBox(&info, g, fine, fine, &fx0, &fy0, &fx1, &fy1);
        if (stbtt_IsGlyphEmpty(&info, g) || fx1 <= fx0 || fy1 <= fy0) {
            atlas->_glyphs.push_back(out);
            return true;
        }
        // The glyph's box in baked pixels, and the cell with the field's pad.
        const int x0 = static_cast<int>(std::floor(static_cast<float>(fx0) / OVERSAMPLE));
        const int y0 = static_cast<int>(std::floor(static_cast<float>(fy0) / OVERSAMPLE));
        const int x1 = static_cast<int>(std::ceil(static_cast<float>(fx1) / OVERSAMPLE));
        const int y1 = static_cast<int>(std::ceil(static_cast<float>(fy1) / OVERSAMPLE));
        const int cw = x1 - x0 + 2 * SDF_PAD, ch = y1 - y0 + 2 * SDF_PAD;
        if (shelfX + cw + 1 > ATLAS_SIZE) {
            shelfX = 1;
            shelfY += shelfH + 1;
            shelfH = 0;
        }
        if (shelfY + ch + 1 > ATLAS_SIZE) return false;

        // Rasterise finely, with the pad, then measure distances to the
        // outline on the fine grid and sample them at the baked texels.
        const int w = cw * OVERSAMPLE, h = ch * OVERSAMPLE;
        coverage.assign(static_cast<std::size_t>(w) * h, 0);
        const int ox = fx0 - (x0 - SDF_PAD) * OVERSAMPLE, oy = fy0 - (y0 - SDF_PAD) * OVERSAMPLE;
        stbtt_MakeGlyphBitmap(&info, coverage.data() + static_cast<std::ptrdiff_t>(oy) * w + ox, fx1 - fx0, fy1 - fy0,
                              w, fine, fine, g);
        inside.resize(coverage.size());
        outside.resize(coverage.size());
        for (std::size_t i = 0; i < coverage.size(); ++i) {
            inside[i] = coverage[i] >= 128;
            outside[i] = !inside[i];
        }
        const std::vector<float> toInside = distanceField(inside, w, h);
        const std::vector<float> toOutside = distanceField(outside, w, h);
        const float perFine = 0.5f / static_cast<float>(SDF_PAD * OVERSAMPLE);
        for (int ty = 0; ty < ch; ++ty) {
            for (int tx = 0; tx < cw; ++tx) {
                // The mean of the fine cells at the texel's centre (one
                // for an odd oversampling, the middle four for an even).
                constexpr int FIRST = (OVERSAMPLE - 1) / 2, LAST = OVERSAMPLE / 2;
                constexpr float CELLS = static_cast<float>((LAST - FIRST + 1) * (LAST - FIRST + 1));
                float sum = 0.0f;
                for (int fy = FIRST; fy <= LAST; ++fy)
                    for (int fx = FIRST; fx <= LAST; ++fx) {
                        const std::size_t i = static_cast<std::size_t>(ty * OVERSAMPLE + fy) * w +
                                              static_cast<std::size_t>(tx * OVERSAMPLE + fx);
                        // Half a fine cell puts the outline between cells.
                        sum += inside[i] ? toOutside[i] - 0.5f : -(toInside[i] - 0.5f);
                    }
                const float value = std::clamp(0.5f + sum / CELLS * perFine, 0.0f, 1.0f);
                atlas->_pixels[static_cast<std::size_t>(shelfY + ty) * ATLAS_SIZE + static_cast<std::size_t>(shelfX + tx)] =
                    static_cast<std::uint8_t>(std::lround(value * 255.0f));
            }
        }
        out.x0 = static_cast<float>(x0);
        out.y0 = static_cast<float>(y0);
        out.x1 = static_cast<float>(x1);
        out.y1 = static_cast<float>(y1);
        out.u0 = static_cast<float>(shelfX + SDF_PAD) * inv;
        out.v0 = static_cast<float>(shelfY + SDF_PAD) * inv;
        out.u1 = static_cast<float>(shelfX + cw - SDF_PAD) * inv;
        out.v1 = static_cast<float>(shelfY + ch - SDF_PAD) * inv;
        atlas->_glyphs.push_back(out);
        shelfX += cw + 1;
        shelfH = std::max(shelfH, ch);
        return true;
    };
    for (char32_t c = ASCII_FIRST; c <= ASCII_LAST; ++c)
        if (!bake(c)) return engine::Error{file.string() + ": its glyphs do not fit the font atlas"};
    for (char32_t c = LATIN_FIRST; c <= LATIN_LAST; ++c)
        if (!bake(c)) return engine::Error{file.string() + ": its glyphs do not fit the font atlas"};
    return atlas;
}

// The baked atlas file: the magic line, then little-endian 32-bit fields:
// the atlas's size, the glyph count and the texel rows kept; the ascent,
// descent and line gap; each glyph's nine numbers in Glyph's order; then
// the kept rows of texels, one byte each. The rows below the last glyph
// are zero and not kept. The last four bytes are the CRC-32 of all the
// bytes before them (the first line included), so the reader checks the
// file whole, whatever its size: damage anywhere in the texels, which no
// other check could see, is named instead of drawing blank or broken text.
std::string FontAtlas::baked() const {
    std::size_t rows = 0;
    for (std::size_t y = 0; y < static_cast<std::size_t>(ATLAS_SIZE); ++y) {
        const auto row = _pixels.begin() + static_cast<std::ptrdiff_t>(y * ATLAS_SIZE);
        if (std::any_of(row, row + ATLAS_SIZE, [](std::uint8_t v) { return v != 0; })) rows = y + 1;
    }
    std::string out(BAKED_MAGIC);
    const auto put = [&out](auto value) {
        static_assert(sizeof(value) == 4);
        char b[4];
        std::memcpy(b, &value, 4);
        out.append(b, 4);
    };
    put(static_cast<std::uint32_t>(ATLAS_SIZE));
    put(static_cast<std::uint32_t>(_glyphs.size()));
    put(static_cast<std::uint32_t>(rows));
    put(_ascent);
    put(_descent);
    put(_lineGap);
    put(_em);
    for (const Glyph& g : _glyphs)
        for (float v : {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance}) put(v);
    out.append(reinterpret_cast<const char*>(_pixels.data()), rows * ATLAS_SIZE);
    put(engine::crc32(out));
    return out;
}

engine::Result<std::shared_ptr<FontAtlas>> FontAtlas::readBaked(const std::string& bytes,
                                                                const std::filesystem::path& file) {
    const std::string where = file.string() + ": ";
    if (bytes.compare(0, MAGIC_STEM.size(), MAGIC_STEM) == 0 && bytes.compare(0, BAKED_MAGIC.size(), BAKED_MAGIC) != 0) {
        const std::string version = bytes.substr(MAGIC_STEM.size(), std::min<std::size_t>(bytes.find('\n'), 24) - MAGIC_STEM.size());
        return engine::Error{where + "a font atlas of another format (version " + version +
                             "; this game reads version 3, which ends with a checksum): bake it again "
                             "(scripts/make-font-atlas)"};
    }
    if (bytes.compare(0, BAKED_MAGIC.size(), BAKED_MAGIC) != 0)
        return engine::Error{where + "not a baked font atlas (scripts/make-font-atlas bakes one)"};
    if (bytes.size() < BAKED_MAGIC.size() + CHECKSUM_BYTES)
        return engine::Error{where + "the baked font atlas is cut short in its header"};
    const std::string_view body = std::string_view(bytes).substr(0, bytes.size() - CHECKSUM_BYTES);
    std::uint32_t checksum = 0;
    std::memcpy(&checksum, bytes.data() + body.size(), CHECKSUM_BYTES);
    std::size_t at = BAKED_MAGIC.size();
    bool shortRead = false;
    const auto take = [&](auto& value) {
        static_assert(sizeof(value) == 4);
        if (at + 4 > body.size()) {
            shortRead = true;
            return;
        }
        std::memcpy(&value, body.data() + at, 4);
        at += 4;
    };
    std::uint32_t size = 0, glyphs = 0, rows = 0;
    take(size);
    take(glyphs);
    take(rows);
    if (shortRead) return engine::Error{where + "the baked font atlas is cut short in its header"};
    if (size != static_cast<std::uint32_t>(ATLAS_SIZE) || glyphs != static_cast<std::uint32_t>(ASCII_COUNT + LATIN_COUNT) ||
        rows > size)
        return engine::Error{where + "the baked font atlas is " + std::to_string(size) + " texels with " +
                             std::to_string(glyphs) + " glyphs and " + std::to_string(rows) +
                             " rows, not this game's " + std::to_string(ATLAS_SIZE) + " with " +
                             std::to_string(ASCII_COUNT + LATIN_COUNT) + " glyphs: bake it again "
                             "(scripts/make-font-atlas)"};
    std::shared_ptr<FontAtlas> atlas(new FontAtlas());
    take(atlas->_ascent);
    take(atlas->_descent);
    take(atlas->_lineGap);
    take(atlas->_em);
    atlas->_glyphs.resize(glyphs);
    for (Glyph& g : atlas->_glyphs)
        for (float* v : {&g.x0, &g.y0, &g.x1, &g.y1, &g.u0, &g.v0, &g.u1, &g.v1, &g.advance}) take(*v);
    const std::size_t texels = static_cast<std::size_t>(rows) * ATLAS_SIZE;
    if (shortRead || body.size() - at != texels)
        return engine::Error{where + "the baked font atlas is " + std::to_string(bytes.size()) +
                             " bytes, not the size its header gives"};
    bool finite = std::isfinite(atlas->_ascent) && std::isfinite(atlas->_descent) && std::isfinite(atlas->_lineGap) &&
                  std::isfinite(atlas->_em) && atlas->_em > 0.0f;
    for (const Glyph& g : atlas->_glyphs)
        for (float v : {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance}) finite = finite && std::isfinite(v);
    if (!finite) return engine::Error{where + "the baked font atlas holds a metric that is not a finite number"};
    if (engine::crc32(body) != checksum)
        return engine::Error{where + "the baked font atlas is damaged (its bytes do not match its checksum): "
                                     "bake it again (scripts/make-font-atlas) or restore the file"};
    atlas->_pixels.assign(static_cast<std::size_t>(ATLAS_SIZE) * ATLAS_SIZE, 0);
    std::memcpy(atlas->_pixels.data(), body.data() + at, texels);
    return atlas;
}

bool FontAtlas::operator==(const FontAtlas& o) const {
    const auto same = [](const Glyph& a, const Glyph& b) { return std::memcmp(&a, &b, sizeof(Glyph)) == 0; };
    return _pixels == o._pixels && std::memcmp(&_ascent, &o._ascent, sizeof(float)) == 0 &&
           std::memcmp(&_descent, &o._descent, sizeof(float)) == 0 &&
           std::memcmp(&_lineGap, &o._lineGap, sizeof(float)) == 0 && std::memcmp(&_em, &o._em, sizeof(float)) == 0 &&
           std::equal(_glyphs.begin(), _glyphs.end(), o._glyphs.begin(), o._glyphs.end(), same);
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t c) const { return _glyphs[static_cast<std::size_t>(glyphIndex(c))]; }

float FontAtlas::lineHeight(float fontSize) const {
    return (_ascent - _descent + _lineGap) * bakedScale(fontSize);
}

float FontAtlas::measure(std::string_view text, float fontSize) const {
    float pen = 0.0f;
    for (std::size_t i = 0; i < text.size();) pen += glyph(nextCodePoint(text, i)).advance;
    return pen * bakedScale(fontSize);
}

namespace {

// The widest line and the number of lines of `runs` at `fontSize`.
std::pair<float, int> extent(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize) {
    float widest = 0.0f, line = 0.0f;
    int lines = 1;
    for (const engine::TextRun& run : runs) {
        std::string_view rest = run.text;
        for (;;) {
            const auto nl = rest.find('\n');
            line += font.measure(rest.substr(0, nl), fontSize);
            if (nl == std::string_view::npos) break;
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
            rest = rest.substr(nl + 1);
        }
    }
    return {std::max(widest, line), lines};
}

// Breaks lines wider than `width` at their last space that keeps the part
// before it within `width` (a word wider than the box stays whole).
std::vector<engine::TextRun> wrapped(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                                     float width) {
    std::vector<engine::TextRun> out = runs;
    float pen = 0.0f; // width of the current line so far
    for (engine::TextRun& run : out) {
        std::string& t = run.text;
        std::size_t lastSpace = std::string::npos;
        float penAtSpace = 0.0f;
        for (std::size_t i = 0; i < t.size();) {
            const std::size_t at = i;
            const char32_t c = nextCodePoint(t, i);
            if (c == '\n') {
                pen = 0.0f;
                lastSpace = std::string::npos;
                continue;
            }
            const float advance = font.measure(std::string_view(t).substr(at, i - at), fontSize);
            if (c == ' ') {
                lastSpace = at;
                penAtSpace = pen;
            }
            pen += advance;
            if (pen > width && lastSpace != std::string::npos) {
                t[lastSpace] = '\n';
                pen -= penAtSpace + font.measure(" ", fontSize);
                lastSpace = std::string::npos;
            }
        }
    }
    return out;
}

} // namespace

FittedText fitText(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                   const engine::Rect& rect) {
    const glm::vec2 box = rect.max - rect.min;
    auto tallness = [&](float size, int lines) {
        // Every line's height but the last one's gap below its ink.
        const float ink = (font.ascent() - font.descent()) * font.bakedScale(size);
        return font.lineHeight(size) * static_cast<float>(lines - 1) + ink;
    };
    auto [widest, lines] = extent(font, runs, fontSize);
    if (widest <= box.x && tallness(fontSize, lines) <= box.y) return {runs, fontSize};
    // Wrapped at the asked size, if the lines then fit.
    if (widest > box.x) {
        auto broken = wrapped(font, runs, fontSize, box.x);
        auto [w, n] = extent(font, broken, fontSize);
        if (w <= box.x && tallness(fontSize, n) <= box.y) return {std::move(broken), fontSize};
    }
    // Otherwise the lines as they are, smaller: widths and heights both grow
    // in proportion to the size.
    float k = 1.0f;
    if (widest > box.x && widest > 0.0f) k = std::min(k, box.x / widest);
    const float tall = tallness(fontSize, lines);
    if (tall > box.y && tall > 0.0f) k = std::min(k, box.y / tall);
    return {runs, fontSize * std::max(k, 0.0f)};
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
    const float k = font.bakedScale(fontSize);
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
                    q.pad = static_cast<float>(FontAtlas::SDF_PAD) * k;
                    q.uvPad = static_cast<float>(FontAtlas::SDF_PAD) / static_cast<float>(FontAtlas::ATLAS_SIZE);
                    out.push_back(q);
                }
                pen += g.advance * k;
            }
        }
    }
    return out;
}

} // namespace frontend
