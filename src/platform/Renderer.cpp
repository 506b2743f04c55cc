#include "platform/Renderer.h"

#include "platform/Object.h"

namespace engine {

Bounds Renderer::worldBounds() const { return localBounds.transformed(object().localToWorld()); }

} // namespace engine
