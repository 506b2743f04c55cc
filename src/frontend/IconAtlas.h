#pragma once
// The HUD's icons: one RGBA picture and the rectangle of every icon in it,
// made by scripts/make_ui_icons.py (assets/ui/icons.json names the picture
// beside it). No graphics calls here: the renderer uploads `pixels()` and
// draws the rectangles `find` gives.
//
// icons.json: {"image": "icons.png", "size": [w, h],
//              "icons": {"icon_money": [x, y, w, h], ...}}, in pixels from
// the picture's top-left corner.

#include "platform/Result.h"
#include "platform/ui/UIElement.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

class IconAtlas {
public:
    // Reads the rectangles and their picture; the error names the file and
    // what is wrong with it.
    static engine::Result<std::shared_ptr<IconAtlas>> load(const std::filesystem::path& jsonFile);

    int width() const { return _width; }
    int height() const { return _height; }
    // RGBA with the colours multiplied by alpha, the top row first.
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }

    // An icon's rectangle in texture coordinates, min at its bottom-left
    // corner (v runs down the picture, so min.y > max.y); none for a name
    // the atlas does not hold.
    std::optional<engine::Rect> find(std::string_view name) const;
    const std::map<std::string, engine::Rect, std::less<>>& icons() const { return _icons; }

private:
    IconAtlas() = default;
    int _width = 0, _height = 0;
    std::vector<std::uint8_t> _pixels;
    std::map<std::string, engine::Rect, std::less<>> _icons;
};

} // namespace frontend
