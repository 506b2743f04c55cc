#pragma once
// Builds the whole game scene from the scene data: every manager, the two
// characters, the HUD and its pop-ups, the character creation screen, with
// every control bound. This is the only place that knows the whole scene.

#include "game/GameAssets.h"
#include "platform/Engine.h"
#include "platform/Result.h"
#include "platform/services/LocalAdNetwork.h"

#include <string>
#include <vector>

namespace game {

// Loads the scene into `engine` (replacing what it had). A level table the
// upgrade loader rejects is reported here, before anything of the scene runs.
engine::Result<void> buildGameScene(engine::Engine& engine, const GameAssets& assets);

// Sets the local ad network up as local_services.json says.
void applyLocalAdBehaviour(engine::LocalAdNetwork& ads, const LocalAdBehaviour& b);

// Names of the screens, pop-ups and HUD controls that come and go, as the
// state dump reports them when they are shown.
const std::vector<std::string>& panelNames();
// The controls that close each pop-up that can open on its own.
const std::vector<std::string>& popupCloseControls();

} // namespace game
