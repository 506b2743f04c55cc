#pragma once
// A headless run of the whole game for the tests that drive it in-process:
// script lines executed one by one, and the checks every state must pass.

#include "headless/Runner.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace reliability {

// Options for a headless run on the source tree's assets.
headless::ProgramOptions gameOptions(std::uint64_t seed, const std::filesystem::path* dataDir = nullptr);

// Runs script lines (one or more, separated by newlines); fails the current
// test with the line when one is refused.
void play(headless::Runner& runner, const std::string& lines);

// A new character, named and started, with its first sale done.
void startPlaying(headless::Runner& runner);

// Adds a failure for each amount of `state` that is negative or not
// finite: money, weight, blend weight, scale, height, and every number in
// the texts on screen. `when` names the moment in the message.
void expectSaneAmounts(const nlohmann::json& state, const std::string& when);

} // namespace reliability
