#include "platform/ui/UIRaycast.h"

#include "platform/Engine.h"

#include <algorithm>

namespace engine {

namespace {
bool takesRayAt(const UIElement& e, glm::vec2 point) {
    return e.raycastTarget && e.isActiveAndEnabled() && !e.object().destroyPending() &&
           e.screenRect().contains(point);
}
} // namespace

std::vector<UIElement*> raycastUI(Engine& engine, glm::vec2 screenPoint) {
    std::vector<UIElement*> hits = engine.findObjectsOfType<UIElement>();
    std::erase_if(hits, [&](const UIElement* e) { return !takesRayAt(*e, screenPoint); });
    std::reverse(hits.begin(), hits.end());
    return hits;
}

UIElement* topmostUIElement(Engine& engine, glm::vec2 screenPoint) {
    const std::vector<UIElement*> all = engine.findObjectsOfType<UIElement>();
    auto top = std::find_if(all.rbegin(), all.rend(), [&](const UIElement* e) { return takesRayAt(*e, screenPoint); });
    return top == all.rend() ? nullptr : *top;
}

} // namespace engine
