#pragma once
// The WebGL context the game draws into: WebGL 2 with a depth buffer, no
// extensions, and multisampling as the page decides (iron-idle-canvas.js: where it is cheap
// and shows, a screen of low pixel density). The web benchmark's bare page
// makes its context here too, so the two pages compare like with like.

#include <emscripten/html5.h>

inline EMSCRIPTEN_WEBGL_CONTEXT_HANDLE createGameContext(const char* canvas, bool antialias) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.depth = EM_TRUE;
    attributes.antialias = antialias ? EM_TRUE : EM_FALSE;
    // The game draws with WebGL 2's core alone. Emscripten otherwise asks
    // the browser for every extension it knows as the context is made, one
    // call each, which took a software renderer some 60 ms of the start.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return 0;
    return context;
}
