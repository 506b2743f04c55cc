#pragma once
// A floating gain icon: "+gain" beside a picture, rising and fading.

#include "platform/Component.h"

class iconMuscleFly : public engine::Behaviour<iconMuscleFly> {
public:
    void Init(float muscle);
};
