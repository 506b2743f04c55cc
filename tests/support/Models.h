#pragma once
// The shipped models (assets/models: the lifters, the gym and every item's
// model), read once per test program, for the fixtures that build the
// game's own character.

#include "game/GameModels.h"

#include <filesystem>
#include <memory>

namespace testsupport {

std::filesystem::path shippedAssetsDir();
const std::shared_ptr<const game::GameModels>& shippedModels();

} // namespace testsupport
