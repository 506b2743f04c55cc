/*
 * Declares a behaviour whose one stored field is the weight, which starts at 1 and is read through
 * an inline getter.
 */
#pragma once
// The character: lifting, muscle growth, body shape, held items, selling.

#include "core/itemData.h"
#include "platform/Component.h"

namespace engine {
class Object;
class Renderer;
} // namespace engine

class PlayerController : public engine::Behaviour<PlayerController> {
public:
    void Lift();
    void Init(itemDataRef item);
    void InitRightHand(itemDataRef item);
    void DestroyRightHand();
    void scaleModel(float newWeight);
    void setMuscle(float weight);
    float reduceMuscle();
    void getOldSacle();

    float blendShape() const;
    // Shares its name with the getter: a call with an argument sets, a call without one reads.
    void blendShape(float value);
    float weight() const { return _weight; }
    float height() const;
    engine::Object* avatar() const;
    engine::Object* leftHand() const;
    engine::Object* rightHand() const;
    engine::Renderer* playerHead() const;

private:
    float _weight = 1.0f;
};
