#pragma once
// The camera rig: orbit on drag, fit to the character.

#include "core/Singleton.h"
#include "platform/Handle.h"

namespace engine {
class BoxCollider;
}

class CameraController : public Singleton<CameraController> {
public:
    void upDateCam();
    bool IsPointerOverUIObject() const;

    engine::Handle<engine::BoxCollider> colliderTarget;
    float cameraDistance = 2.5f;
    bool isMoving = false;
};
