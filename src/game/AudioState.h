#pragma once
// The audio's part of the state dump (see docs/scripting.md): the sounds
// heard since the previous consuming read, and what the audio is doing.

#include "platform/Engine.h"

#include <nlohmann/json.hpp>

namespace game {

// Sets "sounds", "soundPlays" and "audio" in `state`; `consume` marks the
// sounds reported.
void addAudioState(nlohmann::json& state, engine::Engine& engine, bool consume);

} // namespace game
