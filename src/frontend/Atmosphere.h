#pragma once
// The air around the scene, for the camera where it stands: the sky's
// colours and stars for its altitude, and the distance fog that fades far
// things into the horizon's haze. A lifter grows from a few feet to
// kilometres, and the camera backs off and climbs with it, so the sky goes
// from a bright day over the gym to the dark blue of the stratosphere and
// the black of space; the fog reaches from just behind the lifter (the
// camera stands ten near planes from it) to the far plane, so the world
// around fades into the sky where the far plane cuts it off.

#include <glm/vec3.hpp>

namespace frontend {

struct Atmosphere {
    glm::vec3 zenith{0.0f}; // the sky overhead
    glm::vec3 haze{0.0f};   // the horizon, the far ground and the fog
    float stars = 0.0f;     // 0 (none) .. 1
    float fogStart = 0.0f;  // distances from the eye
    float fogEnd = 0.0f;
};

// For a camera at `altitude` metres with the given clip planes.
Atmosphere atmosphereAt(float altitude, float nearPlane, float farPlane);

} // namespace frontend
