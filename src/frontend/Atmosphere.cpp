#include "frontend/Atmosphere.h"

#include <glm/common.hpp>
#include <glm/exponential.hpp>

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

float smoothstep(float lo, float hi, float x) {
    const float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

Atmosphere atmosphereAt(float altitude, float nearPlane, float farPlane) {
    // Through the decades of altitude: a day sky up to about 600 m, the
    // deep blue of the upper air by 20 km; stars from about 4 km on.
    const float decade = std::log10(std::max(altitude, 1.0f));
    const float high = smoothstep(2.8f, 4.3f, decade);
    Atmosphere a;
    a.zenith = glm::mix(glm::vec3(0.27f, 0.56f, 0.93f), glm::vec3(0.01f, 0.02f, 0.07f), high);
    a.haze = glm::mix(glm::vec3(0.80f, 0.90f, 0.98f), glm::vec3(0.30f, 0.45f, 0.75f), high);
    a.stars = smoothstep(3.6f, 4.4f, decade);
    // The camera stands ten near planes from the lifter it fits; the fog
    // starts a little behind the lifter (well before the far plane) and is
    // whole at the far plane.
    const float lifter = nearPlane * 10.0f;
    a.fogEnd = std::max(farPlane, lifter * 1.01f);
    a.fogStart = std::min(lifter * 1.05f, lifter + 0.3f * (a.fogEnd - lifter));
    return a;
}

} // namespace frontend
