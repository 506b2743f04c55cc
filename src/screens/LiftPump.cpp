#include "screens/LiftPump.h"

#include "core/CharacterAnimation.h"
#include "platform/Animator.h"
#include "platform/Engine.h"

#include <algorithm>
#include <cmath>

float LiftPump::weightAt(float t) {
    if (t < 0.0f || t >= SETTLE) return 0.0f;
    if (t < RISE) return PEAK * t / RISE;
    // Eases out: fast at first, then settling softly.
    const float u = (t - RISE) / (SETTLE - RISE);
    return PEAK * (1.0f - u) * (1.0f - u);
}

void LiftPump::update() {
    if (!_animator) _animator = engine::Handle<engine::Animator>(object().getComponent<engine::Animator>());
    engine::Animator* animator = _animator.get();
    if (!animator || animator->layerCount() <= CharacterAnimation::LIFT_LAYER) return;
    const std::string& state = animator->currentStateName(CharacterAnimation::LIFT_LAYER);
    const bool lifting = !state.empty() && state != CharacterAnimation::EMPTY;
    const float stateTime = animator->stateTime(CharacterAnimation::LIFT_LAYER);
    // A lift ended when the layer left it, for "Empty" or straight for the
    // next lift, or when the same lift started again.
    const bool ended = !_lastLiftState.empty() &&
                       (state != _lastLiftState || stateTime < _lastStateTime);
    if (ended) _since = 0.0f;
    _lastLiftState = lifting ? state : std::string();
    _lastStateTime = stateTime;
    if (_since < SETTLE) _since += engine().time().deltaTime();
    const float w = weightAt(_since);
    for (auto& m : meshes)
        if (m && m->blendShapeCount() > 1) m->setBlendShapeWeight(1, w);
}
