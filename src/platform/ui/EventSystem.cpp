#include "platform/ui/EventSystem.h"

#include "platform/Engine.h"
#include "platform/ui/UIRaycast.h"

namespace engine {

namespace {
template <class T>
T* nearestTo(UIElement* element) {
    return element ? findInParents<T>(element->object()) : nullptr;
}
} // namespace

bool EventSystem::isPointerOverUI() const {
    return topmostUIElement(engine(), engine().input().pointerPosition()) != nullptr;
}

void EventSystem::update() {
    const Input& input = engine().input();
    const glm::vec2 at = input.pointerPosition();
    if (input.buttonUp() && input.buttonHeld()) {
        // The release belongs to the earlier press; the press is a new one.
        pointerUp(at);
        if (input.buttonDown()) pointerDown(at);
        return;
    }
    if (input.buttonDown()) pointerDown(at);
    if (input.buttonUp()) pointerUp(at);
}

void EventSystem::pointerDown(glm::vec2 at) {
    UIElement* top = topmostUIElement(engine(), at);
    _pressed = Handle<Button>(nearestTo<Button>(top));

    InputField* field = nearestTo<InputField>(top);
    if (InputField* old = _focused.get(); old && old != field) old->unfocus();
    _focused = Handle<InputField>(field);
    if (field) field->focus();
}

void EventSystem::pointerUp(glm::vec2 at) {
    Button* pressed = _pressed.get();
    _pressed.reset();
    if (!pressed) return;
    if (nearestTo<Button>(topmostUIElement(engine(), at)) != pressed) return;
    // Nothing of this system is used after the click: a listener may do
    // anything, including destroying this object.
    pressed->click();
}

} // namespace engine
