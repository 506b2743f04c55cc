#pragma once
// The animation setup of a model, shared by every animator that plays it:
// layers of named states, and the clips the states play. It is data, made
// once (by scene assembly or a test) and then only read, so animators hold
// it as a shared_ptr<const AnimatorController>.
//
// A state plays one clip (or none: the empty state, which animates nothing)
// for `length` seconds. When that time has passed the state has ended: it
// then moves on to its `next` state, or, when `next` is empty, stays where
// it is, holding the clip's last pose (or looping the clip when `loop` is
// set).

#include "platform/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimatorState {
    std::string name;
    std::string clip;    // clip name; empty: the empty state
    float length = 0.0f; // seconds until the state has ended
    std::string next;    // state entered when it has ended; empty: stay
    bool loop = false;   // while staying, replay the clip every `length` seconds
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState; // entered when the controller is set; empty: the first state

    const AnimatorState* findState(std::string_view stateName) const;
    // The default state, or the first one; null for a layer without states.
    const AnimatorState* entryState() const;
};

class AnimatorController {
public:
    std::vector<AnimatorLayer> layers;
    std::vector<AnimationClip> clips;

    const AnimationClip* findClip(std::string_view clipName) const;
    int layerCount() const { return static_cast<int>(layers.size()); }
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

} // namespace engine
