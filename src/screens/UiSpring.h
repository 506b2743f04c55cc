#pragma once
// A springy look for a UI object: it squashes while pressed, springs back
// past its size when let go, and bumps on demand (a counter as a coin
// arrives, a card as it is bought). Only the object's drawn size changes:
//
// - the object's scale is its rest scale times the spring's factor; the
//   rest scale is read when the spring leaves rest and written back exactly
//   when it comes to rest again;
// - while away from rest, the press area (an invisible child rectangle, when
//   the object has one) holds the object's rest rectangle, so the pointer
//   hits exactly what it hit before: a press near the edge of a squashed
//   button still releases on it, and a tap's press and release land alike.
//   A bump grows the drawn object, and so the rectangle it takes the
//   pointer in, by its amount for a moment: the scene bumps only objects
//   that take no pointer or have room around them (see Juice.cpp).
//
// `ButtonPressWatcher` presses and releases the springs of the buttons that
// the event system reports pressed, one check a frame for the whole canvas.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIElement.h"

#include <glm/vec3.hpp>

class UiSpring : public engine::Behaviour<UiSpring> {
public:
    UiSpring() = default;
    // A copy (a template instance) takes the settings; it starts at rest.
    UiSpring(const UiSpring& other) : Behaviour<UiSpring>(other), pressArea(other.pressArea) {}
    UiSpring& operator=(const UiSpring&) = delete;

    void press();
    void release();
    // Grows by `amount` of its size at once and settles back in `seconds`.
    void pulse(float amount, float seconds);

    // The factor on the rest scale now (1 at rest).
    float factor() const { return _squash * _pulse; }
    bool atRest() const { return !_away; }

    // An inactive child with a UIElement, shown while away from rest (see above).
    engine::Handle<engine::UIElement> pressArea;

    void remapReferences(const engine::ReferenceMap& map) override { map.remap(pressArea); }

protected:
    // A hidden object is at rest.
    void onDisable() override;

private:
    // A tween of `value` (a member) to `end`, applying the scale each step.
    engine::Tween springTo(float& value, float end, float seconds, engine::Ease ease);
    void leaveRest();
    void apply();
    void settleIfDone();
    void toRest();

    glm::vec3 _rest{1.0f};
    bool _away = false;
    float _squash = 1.0f;
    float _pulse = 1.0f;
    engine::Tween _squashTween;
    engine::Tween _pulseTween;
};

class ButtonPressWatcher : public engine::Behaviour<ButtonPressWatcher> {
protected:
    void start() override;
    void update() override;

private:
    engine::Handle<engine::EventSystem> _events;
    engine::Handle<engine::Button> _held; // the button whose spring is pressed
};
