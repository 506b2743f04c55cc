#pragma once
// A picture shown by UI images. Scene data names it; a renderer resolves the
// name to pixels (a file in assets/ or a picture rendered from a model).

#include <memory>
#include <string>

namespace engine {

struct Sprite {
    std::string name;
};

using SpriteRef = std::shared_ptr<const Sprite>;

inline SpriteRef makeSprite(std::string name) {
    return std::make_shared<const Sprite>(Sprite{std::move(name)});
}

} // namespace engine
