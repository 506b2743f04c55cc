#pragma once
// The state of a running game as one JSON object: the document the headless
// `dump` prints and `expect` reads, and the one the web page's state query
// returns (see docs/scripting.md for its members).

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/services/EventStore.h"

#include <nlohmann/json.hpp>

namespace headless {

// What the state is read from besides the scene. Events and log lines are
// those since the previous consuming read: a consuming read moves
// `eventsSeen` to the last event it reported and takes the log lines; a
// looking read leaves both as they were.
struct GameStateSources {
    engine::Engine& engine;
    double time = 0.0; // game time of the whole run, in seconds
    const engine::EventStore& events;
    long long& eventsSeen;
    engine::CapturingLogSink& log;
};

nlohmann::json gameState(GameStateSources sources, bool consume);

} // namespace headless
