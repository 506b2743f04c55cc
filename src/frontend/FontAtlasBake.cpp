// Baking a TrueType font into the atlas, with stb_truetype. The window, the
// headless build and iron-bake-font-atlas bake; the web build reads the atlas
// baked ahead of time only and leaves this file, and stb_truetype with it,
// out of its module.
#include "frontend/FontAtlas.h"

// stb_truetype's one definition: only the baking uses it.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace frontend {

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
    // In the glyphs' order: the ASCII range, then Latin-1.
    for (char32_t c = 0; c <= 0xFF; ++c)
        if (bakes(c) && !bake(c)) return engine::Error{file.string() + ": its glyphs do not fit the font atlas"};
    return atlas;
}

} // namespace frontend
