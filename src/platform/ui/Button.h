#pragma once
// A button: click listeners, an interactable flag and the image whose sprite
// shows the button's state. The button is hit through a UI element on its
// own object or on a descendant (usually its target image); see EventSystem.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Signal.h"
#include "platform/ui/Image.h"

#include <cstddef>
#include <functional>

namespace engine {

// The listeners of a click. `invoke` calls the listeners that were there
// when it began, in the order they were added, over a copy: a listener may
// add or remove listeners, or destroy the button's object, while the click
// is dispatched; a listener removed during a dispatch is still called in
// that dispatch, one added is called from the next one.
class ClickEvent {
public:
    using Listener = std::function<void()>;
    using ListenerId = Signal<>::Token;

    ListenerId addListener(Listener listener) { return _listeners.subscribe(std::move(listener)); }
    // Removes one listener by the id `addListener` gave; unknown ids do nothing.
    void removeListener(ListenerId id) { _listeners.unsubscribe(id); }
    void removeAllListeners() { _listeners.clear(); }
    std::size_t listenerCount() const { return _listeners.handlerCount(); }
    void invoke() const { _listeners.raise(); }

private:
    Signal<> _listeners;
};

class Button : public Behaviour<Button> {
public:
    Button() = default;
    // A copy (a template instance) takes the settings but no listeners:
    // listeners are bound at run time and capture what they act on.
    Button(const Button& other);
    Button& operator=(const Button&) = delete;

    bool interactable = true;
    // The image showing the button; taken from the button's own object when
    // the button awakes without one.
    Handle<Image> targetGraphic;

    ClickEvent& onClick() { return _onClick; }
    const ClickEvent& onClick() const { return _onClick; }

    // A click as the pointer makes it: invokes onClick when the button is
    // interactable and active in the scene. Answers whether it did.
    bool click();

    void remapReferences(const ReferenceMap& map) override { map.remap(targetGraphic); }

protected:
    void awake() override;

private:
    ClickEvent _onClick;
};

} // namespace engine
