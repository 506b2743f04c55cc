#pragma once
// Builds the whole game scene from the scene data: every manager, the two
// characters, the HUD and its pop-ups, the character creation screen, with
// every control bound. This is the only place that knows the whole scene.

#include "game/GameAssets.h"
#include "platform/Engine.h"
#include "platform/Result.h"
#include "platform/services/LocalAdNetwork.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

// Loads the scene into `engine` (replacing what it had). A level table the
// upgrade loader rejects is reported here, before anything of the scene runs.
engine::Result<void> buildGameScene(engine::Engine& engine, const GameAssets& assets);

// The same scene built in short steps, in buildGameScene's order, for a
// caller outside a frame that spreads them over turns of its own (the page
// over browser tasks): the tables checked and the sound set up;
// the managers; the world; the HUD; the other screens; the catalogue, the
// settings and the rest; the objects' hooks (Engine::endSceneLoad). Nothing
// may tick the engine until `step` answers false; `assets` must outlive it.
class GameSceneBuild {
public:
    GameSceneBuild(engine::Engine& engine, const GameAssets& assets);
    ~GameSceneBuild();
    GameSceneBuild(const GameSceneBuild&) = delete;
    GameSceneBuild& operator=(const GameSceneBuild&) = delete;

    // Runs the next step; false once none is left (the scene is built, or
    // the tables were rejected and `result` says why).
    bool step();
    // The name of the next step, or "" when none is left.
    std::string nextStep() const;
    engine::Result<void> result() const;

    class Parts; // the scene's parts, shared with buildGameScene

private:
    engine::Engine& _engine;
    const GameAssets& _assets;
    std::unique_ptr<Parts> _parts; // while the scene's objects are made
    bool _ended = false;
    std::optional<engine::Error> _failed;
};

// Sets the local ad network up as local_services.json says.
void applyLocalAdBehaviour(engine::LocalAdNetwork& ads, const LocalAdBehaviour& b);

// Names of the screens, pop-ups and HUD controls that come and go, as the
// state dump reports them when they are shown.
const std::vector<std::string>& panelNames();
// The controls that close each pop-up that can open on its own.
const std::vector<std::string>& popupCloseControls();

} // namespace game
