#include "core/AnimController.h"

#include "platform/Animator.h"
#include "platform/Object.h"

#include <cassert>

void AnimController::awake() {
    _animationPlayer = engine::Handle<engine::Animator>(object().getComponent<engine::Animator>());
}

const std::string& AnimController::currentState() const {
    assert(_animationPlayer && "the animation driver needs an animation player on its object");
    return _animationPlayer->clipPlaying(0);
}

void AnimController::PlayAnim(const std::string& animation, int index, std::function<void()> onDone) {
    assert(_animationPlayer && "the animation driver needs an animation player on its object");
    if (_animationPlayer->currentStateName(index) == animation) return;
    _animationPlayer->play(animation, index);
    startRoutine(waitForExit(animation, index, std::move(onDone)));
}

engine::Routine AnimController::waitForExit(std::string animation, int index, std::function<void()> onDone) {
    // The switch has taken effect by the end of this frame; from the next
    // frame on the layer is tested once per frame, after the animation
    // player has advanced.
    co_await engine::EndOfFrame{};
    do {
        co_await engine::NextFrame{};
    } while (_animationPlayer && _animationPlayer->currentStateName(index) == animation);
    if (onDone) onDone();
}

void AnimController::setSpeed(float speed) {
    assert(_animationPlayer && "the animation driver needs an animation player on its object");
    _animationPlayer->setSpeed(speed);
}
