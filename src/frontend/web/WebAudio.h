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
// The sounds' files are checked at start but decoded only as it opens.

namespace frontend {

// Sets the program's audio output; call before the scene is built.
void installWebAudio();
// Opens the sound device behind that output (once; later calls do
// nothing). Without one the game plays silent, as a device that fails.
void openWebAudio();

} // namespace frontend
