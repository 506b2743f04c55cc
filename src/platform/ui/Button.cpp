/*
 * Fills in a missing target image on waking and passes clicks on while the button accepts them.
 */
#include "platform/ui/Button.h"

#include "platform/Object.h"

#include <algorithm>

namespace engine {

Button::Button(const Button& other)
    : Behaviour<Button>(other), interactable(other.interactable), targetGraphic(other.targetGraphic) {}

void Button::awake() {
    if (!targetGraphic) targetGraphic = Handle<Image>(object().getComponent<Image>());
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled() || object().destroyPending()) return false;
    // A listener may destroy the button's object, so no member is read after this.
    _onClick.invoke();
    return true;
}

} // namespace engine
