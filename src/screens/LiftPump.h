#pragma once
// The pump at the end of each lift: the lifter's muscle meshes swell a
// little and settle, so every finished lift shows on the body even when
// the muscle shape itself moves by a hair.
//
// It watches the animator of its object: when the lift layer leaves a lift
// state, blend shape 1 of every mesh in `meshes` (the renderer adds it to
// the muscle shape, blend shape 0) rises to PEAK within RISE seconds and
// falls back to 0 by SETTLE seconds. Only the look changes: the muscle
// weight, the body's scale and every timing the game keeps stay as they are.

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/SkinnedMeshRenderer.h"

#include <string>
#include <vector>

class LiftPump : public engine::Behaviour<LiftPump> {
public:
    static constexpr float PEAK = 14.0f; // on the 0-100 scale of the muscle shape
    static constexpr float RISE = 0.08f;
    static constexpr float SETTLE = 0.5f;

    std::vector<engine::Handle<engine::SkinnedMeshRenderer>> meshes;

    // The pump's weight `t` seconds after a lift ended.
    static float weightAt(float t);

    void remapReferences(const engine::ReferenceMap& map) override {
        for (auto& m : meshes) map.remap(m);
        map.remap(_animator);
    }

protected:
    void update() override;

private:
    engine::Handle<engine::Animator> _animator; // of this object, found on first use
    std::string _lastLiftState;
    float _lastStateTime = 0.0f;
    float _since = SETTLE; // seconds since the last lift ended; SETTLE and more is at rest
};
