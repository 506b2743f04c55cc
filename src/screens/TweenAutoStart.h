#pragma once
// Starts a UI panel's opening animation: the UI open/close animation
// component on the same object plays it.
//
//   startOnEnanble | when the animation is played
//   true           | every time the panel becomes active, including when it
//                  | is active as the scene loads
//   false          | once in the panel's life, on its first active frame

#include "platform/Component.h"

class TweenAutoStart : public engine::Behaviour<TweenAutoStart> {
public:
    bool startOnEnanble = false; // set per panel in the screen layout

protected:
    void onEnable() override;
    void start() override;

private:
    void playOpening();
};
