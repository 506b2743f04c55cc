/*
 * Turns the object about its y axis while the button is held off the UI, and places the main
 * camera to frame the target collider. The two share isMoving: update sets it, and upDateCam
 * leaves the camera alone while it is true.
 */
#include "screens/CameraController.h"

#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/UIRaycast.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

void CameraController::update() {
    engine::Engine& e = engine();
    if (!e.input().buttonHeld() || IsPointerOverUIObject()) {
        isMoving = false;
        return;
    }
    isMoving = true;
    const float a = e.input().dragAxis() * _senstivity * e.time().deltaTime();
    object().rotateLocal(glm::vec3(0.0f, 1.0f, 0.0f), a);
}

bool CameraController::IsPointerOverUIObject() const {
    engine::Engine& e = engine();
    return !engine::raycastUI(e, e.input().pointerPosition()).empty();
}

void CameraController::upDateCam() {
    if (!colliderTarget || isMoving) return;
    engine::Camera* camera = engine::Camera::main(engine(), _mainCamera);
    assert(camera && "the camera rig fits the main camera");
    if (!camera) return;

    const engine::Bounds box = colliderTarget->worldBounds();
    const glm::vec3 size = box.max() - box.min();
    const float s = std::max({size.x, size.y, size.z});
    const float v = 2.0f * std::tan(camera->fieldOfView * HALF_DEGREE);
    // The half s is added because d is measured from the box's centre, not its near side. With s
    // 2, cameraDistance 1 and v 1, d is 2 + 1 = 3.
    const float d = s * cameraDistance / v + 0.5f * s;

    // Backing off along the view direction keeps the box's centre mid-view without turning the
    // camera.
    const glm::vec3 position = box.center - d * camera->forward();
    camera->object().setPosition(position);
    const glm::vec3 p = colliderTarget->object().position();
    camera->farClipPlane = glm::distance(position, glm::vec3(p.x, p.y - size.y, p.z + size.z + FAR_CLIP_REACH));
    camera->nearClipPlane = d / 10.0f;
}
