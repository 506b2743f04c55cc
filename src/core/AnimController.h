#pragma once
// The animation driver on the character's body: plays a named state on a
// layer and calls back once that state has been left, and reports the clip
// playing on the base layer.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"

#include <functional>
#include <string>

namespace engine {
class Animator;
}

class AnimController : public engine::Behaviour<AnimController> {
public:
    // The name of the first clip playing on layer 0 ("" when none plays).
    const std::string& currentState() const;
    // Switches layer `index` directly to the state `animation` and calls
    // `onDone` (when set) once, on the first frame on which the layer is in
    // another state, however it left it. A state already current on that
    // layer is ignored: nothing plays and `onDone` is never called. A wait
    // ends without calling back when this object is deactivated or destroyed.
    void PlayAnim(const std::string& animation, int index, std::function<void()> onDone);
    void setSpeed(float speed);

    engine::Animator* animationPlayer() const { return _animationPlayer.get(); }

protected:
    // Finds the animation player on the same object.
    void awake() override;

private:
    engine::Routine waitForExit(std::string animation, int index, std::function<void()> onDone);

    engine::Handle<engine::Animator> _animationPlayer;
};
