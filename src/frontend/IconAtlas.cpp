/*
 * Loads the icon sheet in one pass: the JSON text is checked, the picture beside it is decoded,
 * and its colours are multiplied by alpha before the pixel rectangles become texture coordinates.
 * The picture comes first because its size bounds and scales every rectangle. A failure at any
 * step returns an error and no atlas, so a caller never holds a half-filled one, and `find`
 * afterwards only reads.
 */
#include "frontend/IconAtlas.h"

#include "game/GameAssets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
// The library's definition is in platform/Stb.cpp.
#include <stb/stb_image.h>

namespace frontend {

engine::Result<std::shared_ptr<IconAtlas>> IconAtlas::load(const std::filesystem::path& jsonFile) {
    auto text = game::readTextFile(jsonFile);
    if (!text) return text.error();
    const std::string where = jsonFile.string() + ": ";
    // The `false` turns exceptions off, so broken text comes back as a discarded value that the
    // next line tests.
    const auto root = nlohmann::json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return engine::Error{where + "not valid JSON"};
    const auto image = root.find("image");
    const auto icons = root.find("icons");
    if (image == root.end() || !image->is_string() || image->get<std::string>().empty())
        return engine::Error{where + "\"image\" must name the icons' picture"};
    if (icons == root.end() || !icons->is_object() || icons->empty())
        return engine::Error{where + "\"icons\" must map icon names to [x, y, w, h]"};

    const std::filesystem::path pictureFile = jsonFile.parent_path() / image->get<std::string>();
    auto bytes = game::readTextFile(pictureFile);
    if (!bytes) return bytes.error();
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which the four-byte steps below depend
    // on.
    stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                             static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    if (!decoded) return engine::Error{pictureFile.string() + ": not a PNG picture (" + stbi_failure_reason() + ")"};

    std::shared_ptr<IconAtlas> atlas(new IconAtlas());
    atlas->_width = w;
    atlas->_height = h;
    atlas->_pixels.assign(decoded, decoded + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(decoded);
    for (std::size_t i = 0; i < atlas->_pixels.size(); i += 4) {
        const unsigned a = atlas->_pixels[i + 3];
        // Adding 127 rounds to the nearest value: 3 at alpha 128 is 1.506, and (384 + 127) / 255
        // gives 2 rather than 1.
        for (std::size_t k = 0; k < 3; ++k)
            atlas->_pixels[i + k] = static_cast<std::uint8_t>((atlas->_pixels[i + k] * a + 127) / 255);
    }

    for (const auto& [name, r] : icons->items()) {
        const bool fourNumbers = r.is_array() && r.size() == 4 &&
                                 std::all_of(r.begin(), r.end(), [](const auto& v) { return v.is_number_integer(); });
        if (!fourNumbers) return engine::Error{where + "icon \"" + name + "\" must be [x, y, w, h] in whole pixels"};
        const int x = r[0], y = r[1], iw = r[2], ih = r[3];
        if (x < 0 || y < 0 || iw <= 0 || ih <= 0 || x + iw > w || y + ih > h)
            return engine::Error{where + "icon \"" + name + "\" lies outside its " + std::to_string(w) + " x " +
                                 std::to_string(h) + " picture " + pictureFile.filename().string()};
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        // The icon's lower edge, y + ih, goes into min: [16, 0, 16, 16] in a 64 x 64 picture gives
        // min (0.25, 0.25) and max (0.5, 0).
        atlas->_icons[name] = engine::Rect{{static_cast<float>(x) / fw, static_cast<float>(y + ih) / fh},
                                           {static_cast<float>(x + iw) / fw, static_cast<float>(y) / fh}};
    }
    return atlas;
}

std::optional<engine::Rect> IconAtlas::find(std::string_view name) const {
    const auto it = _icons.find(name);
    if (it == _icons.end()) return std::nullopt;
    return it->second;
}

} // namespace frontend
