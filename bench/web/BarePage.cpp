// The bare page of the web benchmark: a WebGL 2 program that only clears
// its drawing buffer and hands it to the browser, through the same
// emscripten main loop as the game (emscripten_set_main_loop driven by the
// browser's animation frames), on a canvas sized and multisampled by the
// same policy as the game's page (web/iron-idle-canvas.js). What the game's
// page draws beyond this is the game's own cost; what it holds is the
// browser's limit on this machine.
//
// The page (bench/web/bare/index.html) tells its frames as the game's page
// does: window.ironIdle.firstFrameMs is set at the first frame.

#include "frontend/web/GameContext.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

// clang-format off
EM_JS(int, bare_page_antialias, (), { return Module.ironAntialias === false ? 0 : 1; });
EM_JS(void, bare_page_event, (const char* what), {
    if (Module.ironPage) Module.ironPage.event(UTF8ToString(what));
});
EM_JS(void, bare_page_error, (const char* text), {
    if (Module.ironPage) Module.ironPage.showError(UTF8ToString(text));
});
// clang-format on

namespace {

constexpr const char* CANVAS = "#canvas";
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE g_context = 0;
bool g_firstFrameReported = false;
int g_frame = 0;

void frame() {
    // The page resizes the drawing buffer with the window, as the game's does.
    int w = 1, h = 1;
    emscripten_webgl_get_drawing_buffer_size(g_context, &w, &h);
    glViewport(0, 0, w, h);
    // The game's clear colour, with a slow pulse so that every frame is a
    // new picture the compositor has to take.
    const float pulse = static_cast<float>(g_frame++ % 120) / 1200.0f;
    glClearColor(0.16f + pulse, 0.18f, 0.24f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!g_firstFrameReported) {
        g_firstFrameReported = true;
        bare_page_event("first-frame");
    }
}

} // namespace

int main() {
    // The game's own context, multisampled as the page decides.
    g_context = createGameContext(CANVAS, bare_page_antialias() != 0);
    if (g_context <= 0) {
        bare_page_error("A WebGL 2 context cannot be made on the page's canvas.");
        return 1;
    }
    // 0 frames per second: the browser's animation frames drive the loop.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
