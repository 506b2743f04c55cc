#pragma once
// The definition of one lifting item. The catalogue (the ordered list of
// them) is scene data loaded from assets/.

#include "platform/Sprite.h"
#include "platform/Template.h"

#include <cstdint>
#include <memory>
#include <string>

class itemData {
public:
    std::int32_t ID = 0;         // identifier; no game rule reads it
    float muscleGain = 1.0f;     // muscle per finished lift, before the earnings multiplier
    float liftSpeed = 0.0f;      // carried in the record; the lift interval comes from the upgrades
    engine::TemplateRef model;   // the object put in the character's hand
    engine::SpriteRef image;     // the item's picture on the widgets
    std::string name;            // display name
    float cost = 0.0f;           // price of unlocking the item
};

using itemDataRef = std::shared_ptr<const itemData>;
