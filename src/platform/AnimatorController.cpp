/*
 * Finds states and clips by a linear scan over their names, so the first of equal names wins, and
 * returns pointers into the vectors, which hold only while those vectors are unchanged.
 */
#include "platform/AnimatorController.h"

namespace engine {

const AnimatorState* AnimatorLayer::findState(std::string_view stateName) const {
    for (const AnimatorState& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

const AnimatorState* AnimatorLayer::entryState() const {
    // An empty default could match an unnamed state, so it is ruled out here.
    if (const AnimatorState* s = findState(defaultState); s && !defaultState.empty()) return s;
    return states.empty() ? nullptr : &states.front();
}

const AnimationClip* AnimatorController::findClip(std::string_view clipName) const {
    if (clipName.empty()) return nullptr;
    for (const AnimationClip& c : clips)
        if (c.name() == clipName) return &c;
    return nullptr;
}

} // namespace engine
