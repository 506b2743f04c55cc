#pragma once
// Turns the pointer into UI clicks and input focus. One event system sits
// in the scene; every frame, in its update, it reads the pointer as the
// frame sampled it:
//
//   pointer this frame | what happens
//   button down        | the topmost element hit (see raycastUI) is pressed:
//                      | its nearest Button (on its object or an ancestor)
//                      | is remembered; its nearest InputField is focused and
//                      | any other focused field loses the focus
//   button up          | when the topmost element hit has the remembered
//                      | Button as its nearest one, that button is clicked
//                      | (once, and only when interactable and active); the
//                      | remembered button is forgotten either way
//   down and up        | a press and its release in the same frame: down,
//                      | then up, so a tap within one frame clicks once
//   up, then down      | (a release followed by a new press, button still
//   again (held)       | held at the end of the frame): up, then down
//
// So a press and a release over the same button, in the same or any later
// frame, give exactly one click; a release over something else, or over
// nothing, gives none. A press outside every element only takes the focus
// away from the focused field.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <glm/vec2.hpp>

namespace engine {

class EventSystem : public Behaviour<EventSystem> {
public:
    // The button pressed and not released yet; null when none.
    Button* pressedButton() const { return _pressed.get(); }
    // The input field that has the focus; null when none.
    InputField* focusedField() const {
        InputField* f = _focused.get();
        return f && f->isFocused() ? f : nullptr;
    }

    // True when a UI element that takes raycasts is under the pointer.
    bool isPointerOverUI() const;

protected:
    void update() override;
    void onDisable() override { _pressed.reset(); }

private:
    void pointerDown(glm::vec2 at);
    void pointerUp(glm::vec2 at);

    Handle<Button> _pressed;
    Handle<InputField> _focused;
};

} // namespace engine
