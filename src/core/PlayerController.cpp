/*
 * Gives each member a fixed result: the actions leave the object unchanged, the object and
 * renderer getters return nullptr, and the numbers are constants, 1 for the height and 0 for the
 * others. Callers must test the pointers before using them.
 */
#include "core/PlayerController.h"

// Skeleton: the bodies below are placeholders until the character is built.
void PlayerController::Lift() {}
void PlayerController::Init(itemDataRef) {}
void PlayerController::InitRightHand(itemDataRef) {}
void PlayerController::DestroyRightHand() {}
void PlayerController::scaleModel(float) {}
void PlayerController::setMuscle(float) {}
float PlayerController::reduceMuscle() { return 0.0f; }
void PlayerController::getOldSacle() {}
float PlayerController::blendShape() const { return 0.0f; }
void PlayerController::blendShape(float) {}
float PlayerController::height() const { return 1.0f; }
engine::Object* PlayerController::avatar() const { return nullptr; }
engine::Object* PlayerController::leftHand() const { return nullptr; }
engine::Object* PlayerController::rightHand() const { return nullptr; }
engine::Renderer* PlayerController::playerHead() const { return nullptr; }
