#pragma once
// An image: a UI element that draws a sprite tinted by a colour. The fill
// amount is the drawn fraction of the image (a timer fills it from 0 to 1);
// it always lies in [0, 1].

#include "platform/Component.h"
#include "platform/Sprite.h"
#include "platform/ui/UIElement.h"

#include <glm/vec4.hpp>

namespace engine {

class Image : public Behaviour<Image, UIElement> {
public:
    SpriteRef sprite;      // none draws a plain rectangle of `color`
    glm::vec4 color{1.0f}; // RGBA tint; alpha 0 is invisible but still hit by raycasts

    float fillAmount() const { return _fillAmount; }
    // Stores `amount` clamped to [0, 1]; a value that is not a number counts as 0.
    void setFillAmount(float amount);

private:
    float _fillAmount = 1.0f;
};

} // namespace engine
