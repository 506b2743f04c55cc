#pragma once
// The common base of the components that draw a mesh: which mesh (a kind
// name that the renderer resolves, like "body_male" or "dumbbell"), its
// colour and its box in the object's own space. Rendering only reads them.

#include "platform/Bounds.h"
#include "platform/Component.h"

#include <glm/vec4.hpp>

#include <string>

namespace engine {

class Renderer : public Component {
public:
    std::string mesh;               // the mesh kind name; empty draws nothing
    glm::vec4 color{1.0f};          // RGBA tint, opaque white by default
    bool castShadows = true;        // whether it is drawn into the key light's shadow
    Bounds localBounds{{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}}; // in the object's own space

    // The axis-aligned world box around `localBounds` carried through the
    // object's full transform (position, rotation and scale of every
    // ancestor). Needs the component to be on an object.
    Bounds worldBounds() const;
};

} // namespace engine
