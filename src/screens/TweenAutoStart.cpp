/*
 * Plays the panel's opening from one of two lifecycle hooks: the flag is tested both ways round,
 * so a first activation does not start it twice.
 */
#include "screens/TweenAutoStart.h"

#include "platform/Object.h"
#include "platform/UIOpenCloseAnimation.h"

#include <cassert>

void TweenAutoStart::onEnable() {
    if (startOnEnanble) playOpening();
}

void TweenAutoStart::start() {
    if (!startOnEnanble) playOpening();
}

void TweenAutoStart::playOpening() {
    auto* animation = object().getComponent<engine::UIOpenCloseAnimation>();
    assert(animation && "a panel with TweenAutoStart carries a UI open/close animation");
    if (animation) animation->playOpen();
}
