#include "platform/ui/Button.h"

#include "platform/Object.h"

#include <algorithm>

namespace engine {

ClickEvent::ListenerId ClickEvent::addListener(Listener listener) {
    const ListenerId id = _nextId++;
    _listeners.push_back({id, std::move(listener)});
    return id;
}

void ClickEvent::removeListener(ListenerId id) {
    std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
}

void ClickEvent::removeAllListeners() { _listeners.clear(); }

void ClickEvent::invoke() const {
    // The copy keeps every listener alive and in place while they run; this
    // event itself is not touched again, as a listener may free its owner.
    const std::vector<Entry> listeners = _listeners;
    for (const Entry& e : listeners)
        if (e.fn) e.fn();
}

Button::Button(const Button& other)
    : Behaviour<Button>(other), interactable(other.interactable), targetGraphic(other.targetGraphic) {}

void Button::awake() {
    if (!targetGraphic) targetGraphic = Handle<Image>(object().getComponent<Image>());
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled() || object().destroyPending()) return false;
    _onClick.invoke();
    return true;
}

} // namespace engine
