#pragma once
// The opening and closing animation of a UI panel: a short scale tween of
// the panel's own object through the engine's tween engine.
//
//   play   | what happens
//   open   | the panel jumps to `closedScale` × its open scale and grows back
//          | to its open scale over `duration` seconds
//   close  | the panel shrinks to `closedScale` × its open scale over
//          | `duration` seconds, then deactivates itself
//
// The open scale is the panel's local scale the first time it is needed
// (the creation of this component or the first play, whichever comes first),
// so the screen layout sets it. A new play stops the one still running, so
// quick open–close–open sequences never fight over the scale.

#include "platform/Component.h"
#include "platform/Tween.h"

#include <glm/vec3.hpp>

namespace engine {

class UIOpenCloseAnimation : public Behaviour<UIOpenCloseAnimation> {
public:
    // Settings.
    float duration = 0.25f;   // seconds of each animation
    float closedScale = 0.5f; // the fraction of the open scale where an animation starts or ends

    void playOpen();
    void playClose();

    // How many opening animations have been started, for tests and scripts.
    int opensPlayed() const { return _opensPlayed; }
    bool isPlaying() const { return _tween.isActive(); }

protected:
    void awake() override;

private:
    glm::vec3 openScale();

    Tween _tween;
    glm::vec3 _openScale{1.0f};
    bool _hasOpenScale = false;
    int _opensPlayed = 0;
};

} // namespace engine
