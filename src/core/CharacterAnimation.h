#pragma once
// The character's animation setup, as data shared by both body models.
//
//   layer | state                 | clip                  | length      | then
//   0     | "Boy_idle"            | "Boy_idle"            | 2 s, looped | stays
//   1     | "Empty" (default)     | none                  | 0           | stays
//   1     | LIFT_L + "1" .. "3"   | the state's own name  | 0.6-0.8 s   | "Empty"
//   1     | LIFT_R + "1" .. "3"   | the state's own name  | 0.6-0.8 s   | "Empty"
//
// Every lift state leaves for "Empty" when its clip ends, so the animation
// driver sees the end of each lift, and layer 0 always plays the idle clip.
// The idle clip breathes through the spine and lets both arms hang; a lift
// clip raises one arm (LIFT_L states the left, LIFT_R states the right) and
// overrides only that arm's bones, so the other arm keeps the idle pose.
// The bones are descendants of the animated object with the names below.

#include "platform/AnimatorController.h"
#include "platform/Model.h"

#include <string>

namespace CharacterAnimation {

inline constexpr int BASE_LAYER = 0;
inline constexpr int LIFT_LAYER = 1;
inline const std::string EMPTY = "Empty";

// Bone names the body models carry.
inline const std::string SPINE = "Spine";
inline const std::string UPPER_ARM_L = "UpperArm_L";
inline const std::string LOWER_ARM_L = "LowerArm_L";
inline const std::string UPPER_ARM_R = "UpperArm_R";
inline const std::string LOWER_ARM_R = "LowerArm_R";

inline constexpr float IDLE_SECONDS = 2.0f;
// The length of the lift with digit `variant` (1, 2 or 3).
float liftSeconds(int variant);

// A new controller with the two layers above. Its clips are the model's
// own when `model` has every clip of the table (a body model's file does),
// otherwise clips built here for the bones above at rest rotation (the
// stand-in for a missing model, the tests' bare skeletons). The states keep
// the lengths of the table either way.
engine::AnimatorControllerRef build(const engine::Model* model = nullptr);

} // namespace CharacterAnimation
