#pragma once
// A perspective camera. Its object gives its position and orientation: it
// looks along the object's forward axis (+Z), with the object's up axis (+Y)
// up the screen and its right axis (+X) to the right. The object's scale
// does not affect the view.
//
// Screen points are pixels with the origin at the bottom-left corner of the
// screen, whose size is the application's screen width and height. The
// projection is the standard perspective one: `fieldOfView` is the vertical
// angle of the view, and the horizontal extent follows from the screen's
// aspect (width / height).

#include "platform/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <span>

namespace engine {

class Engine;

// A half-line from `origin` along the unit vector `direction`.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour<Camera> {
public:
    float fieldOfView = 60.0f;    // vertical, in degrees
    float nearClipPlane = 0.3f;   // distance along the forward axis
    float farClipPlane = 1000.0f; // distance along the forward axis
    // The main camera of the scene (the one the game fits and projects
    // through). Off by default: the scene layout marks its main camera.
    bool isMain = false;

    // The first active camera with `isMain`, in scene order; null when none.
    static Camera* main(Engine& engine);
    // The same, for a caller that asks every frame: `cached` is kept while it
    // is still an active, enabled main camera, and looked up again (a walk
    // over the whole scene) only once it is not.
    static Camera* main(Engine& engine, Handle<Camera>& cached);

    glm::vec3 position() const;
    glm::vec3 forward() const;

    // x and y: the screen pixel the point is drawn at; z: the point's
    // distance in front of the camera along its forward axis (negative
    // behind it). A point straight ahead lands on the centre of the screen,
    // a point on the top plane of the view on y = screen height. Points
    // behind the camera come out mirrored through the centre, as the
    // perspective divide makes them; a point in the camera's own plane
    // (z = 0) gives very large coordinates rather than infinities.
    glm::vec3 worldToScreenPoint(glm::vec3 world) const;
    // The same for many points at once (out[i] for world[i], as many as the
    // shorter span holds): the camera's placement is read once.
    void worldToScreenPoints(std::span<const glm::vec3> world, std::span<glm::vec3> out) const;

    // The inverse: the world point drawn at screen pixel (x, y) at distance
    // z along the forward axis.
    glm::vec3 screenToWorldPoint(glm::vec3 screen) const;

    // The ray from the near plane through the screen pixel, away from the
    // camera.
    Ray screenPointToRay(glm::vec2 screen) const;

    // Width / height of the screen (1 when the height is not positive).
    float aspect() const;

private:
    // The view-space direction (z = 1) drawn at screen pixel `screen`.
    glm::vec3 viewDirection(glm::vec2 screen) const;
    glm::vec2 screenSize() const;
};

} // namespace engine
