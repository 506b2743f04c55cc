#include "core/iconMuscleFly.h"

#include "core/NumberFormat.h"
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cassert>
#include <string>

void iconMuscleFly::findParts() {
    _muscleIcon = engine::Handle<engine::Image>(object().getComponent<engine::Image>());
    _muscleText = engine::Handle<engine::Text>(
        object().childCount() > 0 ? object().child(0).getComponent<engine::Text>() : nullptr);
}

void iconMuscleFly::awake() { findParts(); }

void iconMuscleFly::onEnable() {
    const glm::vec4 white(1.0f);
    if (_muscleIcon) _muscleIcon->color = white;
    if (_muscleText) _muscleText->color = white;
}

void iconMuscleFly::Init(float muscle) {
    // A new instance of an inactive template has not been created in the
    // scene yet when the game manager sets its value; its parts are found
    // here then, so the value is not lost.
    if (!_muscleText) findParts();
    if (_muscleText) _muscleText->text = "+" + formatKNumber(muscle, "");
}

namespace {
constexpr float FADE_RESIDUE = 1.0e-5f;
} // namespace

void iconMuscleFly::update() {
    const float dt = engine().time().deltaTime();
    // The picture's alpha is the icon's clock: without it the icon would never fade.
    assert(_muscleIcon && "a gain icon needs an image on its own object");
    const glm::vec4 base = _muscleIcon->color;
    const float a = base.a - (1.0f / _lifeTime) * dt;
    const glm::vec4 faded(base.r, base.g, base.b, a);
    _muscleIcon->color = faded;
    if (_muscleText) _muscleText->color = faded;
    object().translate(object().up() * (_speed * dt));
    // The alpha is lowered by float steps of the frame time, which leave a
    // residue of a few millionths; within FADE_RESIDUE counts as faded, so
    // the icon goes on the frame its shown time reaches `_lifeTime`.
    if (a <= FADE_RESIDUE) object().setActive(false);
}
