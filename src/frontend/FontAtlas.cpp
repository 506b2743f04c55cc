/*
 * Turns a font file into glyph metrics plus a texel atlas, and turns coloured text into positioned
 * quads that point into that atlas. An atlas comes either from baking a TrueType font or from
 * reading back the bytes that `baked` writes, so writer and reader must keep the same field order.
 * Text is decoded one code point at a time and mapped to a slot in the glyph table, whose metrics
 * are kept at the baked scale and multiplied up or down for each label. Fitting measures lines,
 * tries breaking them at spaces, then shrinks. Layout expects the runs and size that fitting
 * returns, since it neither wraps nor shrinks by itself.
 */
#include "frontend/FontAtlas.h"

#include "game/GameAssets.h"
#include "platform/Crc32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {

namespace {

// Both ends are included, giving 95 and 96 glyphs, 191 in all. The control codes between the
// ranges have no slot.
constexpr char32_t ASCII_FIRST = 0x20, ASCII_LAST = 0x7E;
constexpr char32_t LATIN_FIRST = 0xA0, LATIN_LAST = 0xFF;
constexpr int ASCII_COUNT = ASCII_LAST - ASCII_FIRST + 1;
constexpr int LATIN_COUNT = LATIN_LAST - LATIN_FIRST + 1;
// A baked atlas file: its name's extension and its first line.
constexpr std::string_view BAKED_EXTENSION = ".atlas";
// The digit must change whenever the layout written by `baked` changes, and the text up to it must
// stay equal to MAGIC_STEM, or `readBaked` can't tell an old atlas from a foreign file.
constexpr std::string_view BAKED_MAGIC = "iron-idle font atlas 3\n";
// The first line without its version: an atlas of another version (an older
// one has no checksum) is baked again.
constexpr std::string_view MAGIC_STEM = "iron-idle font atlas ";
constexpr std::size_t CHECKSUM_BYTES = 4;

// Gives the slot in `_glyphs`, where Latin-1 follows ASCII directly: 'A' (0x41) is slot 33, U+00E9
// is 95 + 73 = 168. Everything else falls to slot 31, the question mark, so the result stays
// within the 191 glyphs.
int glyphIndex(char32_t c) {
    if (c >= ASCII_FIRST && c <= ASCII_LAST) return static_cast<int>(c - ASCII_FIRST);
    if (c >= LATIN_FIRST && c <= LATIN_LAST) return ASCII_COUNT + static_cast<int>(c - LATIN_FIRST);
    return static_cast<int>('?' - ASCII_FIRST);
}

} // namespace

// `i` must be below the text's size, as the first byte is read unchecked. The lead byte's high
// bits give the number of continuation bytes, each adding six bits: C3 A9 starts with 3 and
// becomes (3 << 6) | 0x29 = U+00E9.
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
    // `i + extra` is the index of the sequence's last byte, so reaching the size means the text
    // ends inside the character.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Steps over the lead byte alone, so the byte that broke the sequence is decoded
            // afresh: C3 41 reads as U+FFFD and then 'A'.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool FontAtlas::bakes(char32_t c) {
    return (c >= ASCII_FIRST && c <= ASCII_LAST) || (c >= LATIN_FIRST && c <= LATIN_LAST);
}

// Bakes whatever the extension, unlike `open`; a baked atlas given here is treated as a TrueType
// font.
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

