/*
 * Keeps the last world box beside the matrix and local box it came from, so an unchanged object
 * costs two memory comparisons instead of a new transform.
 */
#include "platform/Renderer.h"

#include "platform/Object.h"

#include <cstring>

namespace engine {

Bounds Renderer::worldBounds() const {
    const glm::mat4& world = object().localToWorld();
    if (!_worldBoundsKept || std::memcmp(&world, &_worldBoundsMatrix, sizeof world) != 0 ||
        std::memcmp(&localBounds, &_worldBoundsLocal, sizeof localBounds) != 0) {
        _worldBounds = localBounds.transformed(world);
        _worldBoundsMatrix = world;
        _worldBoundsLocal = localBounds;
        _worldBoundsKept = true;
    }
    return _worldBounds;
}

} // namespace engine
