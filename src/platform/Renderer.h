#pragma once
// The common base of the components that draw a mesh: which mesh (a kind
// name that the renderer resolves, like "body_male" or "dumbbell"), its
// colour and its box in the object's own space. Rendering only reads them.

#include "platform/Bounds.h"
#include "platform/Component.h"

#include <glm/mat4x4.hpp>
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
    // ancestor). Needs the component to be on an object. Carried again only
    // when the box or the object's world matrix changed (compared bit for
    // bit, so the kept box is the one carrying it afresh gives).
    Bounds worldBounds() const;

private:
    mutable bool _worldBoundsKept = false;
    mutable glm::mat4 _worldBoundsMatrix{1.0f};
    mutable Bounds _worldBoundsLocal;
    mutable Bounds _worldBounds;
};

} // namespace engine
