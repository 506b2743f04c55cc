/*
 * Locates the shipped assets and loads their models on first use, keeping them until the program
 * ends; when the full assets fail to load, the models are loaded on their own.
 */
#include "support/Models.h"

#include "game/GameAssets.h"

#include <cstdlib>

namespace testsupport {

std::filesystem::path shippedAssetsDir() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets";
}

const std::shared_ptr<const game::GameModels>& shippedModels() {
    static const std::shared_ptr<const game::GameModels> models = [] {
        auto assets = game::loadGameAssets(shippedAssetsDir());
        return assets ? assets->models
                      : std::make_shared<const game::GameModels>(game::loadGameModels(shippedAssetsDir(), {}));
    }();
    return models;
}

} // namespace testsupport
