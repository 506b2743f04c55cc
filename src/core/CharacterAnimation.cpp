#include "core/CharacterAnimation.h"

#include "core/CONSTANT.h"

#include <glm/gtc/quaternion.hpp>

#include <cassert>
#include <memory>

namespace CharacterAnimation {

namespace {

glm::quat turn(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }

const glm::vec3 X_AXIS(1.0f, 0.0f, 0.0f);
const glm::vec3 Z_AXIS(0.0f, 0.0f, 1.0f);
const glm::quat REST(1.0f, 0.0f, 0.0f, 0.0f);

// One arm's movement: the upper and lower arm at the top of the lift. The
// clip goes from rest to the top in the first half and back in the second.
struct ArmMove {
    glm::quat upperTop;
    glm::quat lowerTop;
};

// The three lifts of one arm. `side` is +1 for the left arm and -1 for the
// right, mirroring the sideways raise.
ArmMove liftMove(int variant, float side) {
    switch (variant) {
    case 1: // curl: the forearm comes up, the upper arm stays by the body
        return {turn(-10.0f, X_AXIS), turn(-140.0f, X_AXIS)};
    case 2: // press: the whole arm goes up over the head
        return {turn(-160.0f, X_AXIS), turn(-20.0f, X_AXIS)};
    default: // raise: the straight arm swings out to the side
        return {turn(side * 80.0f, Z_AXIS), turn(-10.0f, X_AXIS)};
    }
}

engine::AnimationClip liftClip(const std::string& name, int variant, bool left) {
    const float length = liftSeconds(variant);
    const ArmMove move = liftMove(variant, left ? 1.0f : -1.0f);
    const std::string& upper = left ? UPPER_ARM_L : UPPER_ARM_R;
    const std::string& lower = left ? LOWER_ARM_L : LOWER_ARM_R;
    engine::AnimationClip clip(name);
    clip.addKey(upper, 0.0f, REST).addKey(upper, length * 0.5f, move.upperTop).addKey(upper, length, REST);
    clip.addKey(lower, 0.0f, REST).addKey(lower, length * 0.5f, move.lowerTop).addKey(lower, length, REST);
    return clip;
}

engine::AnimationClip idleClip() {
    engine::AnimationClip clip(CONSTANT::IDLE);
    clip.addKey(SPINE, 0.0f, REST).addKey(SPINE, IDLE_SECONDS * 0.5f, turn(3.0f, X_AXIS)).addKey(SPINE, IDLE_SECONDS, REST);
    for (const std::string* bone : {&UPPER_ARM_L, &LOWER_ARM_L, &UPPER_ARM_R, &LOWER_ARM_R})
        clip.addKey(*bone, 0.0f, REST).addKey(*bone, IDLE_SECONDS, REST);
    return clip;
}

} // namespace

float liftSeconds(int variant) {
    assert(variant >= 1 && variant <= 3 && "a lift state's digit is 1, 2 or 3");
    return 0.5f + 0.1f * static_cast<float>(variant);
}

engine::AnimatorControllerRef build(const engine::Model* model) {
    auto controller = std::make_shared<engine::AnimatorController>();

    engine::AnimatorLayer base;
    base.name = "Base";
    base.states.push_back({CONSTANT::IDLE, CONSTANT::IDLE, IDLE_SECONDS, "", true});
    base.defaultState = CONSTANT::IDLE;
    controller->clips.push_back(idleClip());

    engine::AnimatorLayer lift;
    lift.name = "Lift";
    lift.states.push_back({EMPTY, "", 0.0f, "", false});
    lift.defaultState = EMPTY;
    for (bool left : {true, false}) {
        const std::string& stem = left ? CONSTANT::LIFT_L : CONSTANT::LIFT_R;
        for (int variant = 1; variant <= 3; ++variant) {
            const std::string name = stem + std::to_string(variant);
            lift.states.push_back({name, name, liftSeconds(variant), EMPTY, false});
            controller->clips.push_back(liftClip(name, variant, left));
        }
    }

    controller->layers.push_back(std::move(base));
    controller->layers.push_back(std::move(lift));

    // The model's clips replace the built ones only all together: a built
    // clip poses a bone from rest rotation, which the model's bones lack.
    if (model) {
        std::vector<engine::AnimationClip> own;
        for (const engine::AnimationClip& built : controller->clips)
            if (const engine::AnimationClip* c = model->findClip(built.name())) own.push_back(*c);
        if (own.size() == controller->clips.size()) controller->clips = std::move(own);
    }
    return controller;
}

} // namespace CharacterAnimation
