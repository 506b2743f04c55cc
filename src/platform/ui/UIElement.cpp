/*
 * Derives an element's rectangle from its object's position and scale.
 */
#include "platform/ui/UIElement.h"

#include "platform/Object.h"

#include <glm/common.hpp>

namespace engine {

Rect UIElement::screenRect() const {
    const Object& o = object();
    const glm::vec2 at{o.position()};
    const glm::vec2 scaled = size * glm::vec2(o.lossyScale());
    const glm::vec2 a = at - pivot * scaled;
    const glm::vec2 b = a + scaled;
    // With size 100, pivot 0 and scale -1 at x 50, a is 50 and b is -50; min and max reorder them.
    return Rect{glm::min(a, b), glm::max(a, b)};
}

} // namespace engine
