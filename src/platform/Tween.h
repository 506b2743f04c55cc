#pragma once
// The tween engine: a value moved from its start to an end over a duration.
//
// - The first step comes in step 4 of the frame after the tween is made; it
//   reads the start value then, so a tween made in the middle of a frame
//   starts from whatever the value is when it first moves.
// - Each step adds the frame time, eases the fraction (out-quadratic by
//   default), writes the value and calls on-update.
// - The last step writes the end value exactly, calls on-update, then
//   on-complete.
// - A tween with a target (an object or a component) stops without touching
//   anything, and without callbacks, once the target has been freed or
//   marked for destroy.

#include "platform/Handle.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Object;
class Component;

// OutBack passes the end by about a tenth and settles on it: a spring's
// overshoot, for looks that bounce back into place.
enum class Ease { Linear, OutQuad, OutBack };

float applyEase(Ease ease, float t);

struct TweenState {
    std::function<void()> begin;          // reads the start value
    std::function<void(float, bool)> apply; // writes the value at eased t; bool: last step
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<bool()> targetAlive;    // empty: no target
    double duration = 0.0;
    double elapsed = 0.0;
    long long createdFrame = 0;
    Ease ease = Ease::OutQuad;
    bool started = false;
    bool finished = false;
};

// A light reference to a running tween, for chaining settings.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : _s(std::move(s)) {}

    Tween& onUpdate(std::function<void()> fn) { if (_s) _s->onUpdate = std::move(fn); return *this; }
    Tween& onComplete(std::function<void()> fn) { if (_s) _s->onComplete = std::move(fn); return *this; }
    Tween& setEase(Ease e) { if (_s) _s->ease = e; return *this; }
    // Stops the tween where it is; no further step or callback.
    void kill() { if (_s) _s->finished = true; }
    bool isActive() const { return _s && !_s->finished; }

private:
    std::shared_ptr<TweenState> _s;
};

class TweenEngine {
public:
    // A float through a getter and a setter. With a target, the tween ends
    // quietly once the target is gone.
    Tween to(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    Tween to(Component& target, std::function<float()> getter, std::function<void(float)> setter, float end,
             float duration);
    // The local scale of an object.
    Tween scaleTo(Object& target, glm::vec3 end, float duration);
    // The world position of an object.
    Tween moveTo(Object& target, glm::vec3 endWorld, float duration);

    // Frame step 4.
    void advance(long long frame, double dt);
    void setFrame(long long frame) { _frame = frame; }

    std::size_t liveCount() const { return _tweens.size(); }

private:
    Tween add(std::shared_ptr<TweenState> s);
    std::vector<std::shared_ptr<TweenState>> _tweens;
    std::vector<std::shared_ptr<TweenState>> _scratch;
    long long _frame = 0;
};

} // namespace engine
