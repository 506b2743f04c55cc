#pragma once
// The camera rig: orbit on drag, fit to the character.
//
// The main camera sits under the rig, so turning the rig orbits the camera
// around the character. While the primary pointer button is held outside
// the UI the rig turns about its own vertical axis and `isMoving` is true;
// a fit asked for on such a frame is dropped, not deferred.

#include "core/Singleton.h"
#include "platform/Handle.h"

namespace engine {
class BoxCollider;
class Camera;
}

class CameraController : public Singleton<CameraController> {
public:
    // Puts the main camera on its forward line through the centre of
    // `colliderTarget`'s world box, far enough that the box's largest side
    // fits the vertical view `cameraDistance` times over, with the near clip
    // plane at a tenth of that distance. Does nothing without a target or
    // while the view is being turned.
    void upDateCam();
    // True when the pointer is over any UI element that takes raycasts.
    bool IsPointerOverUIObject() const;

    // Settings and the target.
    float _senstivity = 50.0f; // degrees per second per unit of the horizontal drag axis
    engine::Handle<engine::BoxCollider> colliderTarget; // set by the game manager at game start
    float cameraDistance = 2.5f;
    bool isMoving = false; // true exactly on the frames on which the view is being turned

    // π/360: half a degree in radians, so 2·tan(f·HALF_DEGREE) is 2·tan(f/2).
    static constexpr float HALF_DEGREE = 0.008726646f;
    static constexpr float FAR_CLIP_REACH = 1000.0f;

protected:
    // Drag handling.
    void update() override;

private:
    engine::Handle<engine::Camera> _mainCamera; // the main camera of the last fit
};
