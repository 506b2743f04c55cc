/*
 * Turns named UI actions into pointer input and frames. tap first resolves the name to a screen
 * point and gives up before any input when that fails; drag looks for its own starting point clear
 * of the UI. After each pointer change both call the step callback, so the game sees press, move
 * and release in separate frames. type bypasses the pointer and runs no frame itself.
 */
#include "headless/UiDriver.h"

#include "platform/ui/InputField.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIRaycast.h"

namespace headless {

engine::Result<glm::vec2> UiDriver::tapPoint(const std::string& name) const {
    engine::Object* o = _engine.find(name);
    if (!o) return engine::Error{"no active object named '" + name + "'"};
    auto* ui = o->getComponent<engine::UIElement>();
    if (!ui) return engine::Error{"'" + name + "' is not a UI object"};
    const glm::vec2 at = ui->screenRect().center();
    const auto hits = engine::raycastUI(_engine, at);
    if (hits.empty()) return engine::Error{"'" + name + "' does not take the pointer at its centre"};
    engine::Object& top = hits.front()->object();
    // A hit on a descendant counts as a hit on the object, so a label or icon lying over a
    // button's centre does not block the tap.
    if (&top != o && !top.isDescendantOf(*o))
        return engine::Error{"'" + name + "' is covered at its centre by '" + top.name() + "'"};
    return at;
}

bool UiDriver::canTap(const std::string& name) const { return tapPoint(name).ok(); }

engine::Result<void> UiDriver::tap(const std::string& name) {
    auto at = tapPoint(name);
    if (!at) return at.error();
    _engine.input().press(*at);
    _step();
    _engine.input().release(*at);
    _step();
    return {};
}

engine::Result<void> UiDriver::drag(float dx, long long frames) {
    // A point of the 3D view: scan the middle of the screen from the centre
    // outwards for a spot that no UI element covers.
    const float w = static_cast<float>(_engine.app().screenWidth());
    const float h = static_cast<float>(_engine.app().screenHeight());
    std::optional<glm::vec2> start;
    for (int ring = 0; ring < 10 && !start; ++ring) {
        for (int sign : {1, -1}) {
            // Tries points on the vertical centre line, 4% of the height apart. With a height of
            // 960 the order is 480, 518.4, 441.6 and so on, up to 36% from the centre.
            const glm::vec2 p{w * 0.5f, h * 0.5f + sign * ring * h * 0.04f};
            if (engine::raycastUI(_engine, p).empty()) {
                start = p;
                break;
            }
        }
    }
    if (!start) return engine::Error{"drag: every point of the view is covered by UI"};
    glm::vec2 at = *start;
    _engine.input().press(at);
    _step();
    // The press and the release take a frame each, so a drag of N frames runs N + 2; with N = 0
    // the pointer goes down and up in place.
    for (long long i = 0; i < frames; ++i) {
        at.x += dx;
        _engine.input().moveTo(at);
        _step();
    }
    _engine.input().release(at);
    _step();
    return {};
}

engine::Result<void> UiDriver::type(const std::string& name, const std::string& text) {
    engine::Object* o = _engine.find(name);
    if (!o) return engine::Error{"no active object named '" + name + "'"};
    auto* field = o->getComponent<engine::InputField>();
    if (!field) return engine::Error{"'" + name + "' is not an input field"};
    field->setText(text);
    return {};
}

} // namespace headless