// The baked atlas file: the magic line, then little-endian 32-bit fields:
// the atlas's size, the glyph count and the texel rows kept; the ascent,
// descent and line gap; each glyph's nine numbers in Glyph's order; then
// the kept rows of texels, one byte each. The rows below the last glyph
// are zero and not kept. The last four bytes are the CRC-32 of all the
// bytes before them (the first line included), so the reader checks the
// file whole, whatever its size: damage anywhere in the texels, which no
// other check could see, is named instead of drawing blank or broken text.
std::string FontAtlas::baked() const {
    // Ends as one past the last row with ink. Blank rows between shelves are kept, because a later
    // inked row raises the count again; an atlas without ink gives 0.
    std::size_t rows = 0;
    for (std::size_t y = 0; y < static_cast<std::size_t>(ATLAS_SIZE); ++y) {
        const auto row = _pixels.begin() + static_cast<std::ptrdiff_t>(y * ATLAS_SIZE);
        if (std::any_of(row, row + ATLAS_SIZE, [](std::uint8_t v) { return v != 0; })) rows = y + 1;
    }
    std::string out(BAKED_MAGIC);
    // The assert stops a `size_t` or `double` from slipping in, which would shift every field
    // after it.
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
    // The em is a fourth metric after the line gap; `readBaked` takes it at this same place.
    put(_em);
    for (const Glyph& g : _glyphs)
        for (float v : {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance}) put(v);
    out.append(reinterpret_cast<const char*>(_pixels.data()), rows * ATLAS_SIZE);
    // The checksum is computed before `put` appends it, so it covers everything but itself.
    put(engine::crc32(out));
    return out;
}

// The checks run from general to specific: first line, header, exact length, finite metrics,
// checksum. A cut or outdated file is thus named as such before the checksum would call it
// damaged.
engine::Result<std::shared_ptr<FontAtlas>> FontAtlas::readBaked(const std::string& bytes,
                                                                const std::filesystem::path& file) {
    const std::string where = file.string() + ": ";
    if (bytes.compare(0, MAGIC_STEM.size(), MAGIC_STEM) == 0 && bytes.compare(0, BAKED_MAGIC.size(), BAKED_MAGIC) != 0) {
        // The stem is 21 characters long, so the cap of 24 quotes at most three characters of
        // version, even where the line has no end. For "... atlas 2" the newline is at 22 and the
        // version is "2".
        const std::string version = bytes.substr(MAGIC_STEM.size(), std::min<std::size_t>(bytes.find('\n'), 24) - MAGIC_STEM.size());
        return engine::Error{where + "a font atlas of another format (version " + version +
                             "; this game reads version 3, which ends with a checksum): bake it again "
                             "(scripts/make-font-atlas)"};
    }
    if (bytes.compare(0, BAKED_MAGIC.size(), BAKED_MAGIC) != 0)
        return engine::Error{where + "not a baked font atlas (scripts/make-font-atlas bakes one)"};
    // Needed before the subtraction below, which would wrap around on a shorter file.
    if (bytes.size() < BAKED_MAGIC.size() + CHECKSUM_BYTES)
        return engine::Error{where + "the baked font atlas is cut short in its header"};
    const std::string_view body = std::string_view(bytes).substr(0, bytes.size() - CHECKSUM_BYTES);
    std::uint32_t checksum = 0;
    std::memcpy(&checksum, bytes.data() + body.size(), CHECKSUM_BYTES);
    std::size_t at = BAKED_MAGIC.size();
    bool shortRead = false;
    // Past the end it sets `shortRead` and leaves the value alone, so a whole series of fields can
    // be taken and the flag tested once afterwards.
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
    // The glyph count must match because `glyph` indexes the table without a bounds check, and
    // `rows` may not exceed the atlas because that many rows are copied into it. Checking here
    // also keeps a wild count from reaching `resize`.
    if (size != static_cast<std::uint32_t>(ATLAS_SIZE) || glyphs != static_cast<std::uint32_t>(ASCII_COUNT + LATIN_COUNT) ||
        rows > size)
        return engine::Error{where + "the baked font atlas is " + std::to_string(size) + " texels with " +
                             std::to_string(glyphs) + " glyphs and " + std::to_string(rows) +
                             " rows, not this game's " + std::to_string(ATLAS_SIZE) + " with " +
                             std::to_string(ASCII_COUNT + LATIN_COUNT) + " glyphs: bake it again "
                             "(scripts/make-font-atlas)"};
    // Plain `new`, since the constructor is private and `make_shared` could not reach it.
    std::shared_ptr<FontAtlas> atlas(new FontAtlas());
    take(atlas->_ascent);
    take(atlas->_descent);
    take(atlas->_lineGap);
    take(atlas->_em);
    atlas->_glyphs.resize(glyphs);
    for (Glyph& g : atlas->_glyphs)
        for (float* v : {&g.x0, &g.y0, &g.x1, &g.y1, &g.u0, &g.v0, &g.u1, &g.v1, &g.advance}) take(*v);
    const std::size_t texels = static_cast<std::size_t>(rows) * ATLAS_SIZE;
    // What is left must be exactly the kept rows. The whole file is 6931 bytes plus 512 for each
    // row, so 256 rows make 138003.
    if (shortRead || body.size() - at != texels)
        return engine::Error{where + "the baked font atlas is " + std::to_string(bytes.size()) +
                             " bytes, not the size its header gives"};
    // The em must also be above zero, because `bakedScale` divides by it.
    bool finite = std::isfinite(atlas->_ascent) && std::isfinite(atlas->_descent) && std::isfinite(atlas->_lineGap) &&
                  std::isfinite(atlas->_em) && atlas->_em > 0.0f;
    for (const Glyph& g : atlas->_glyphs)
        for (float v : {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance}) finite = finite && std::isfinite(v);
    if (!finite) return engine::Error{where + "the baked font atlas holds a metric that is not a finite number"};
    if (engine::crc32(body) != checksum)
        return engine::Error{where + "the baked font atlas is damaged (its bytes do not match its checksum): "
                                     "bake it again (scripts/make-font-atlas) or restore the file"};
    // Clearing the full square first restores the rows that were not kept, so the result equals
    // the atlas that was written.
    atlas->_pixels.assign(static_cast<std::size_t>(ATLAS_SIZE) * ATLAS_SIZE, 0);
    std::memcpy(atlas->_pixels.data(), body.data() + at, texels);
    return atlas;
}

// Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, which `==` on floats would
// not. `Glyph` is nine floats with no padding, so no stray bytes take part.
bool FontAtlas::operator==(const FontAtlas& o) const {
    const auto same = [](const Glyph& a, const Glyph& b) { return std::memcmp(&a, &b, sizeof(Glyph)) == 0; };
    return _pixels == o._pixels && std::memcmp(&_ascent, &o._ascent, sizeof(float)) == 0 &&
           std::memcmp(&_descent, &o._descent, sizeof(float)) == 0 &&
           std::memcmp(&_lineGap, &o._lineGap, sizeof(float)) == 0 && std::memcmp(&_em, &o._em, sizeof(float)) == 0 &&
           std::equal(_glyphs.begin(), _glyphs.end(), o._glyphs.begin(), o._glyphs.end(), same);
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t c) const { return _glyphs[static_cast<std::size_t>(glyphIndex(c))]; }

// The descent is negative, so subtracting it adds its depth. With ascent 25, descent -7, no gap
// and an em of 24, size 12 gives 32 * 0.5 = 16.
float FontAtlas::lineHeight(float fontSize) const {
    return (_ascent - _descent + _lineGap) * bakedScale(fontSize);
}

// Advances are summed at the baked scale and scaled once, with no kerning. A '\n' would count as a
// question mark's width, so callers split lines first.
float FontAtlas::measure(std::string_view text, float fontSize) const {
    float pen = 0.0f;
    for (std::size_t i = 0; i < text.size();) pen += glyph(nextCodePoint(text, i)).advance;
    return pen * bakedScale(fontSize);
}

