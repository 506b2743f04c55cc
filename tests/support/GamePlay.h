#pragma once
// The whole game run in-process by a test: options for a headless run on
// the source tree's assets, and script lines executed one by one.

#include "headless/Runner.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

// A headless run on the source tree's assets (IRON_SOURCE_DIR), seeded;
// in memory, or on `dataDir` when one is given.
headless::ProgramOptions gameOptions(std::uint64_t seed, const std::filesystem::path* dataDir = nullptr);

// Runs script lines (one or more, separated by newlines); fails the current
// test with the line when one is refused or an `expect` does not hold.
void play(headless::Runner& runner, const std::string& lines);

// An object of the scene by name, shown or hidden (the engine's `find`
// sees only shown ones); null when there is none.
engine::Object* findAnywhere(engine::Engine& engine, const std::string& name);

} // namespace testsupport
