#pragma once
// A headless run of the whole game for the tests that drive it in-process:
// script lines executed one by one, and the checks every state must pass.

#include "headless/Runner.h"
#include "support/GamePlay.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace reliability {

// Options for a headless run and script lines played, as every in-process
// test of the whole game has them.
using testsupport::gameOptions;
using testsupport::play;

// A new character, named and started, with its first sale done.
void startPlaying(headless::Runner& runner);

// Adds a failure for each amount of `state` that is negative or not
// finite: money, weight, blend weight, scale, height, and every number in
// the texts on screen. `when` names the moment in the message.
void expectSaneAmounts(const nlohmann::json& state, const std::string& when);

} // namespace reliability
