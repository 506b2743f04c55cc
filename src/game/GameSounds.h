#pragma once
// The game's sound in the scene: the engine's audio with every sound of
// Sfx::table(), and the component that plays them (GameAudio) with the
// pop-ups it hears.

#include "game/GameAssets.h"
#include "platform/Engine.h"

#include <vector>

namespace game {

// Gives `engine` its audio (once; a rebuilt scene keeps it) through the
// program's audio output, or a silent recording device when it has none,
// with every sound of the table read from `assets` and the saved settings.
// Its variation draws from a source of its own, seeded from the engine's
// random source without drawing from it. A sound file that cannot be read
// is reported once, naming the file, and stays silent; an output that
// decodes later (the page's) reads the files only then.
void installGameAudio(engine::Engine& engine, const GameAssets& assets);

// The pop-ups of `canvas`, as the sound hears them: every object under it
// with the pop-up's opening animation (engine::UIOpenCloseAnimation, which
// parts::popup gives each panel), whose showing is the pop-up opening.
std::vector<engine::Object*> popupPanels(engine::Object& canvas);

// Adds the component that plays the game's sounds, hearing every pop-up
// of `canvas`. Called once the whole scene is built.
void addGameAudio(engine::Engine& engine, engine::Object& canvas);

} // namespace game
