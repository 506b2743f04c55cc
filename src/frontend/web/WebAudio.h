#pragma once
// The browser's sound and vibration for the game: emscripten's OpenAL on the
// page's Web Audio context (which web/iron-idle-audio.js resumes at the
// first touch), and the phone's vibration through the page.
//
// The Web Audio context is made after the game's first frame, not before
// it: making one takes the browser tens of milliseconds, and a page's
// context stays suspended until the player's first touch, so nothing could
// be heard earlier anyway. Until then the game's output keeps what the game
// gives it (the sounds, the music asked for, a pause) and hands it all to
// OpenAL when it opens; the game's audio sees the same output throughout.
// The sounds' files are not part of the scene data the first frame waits
// for: the page fetches them after the first frame into /assets/sounds, and
// then opens the output, which reads, checks and decodes them.

namespace frontend {

// Sets the program's audio output; call before the scene is built.
void installWebAudio();
// Opens the sound device behind that output (once; later calls do
// nothing). Without one the game plays silent, as a device that fails.
void openWebAudio();

} // namespace frontend
