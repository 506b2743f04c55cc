/*
 * Computes the box anew on each call from the current transform.
 */
#include "platform/BoxCollider.h"

#include "platform/Object.h"

namespace engine {

Bounds BoxCollider::worldBounds() const {
    return Bounds::fromCenterSize(center, size).transformed(object().localToWorld());
}

} // namespace engine
