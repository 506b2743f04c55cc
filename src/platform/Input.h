#pragma once
// Pointer input. The driver of the frame (a test, a script, a window) feeds
// events at any time; the frame samples them once, at its start, so every
// component sees the same state for the whole frame:
//
//   event since last sample        | down  | up    | held (after the frame)
//   press                          | true  | false | true
//   release                        | false | true  | false
//   press and release              | true  | true  | false
//   none, button was held          | false | false | true
//
// Positions are screen pixels with the origin at the bottom-left corner.
// The horizontal drag axis is the pointer's horizontal movement during the
// frame, in pixels, times `DRAG_AXIS_PER_PIXEL`, and 0 when the pointer did
// not move.

#include <glm/vec2.hpp>

namespace engine {

class Input {
public:
    static constexpr float DRAG_AXIS_PER_PIXEL = 0.1f;

    // Feeding (between frames).
    void press(glm::vec2 position);
    void release(glm::vec2 position);
    void moveTo(glm::vec2 position);

    // Called by the frame at its start.
    void sample();

    // Reading (during a frame).
    bool buttonDown() const { return _down; }
    bool buttonUp() const { return _up; }
    bool buttonHeld() const { return _held; }
    glm::vec2 pointerPosition() const { return _position; }
    float dragAxis() const { return _dragAxis; }

private:
    // Fed state, waiting for the next sample.
    bool _pendingDown = false;
    bool _pendingUp = false;
    bool _physicalHeld = false;
    glm::vec2 _physicalPosition{0.0f, 0.0f};
    glm::vec2 _lastSampledPosition{0.0f, 0.0f};

    // Sampled state of the current frame.
    bool _down = false;
    bool _up = false;
    bool _held = false;
    glm::vec2 _position{0.0f, 0.0f};
    float _dragAxis = 0.0f;
};

} // namespace engine
