#include "game/GameModels.h"

#include "platform/BakedModel.h"

#include <algorithm>

namespace game {

namespace {

// The stand-ins' sizes: a lifter's height, a room's floor, a held item.
struct StandIn {
    glm::vec3 halfSize;
    glm::vec4 colour;
};

StandIn standInFor(const std::string& name) {
    const glm::vec4 magenta(0.9f, 0.2f, 0.8f, 1.0f); // a colour no art uses, so the gap is seen
    if (name == "male") return {{0.3f, 0.9f, 0.15f}, magenta};
    if (name == "female") return {{0.28f, 0.85f, 0.15f}, magenta};
    if (name == "gym") return {{6.0f, 0.05f, 6.0f}, magenta};
    return {{0.2f, 0.1f, 0.1f}, magenta};
}

const engine::Model& fallbackBox() {
    static const engine::Model box = engine::plainBoxModel({0.2f, 0.1f, 0.1f}, {0.9f, 0.2f, 0.8f, 1.0f}, "box");
    return box;
}

} // namespace

const engine::Model& GameModels::get(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? fallbackBox() : *it->second;
}

bool GameModels::isStandIn(std::string_view name) const {
    return std::find(_standIns.begin(), _standIns.end(), name) != _standIns.end() || byName.find(name) == byName.end();
}

std::filesystem::path modelFile(const std::filesystem::path& assetsDir, const std::string& name) {
    const bool lifterOrGym = name == "male" || name == "female" || name == "gym";
    const std::filesystem::path folder = lifterOrGym ? assetsDir / "models" : assetsDir / "models" / "items";
    std::filesystem::path baked = folder / (name + std::string(engine::BAKED_MODEL_EXTENSION));
    std::error_code ec;
    if (!engine::readsGltf() || std::filesystem::exists(baked, ec)) return baked;
    return folder / (name + ".glb");
}

GameModels loadGameModels(const std::filesystem::path& assetsDir, const std::vector<ItemEntry>& items) {
    std::vector<std::string> names = {"male", "female", "gym"};
    for (const ItemEntry& item : items)
        if (std::find(names.begin(), names.end(), item.model) == names.end()) names.push_back(item.model);
    GameModels out;
    for (const std::string& name : names) {
        auto model = engine::loadModel(modelFile(assetsDir, name));
        if (model) {
            out.byName[name] = std::make_shared<const engine::Model>(std::move(*model));
            continue;
        }
        out.faults.push_back(model.error().message + "; a plain box stands in for it");
        const StandIn s = standInFor(name);
        out.byName[name] = std::make_shared<const engine::Model>(engine::plainBoxModel(s.halfSize, s.colour, name));
        out._standIns.push_back(name);
    }
    return out;
}

} // namespace game
