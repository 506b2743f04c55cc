/*
 * Picks the main camera and converts points between world and screen. Both directions share one
 * view frame, with the camera looking along +z, and the same field of view and aspect, so a change
 * to one must be mirrored in the other. Screen z is the depth along the forward axis, not the
 * distance to the eye.
 */
#include "platform/Camera.h"

#include "platform/Engine.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The smallest distance from the camera's plane that the perspective divide
// uses, so points in that plane project to large finite numbers.
constexpr float MIN_DIVIDE_DEPTH = 1e-6f;
} // namespace

Camera* Camera::main(Engine& engine) {
    for (Camera* c : engine.findObjectsOfType<Camera>())
        if (c->isMain && c->isActiveAndEnabled() && !c->object().destroyPending()) return c;
    return nullptr;
}

Camera* Camera::main(Engine& engine, Handle<Camera>& cached) {
    Camera* c = cached.get();
    // The cached camera must pass the same tests as a fresh search, as it may have been switched
    // off since. When none is found the handle becomes null and the next call searches again.
    if (c && c->isMain && c->isActiveAndEnabled() && !c->object().destroyPending()) return c;
    c = main(engine);
    cached = Handle<Camera>(c);
    return c;
}

glm::vec3 Camera::position() const { return object().position(); }

glm::vec3 Camera::forward() const { return object().forward(); }

glm::vec2 Camera::screenSize() const {
    const Application& app = object().engine()->app();
    return {static_cast<float>(app.screenWidth()), static_cast<float>(app.screenHeight())};
}

float Camera::aspect() const {
    const glm::vec2 s = screenSize();
    return s.y > 0.0f ? s.x / s.y : 1.0f;
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
    glm::vec3 out;
    worldToScreenPoints(std::span<const glm::vec3>(&world, 1), std::span<glm::vec3>(&out, 1));
    return out;
}

void Camera::worldToScreenPoints(std::span<const glm::vec3> world, std::span<glm::vec3> out) const {
    // Into the camera's frame: rotation and position only.
    const glm::quat toView = glm::inverse(object().rotation());
    const glm::vec3 eye = position();
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspectRatio = aspect();
    const glm::vec2 size = screenSize();
    const std::size_t n = std::min(world.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 view = toView * (world[i] - eye);
        float depth = view.z;
        // Keeps the sign, so a point just behind the plane stays on that side. The z written out
        // is the unclamped one.
        if (std::fabs(depth) < MIN_DIVIDE_DEPTH) depth = std::signbit(depth) ? -MIN_DIVIDE_DEPTH : MIN_DIVIDE_DEPTH;
        // With a 90 degree field of view tanHalf is 1; on a 1080 by 1920 screen the view point (0,
        // 1, 2) gives ndc (0, 0.5) and pixel (540, 1440).
        const glm::vec2 ndc{view.x / (depth * tanHalf * aspectRatio), view.y / (depth * tanHalf)};
        out[i] = {(ndc.x + 1.0f) * 0.5f * size.x, (ndc.y + 1.0f) * 0.5f * size.y, view.z};
    }
}

glm::vec3 Camera::viewDirection(glm::vec2 screen) const {
    const glm::vec2 size = screenSize();
    const glm::vec2 ndc{size.x > 0.0f ? screen.x / size.x * 2.0f - 1.0f : 0.0f,
                        size.y > 0.0f ? screen.y / size.y * 2.0f - 1.0f : 0.0f};
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // With z at 1, multiplying by a depth gives the point at that depth.
    return {ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.0f};
}

glm::vec3 Camera::screenToWorldPoint(glm::vec3 screen) const {
    const glm::vec3 view = viewDirection({screen.x, screen.y}) * screen.z;
    return position() + object().rotation() * view;
}

Ray Camera::screenPointToRay(glm::vec2 screen) const {
    const glm::vec3 view = viewDirection(screen);
    const glm::quat rotation = object().rotation();
    // Scaling before normalising puts the origin on the near plane.
    return Ray{position() + rotation * (view * nearClipPlane), glm::normalize(rotation * view)};
}

} // namespace engine
