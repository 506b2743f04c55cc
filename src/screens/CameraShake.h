#pragma once
// Shakes the drawn view of the camera on its object, for a moment: the
// camera is turned a little while each frame is drawn and turned back at
// once after it (the engine's beforeDraw and afterDraw), so the game, the
// height gauge and every test read the camera exactly where the rig put it.
// A frame that is not drawn (headless) is never shaken.

#include "platform/Component.h"
#include "platform/Signal.h"

#include <glm/gtc/quaternion.hpp>

class CameraShake : public engine::Behaviour<CameraShake> {
public:
    CameraShake() = default;
    CameraShake(const CameraShake& other) : Behaviour<CameraShake>(other) {}
    CameraShake& operator=(const CameraShake&) = delete;

    // Starts a shake of `strength` (1: the tuning's full turn) now.
    void shake(float strength = 1.0f);
    // The turn in degrees that a frame drawn now gets (0 when still).
    float degreesNow() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void beforeDraw();
    void afterDraw();

    double _start = -1.0e9;
    float _strength = 0.0f;
    bool _turned = false;
    glm::quat _kept{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Signal<>::Token _before = 0, _after = 0;
};
