#pragma once
// A box-shaped collider: a box in the object's own space. The game reads
// only its world box (the camera rig fits the view to it).

#include "platform/Bounds.h"
#include "platform/Component.h"

#include <glm/vec3.hpp>

namespace engine {

class BoxCollider : public Behaviour<BoxCollider> {
public:
    glm::vec3 center{0.0f}; // centre of the box in the object's own space
    glm::vec3 size{1.0f};   // full size of the box in the object's own space

    // The axis-aligned world box around the local box carried through the
    // object's full transform.
    Bounds worldBounds() const;
};

} // namespace engine
