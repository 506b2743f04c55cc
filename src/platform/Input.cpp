#include "platform/Input.h"

namespace engine {

void Input::press(glm::vec2 position) {
    // A touch lands where it lands: the jump to the press position is not a
    // drag, so the drag is measured from here.
    if (!_physicalHeld) {
        _lastSampledPosition = position;
    }
    _pendingDown = true;
    _physicalHeld = true;
    _physicalPosition = position;
}

void Input::release(glm::vec2 position) {
    _pendingUp = true;
    _physicalHeld = false;
    _physicalPosition = position;
}

void Input::moveTo(glm::vec2 position) {
    _physicalPosition = position;
}

void Input::sample() {
    _down = _pendingDown;
    _up = _pendingUp;
    _held = _physicalHeld;
    _pendingDown = false;
    _pendingUp = false;

    _position = _physicalPosition;
    // The axis measures a drag: movement since the last sample (or since the
    // press) counts only on frames that end with the button held.
    _dragAxis = _held ? (_position.x - _lastSampledPosition.x) * DRAG_AXIS_PER_PIXEL : 0.0f;
    _lastSampledPosition = _position;
}

} // namespace engine
