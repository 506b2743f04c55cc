#include "frontend/web/WebAudio.h"

#include "frontend/OpenAlAudioDevice.h"

#include <emscripten.h>

namespace frontend {

namespace {

EM_JS(void, iron_page_vibrate, (int ms), {
    if (window.ironIdleAudio) ironIdleAudio.vibrate(ms);
});

// A light buzz under a tap, a longer one for a purchase.
constexpr int LIGHT_MS = 12;
constexpr int STRONG_MS = 45;

void vibrate(engine::Vibration v) { iron_page_vibrate(v == engine::Vibration::Strong ? STRONG_MS : LIGHT_MS); }

} // namespace

void installWebAudio() { useOpenAlOutput(&vibrate); }

} // namespace frontend