namespace {

// The widest line and the number of lines of `runs` at `fontSize`.
std::pair<float, int> extent(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize) {
    // `line` carries over from run to run, because a colour change does not end a line: "ab\nc"
    // followed by "d" is two lines, the second "cd". No runs at all still count as one line.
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
    // The last line has no '\n' after it, so its width is compared here.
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
        // Reset for each run because it indexes that run's text, while `pen` goes on across runs.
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
            // Noted before the width test, so a space that itself crosses the limit can become the
            // break.
            if (c == ' ') {
                lastSpace = at;
                penAtSpace = pen;
            }
            pen += advance;
            if (pen > width && lastSpace != std::string::npos) {
                // Replacing the space in place keeps the text's length, so `i` stays valid. The
                // new line starts with what followed the space: at 10 a character and a width of
                // 100, "hello world" overflows at 'd' with 110, and 110 - (50 + 10) leaves 50 for
                // "world".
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
        // Tried just for lines that are too wide, since breaking adds height. A word wider than
        // the box still fails the width test below and falls through to shrinking.
        auto broken = wrapped(font, runs, fontSize, box.x);
        auto [w, n] = extent(font, broken, fontSize);
        if (w <= box.x && tallness(fontSize, n) <= box.y) return {std::move(broken), fontSize};
    }
    // Otherwise the lines as they are, smaller: widths and heights both grow
    // in proportion to the size.
    float k = 1.0f;
    // The stricter side wins: in a box of 100 by 40, text 200 wide and 50 tall gives min(0.5,
    // 0.8), so size 20 becomes 10. The unbroken runs are returned in this case.
    if (widest > box.x && widest > 0.0f) k = std::min(k, box.x / widest);
    const float tall = tallness(fontSize, lines);
    if (tall > box.y && tall > 0.0f) k = std::min(k, box.y / tall);
    // An inverted rectangle would give a negative factor; it ends as size 0 instead.
    return {runs, fontSize * std::max(k, 0.0f)};
}

std::vector<GlyphQuad> layoutText(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                                  engine::TextAlignment alignment, const engine::Rect& rect) {
    struct Piece {
        std::string_view text;
        glm::vec4 colour;
    };
    // Splits as `extent` does, so both agree on the line count; an empty line keeps its place and
    // its height.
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
    // Screen y grows upwards, so the block hangs down from its top edge; text taller than the box
    // runs past it.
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
        // Half the line gap lies above the ink and half below. With top 100, gap 4, scaled ascent
        // 15 and line height 24, the baselines are 83 and 59.
        const float baseline = blockTop - gap * 0.5f - font.ascent() * k - lineH * static_cast<float>(l);
        for (const Piece& p : lines[l]) {
            for (std::size_t i = 0; i < p.text.size();) {
                const FontAtlas::Glyph& g = font.glyph(nextCodePoint(p.text, i));
                // A glyph without ink, such as the space, has an all-zero box: it gets no quad but
                // still moves the pen.
                if (g.x1 > g.x0 && g.y1 > g.y0) {
                    GlyphQuad q;
                    // Glyph boxes have y down, hence the swap: y0 = -20 and y1 = 0 at scale 0.5 on
                    // baseline 83 span 83 to 93. The v coordinates below are swapped to match, so
                    // `uvMin` belongs to the lower left corner.
                    q.min = {pen + g.x0 * k, baseline - g.y1 * k};
                    q.max = {pen + g.x1 * k, baseline - g.y0 * k};
                    q.uvMin = {g.u0, g.v1};
                    q.uvMax = {g.u1, g.v0};
                    q.colour = p.colour;
                    // The box itself is not grown here; these two give the same margin in screen
                    // pixels and in texture units (4 / 512).
                    q.pad = static_cast<float>(FontAtlas::SDF_PAD) * k;
                    q.uvPad = static_cast<float>(FontAtlas::SDF_PAD) / static_cast<float>(FontAtlas::ATLAS_SIZE);
                    out.push_back(q);
                }
                // The same advances that `measure` summed, so aligned lines end where their width
                // said.
                pen += g.advance * k;
            }
        }
    }
    return out;
}

} // namespace frontend
