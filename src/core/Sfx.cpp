/*
 * Forwards sound and vibration requests to the current engine's audio service, looked up anew on
 * each call, so a replaced engine never leaves a stale pointer here.
 */
#include "core/Sfx.h"

#include "platform/Engine.h"
#include "platform/audio/AudioSystem.h"

namespace Sfx {

namespace {
engine::AudioSystem* audio() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->services().get<engine::AudioSystem>() : nullptr;
}
} // namespace

void play(const char* name) {
    if (engine::AudioSystem* a = audio()) a->play(name);
}

void purchase() {
    if (engine::AudioSystem* a = audio()) {
        a->play(PURCHASE);
        a->vibrate(engine::Vibration::Strong);
    }
}

void vibrate(engine::Vibration strength) {
    if (engine::AudioSystem* a = audio()) a->vibrate(strength);
}

} // namespace Sfx
