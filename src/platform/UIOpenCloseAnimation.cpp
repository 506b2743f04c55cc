/*
 * Tweens a panel between its remembered open scale and a fraction of it.
 */
#include "platform/UIOpenCloseAnimation.h"

#include "platform/Engine.h"
#include "platform/Handle.h"

namespace engine {

void UIOpenCloseAnimation::awake() { openScale(); }

glm::vec3 UIOpenCloseAnimation::openScale() {
    if (!_hasOpenScale) {
        _openScale = object().localScale();
        _hasOpenScale = true;
    }
    return _openScale;
}

void UIOpenCloseAnimation::playOpen() {
    // Read before the scale is changed below; otherwise a first play would remember the shrunken
    // scale as the open one.
    const glm::vec3 open = openScale();
    _tween.kill();
    ++_opensPlayed;
    object().setLocalScale(open * closedScale);
    _tween = engine().tweens().scaleTo(object(), open, duration);
}

void UIOpenCloseAnimation::playClose() {
    const glm::vec3 open = openScale();
    // Killing an earlier close also drops its callback, which would deactivate the panel.
    _tween.kill();
    Handle<Object> panel(object());
    _tween = engine().tweens().scaleTo(object(), open * closedScale, duration).onComplete([panel] {
        if (panel) panel->setActive(false);
    });
}

} // namespace engine
