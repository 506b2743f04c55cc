#pragma once
// Builds the whole game scene from the scene data: every manager, the two
// characters, the HUD and its pop-ups, the character creation screen, with
// every control bound. This is the only place that knows the whole scene.

#include "game/GameAssets.h"
#include "platform/Engine.h"
#include "platform/Result.h"

#include <string>
#include <vector>

namespace game {

// Loads the scene into `engine` (replacing what it had). A level table the
// upgrade loader rejects is reported here, before anything of the scene runs.
engine::Result<void> buildGameScene(engine::Engine& engine, const GameAssets& assets);

// Names of the screens and pop-ups, as the state dump reports them.
const std::vector<std::string>& panelNames();

} // namespace game
