#pragma once
// The browser's sound and vibration for the game: emscripten's OpenAL on the
// page's Web Audio context (which web/iron-idle-audio.js resumes at the
// first touch), and the phone's vibration through the page.

namespace frontend {

// Sets the program's audio output; call before the scene is built.
void installWebAudio();

} // namespace frontend
