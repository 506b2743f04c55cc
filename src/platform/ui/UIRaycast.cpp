#include "platform/ui/UIRaycast.h"

#include "platform/Engine.h"

namespace engine {

namespace {
bool takesRayAt(const UIElement& e, glm::vec2 point) {
    return e.raycastTarget && e.isActiveAndEnabled() && !e.object().destroyPending() &&
           e.screenRect().contains(point);
}
} // namespace

// The engine's registry holds the enabled UI elements in scene order, so a
// raycast is one pass over it from the end; nothing searches the scene.
std::vector<UIElement*> raycastUI(Engine& engine, glm::vec2 screenPoint) {
    std::vector<UIElement*> hits;
    const std::vector<Component*>& all = engine.uiElements();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* e = static_cast<UIElement*>(*it);
        if (takesRayAt(*e, screenPoint)) hits.push_back(e);
    }
    return hits;
}

UIElement* topmostUIElement(Engine& engine, glm::vec2 screenPoint) {
    const std::vector<Component*>& all = engine.uiElements();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* e = static_cast<UIElement*>(*it);
        if (takesRayAt(*e, screenPoint)) return e;
    }
    return nullptr;
}

} // namespace engine
