/*
 * Applies a fading wobble to the object's rotation only between the two draw callbacks. shake()
 * just stamps a time and a strength, and each draw works out its turn afresh from the clock.
 * `_kept` and `_turned` carry the saved rotation from beforeDraw() to afterDraw(), so the two must
 * run in that order.
 */
#include "screens/CameraShake.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "screens/JuiceTuning.h"

#include <cmath>

void CameraShake::shake(float strength) {
    _start = engine().time().time();
    _strength = strength;
}

float CameraShake::degreesNow() const {
    const double age = engine().time().time() - _start;
    if (age < 0.0 || age >= juice::SHAKE_SECONDS) return 0.0f;
    // Squared below, so the fade is steep at first: halfway through, a quarter of the turn is
    // left.
    const float left = 1.0f - static_cast<float>(age / juice::SHAKE_SECONDS);
    return juice::SHAKE_DEGREES * _strength * left * left;
}

void CameraShake::onEnable() {
    _before = engine().beforeDraw().subscribe([this] { beforeDraw(); });
    _after = engine().afterDraw().subscribe([this] { afterDraw(); });
}

void CameraShake::onDisable() {
    // Undoes a turn still in place.
    afterDraw();
    engine().beforeDraw().unsubscribe(_before);
    engine().afterDraw().unsubscribe(_after);
}

void CameraShake::beforeDraw() {
    const float degrees = degreesNow();
    if (degrees == 0.0f) return;
    const float age = static_cast<float>(engine().time().time() - _start);
    // Two unrelated wobbles, so the view jolts rather than swings.
    const float pitch = degrees * std::sin(age * 71.0f);
    const float yaw = degrees * std::sin(age * 53.0f + 1.7f);
    _kept = object().localRotation();
    _turned = true;
    object().setLocalRotation(_kept * glm::quat(glm::radians(glm::vec3(pitch, yaw, 0.0f))));
}

void CameraShake::afterDraw() {
    if (!_turned) return;
    _turned = false;
    object().setLocalRotation(_kept);
}
