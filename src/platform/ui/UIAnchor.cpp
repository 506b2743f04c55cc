#include "platform/ui/UIAnchor.h"

#include "platform/Engine.h"
#include "platform/ui/UIElement.h"

namespace engine {

namespace {

float anchorOf(UIAnchor::Edge e, float extent) {
    switch (e) {
    case UIAnchor::Edge::Start:
        return 0.0f;
    case UIAnchor::Edge::Center:
        return extent * 0.5f;
    case UIAnchor::Edge::End:
        return extent;
    }
    return 0.0f;
}

} // namespace

void UIAnchor::awake() {
    const glm::vec2 p = designPosition ? *designPosition : glm::vec2(object().position());
    _offset = {p.x - anchorOf(horizontal, designScreen.x), p.y - anchorOf(vertical, designScreen.y)};
    // Every UI element of the object stretches with it (a pop-up's blocker
    // is a rectangle and the image that dims the screen).
    _designSizes.clear();
    for (std::size_t i = 0; i < object().componentCount(); ++i)
        if (auto* ui = dynamic_cast<UIElement*>(&object().component(i))) _designSizes.push_back(ui->size);
}

void UIAnchor::apply() {
    const glm::vec2 screen{static_cast<float>(engine().app().screenWidth()),
                           static_cast<float>(engine().app().screenHeight())};
    // Nothing moves the anchored objects but the screen, so a frame with the
    // same screen as the last one has nothing to do.
    if (_applied && screen == _appliedScreen) return;
    _applied = true;
    _appliedScreen = screen;
    const glm::vec3 p = object().position();
    const glm::vec2 at{anchorOf(horizontal, screen.x) + _offset.x, anchorOf(vertical, screen.y) + _offset.y};
    if (at.x != p.x || at.y != p.y) object().setPosition({at, p.z});
    if (stretch) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < object().componentCount() && k < _designSizes.size(); ++i)
            if (auto* ui = dynamic_cast<UIElement*>(&object().component(i)))
                ui->size = _designSizes[k++] + (screen - designScreen);
    }
}

} // namespace engine
