/*
 * Scales a UI object by the product of two separately tweened factors, one for presses and one for
 * bumps, so a bump can play over a held press. press() and pulse() first take the object out of
 * rest, which captures its rest scale; the tween steps then rewrite the scale from that value.
 * When a tween completes and nothing else is running or held, the captured scale is put back. A
 * per-frame watcher turns changes of the pressed button into press and release calls.
 */
#include "screens/UiSpring.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "screens/JuiceTuning.h"

engine::Tween UiSpring::springTo(float& value, float end, float seconds, engine::Ease ease) {
    return engine()
        .tweens()
        .to(*this, [&value] { return value; },
            [this, &value](float v) {
                value = v;
                apply();
            },
            end, seconds)
        .setEase(ease);
}

void UiSpring::press() {
    leaveRest();
    _squashTween.kill();
    _squashTween = springTo(_squash, juice::PRESS_SCALE, juice::PRESS_SECONDS, engine::Ease::Linear);
}

void UiSpring::release() {
    if (!_away) return;
    _squashTween.kill();
    _squashTween = springTo(_squash, 1.0f, juice::RELEASE_SECONDS, engine::Ease::OutBack).onComplete([this] {
        settleIfDone();
    });
}

void UiSpring::pulse(float amount, float seconds) {
    leaveRest();
    _pulseTween.kill();
    _pulse = 1.0f + amount;
    apply();
    _pulseTween = springTo(_pulse, 1.0f, seconds, engine::Ease::OutBack).onComplete([this] { settleIfDone(); });
}

void UiSpring::onDisable() { toRest(); }

void UiSpring::leaveRest() {
    // Already away: reading the scale now would take a squashed or bumped size for the rest scale.
    if (_away) return;
    _away = true;
    _rest = object().localScale();
    if (engine::UIElement* area = pressArea.get()) {
        // The owner's rectangle as it is now, at its rest scale.
        if (const auto* own = object().getComponent<engine::UIElement>()) {
            area->size = own->size;
            area->pivot = own->pivot;
        }
        area->object().setActive(true);
    }
}

void UiSpring::apply() {
    if (!_away) return;
    const float f = factor();
    object().setLocalScale({_rest.x * f, _rest.y * f, _rest.z});
    if (engine::UIElement* area = pressArea.get()) {
        // Undoes the parent's factor, so the area keeps its rest size: at a factor of 0.8 it gets
        // 1.25, and 0.8 x 1.25 = 1. A zero factor has no inverse.
        const float back = f > 0.0f ? 1.0f / f : 1.0f;
        area->object().setLocalScale({back, back, 1.0f});
    }
}

void UiSpring::settleIfDone() {
    if (_squashTween.isActive() || _pulseTween.isActive()) return;
    if (_squash != 1.0f) return; // still held
    toRest();
}

void UiSpring::toRest() {
    _squashTween.kill();
    _pulseTween.kill();
    _squash = _pulse = 1.0f;
    if (!_away) return;
    _away = false;
    object().setLocalScale(_rest);
    if (engine::UIElement* area = pressArea.get()) {
        area->object().setLocalScale(glm::vec3(1.0f));
        area->object().setActive(false);
    }
}

void ButtonPressWatcher::start() {
    if (auto* events = engine().findObjectOfType<engine::EventSystem>())
        _events = engine::Handle<engine::EventSystem>(*events);
}

void ButtonPressWatcher::update() {
    engine::Button* pressed = _events ? _events->pressedButton() : nullptr;
    if (pressed && !pressed->interactable) pressed = nullptr;
    // An unchanged button ends here, so a hold presses its spring once rather than on each frame.
    if (pressed == _held.get()) return;
    if (engine::Button* was = _held.get())
        if (auto* spring = was->object().getComponent<UiSpring>()) spring->release();
    _held = pressed ? engine::Handle<engine::Button>(*pressed) : engine::Handle<engine::Button>();
    if (pressed)
        if (auto* spring = pressed->object().getComponent<UiSpring>()) spring->press();
}
