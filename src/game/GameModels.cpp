/*
 * Finds, loads and hands out the 3D models by name, putting a plain box wherever a file cannot be
 * used. GameModelReader fixes the list of names when it is constructed, then each readNext call
 * turns one name into an entry of the GameModels it is filling, and take hands that over. Models
 * read without their geometry are listed in `later`, and readGeometry completes them one by one.
 */
#include "game/GameModels.h"

#include "platform/BakedModel.h"

#include <algorithm>

namespace game {

namespace {

// The stand-ins' sizes: a lifter's height, a room's floor, a held item.
struct StandIn {
    // Half of each side: the male's 0.9 makes a box 1.8 high.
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

// One shared box that lives as long as the program, so get() can return a reference even for a
// name it does not hold.
const engine::Model& fallbackBox() {
    static const engine::Model box = engine::plainBoxModel({0.2f, 0.1f, 0.1f}, {0.9f, 0.2f, 0.8f, 1.0f}, "box");
    return box;
}

} // namespace

const engine::Model& GameModels::get(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? fallbackBox() : *it->second;
}

// True in two cases: the file failed to load, or the name was never read and get() answers with
// the fallback box.
bool GameModels::isStandIn(std::string_view name) const {
    return std::find(_standIns.begin(), _standIns.end(), name) != _standIns.end() || byName.find(name) == byName.end();
}

engine::Model GameModels::standIn(const std::string& name) {
    const StandIn s = standInFor(name);
    return engine::plainBoxModel(s.halfSize, s.colour, name);
}

std::filesystem::path GameModels::geometryFile(const std::string& name) const {
    return engine::bakedGeometryFile(modelFile(_dir, name));
}

// Builds a new model and leaves the entry in `byName` as it was, still without geometry; the
// caller has to put the result to use.
engine::Result<std::shared_ptr<const engine::Model>> GameModels::readGeometry(const std::string& name) const {
    auto it = byName.find(name);
    if (it == byName.end() || !it->second->geometryToCome)
        return engine::Error{name + ": no model of that name waits for its geometry"};
    auto whole = engine::loadBakedGeometry(*it->second, geometryFile(name));
    if (!whole) return engine::Error{whole.error().message + "; a plain box stands in for it"};
    return std::make_shared<const engine::Model>(std::move(*whole));
}

std::filesystem::path modelFile(const std::filesystem::path& assetsDir, const std::string& name) {
    const bool lifterOrGym = name == "male" || name == "female" || name == "gym";
    const std::filesystem::path folder = lifterOrGym ? assetsDir / "models" : assetsDir / "models" / "items";
    std::filesystem::path baked = folder / (name + std::string(engine::BAKED_MODEL_EXTENSION));
    std::error_code ec;
    // The baked path is returned without a check when glTF cannot be read.
    if (!engine::readsGltf() || std::filesystem::exists(baked, ec)) return baked;
    return folder / (name + ".glb");
}

GameModelReader::GameModelReader(std::filesystem::path assetsDir, const std::vector<ItemEntry>& items,
                                 GeometryTiming timing)
    : _dir(std::move(assetsDir)), _names{"male", "female", "gym"}, _timing(timing) {
    // Items sharing a model have it read once: three items that all use "anvil" add one name.
    for (const ItemEntry& item : items)
        if (std::find(_names.begin(), _names.end(), item.model) == _names.end()) _names.push_back(item.model);
    _models._dir = _dir;
}

// Must not be called once done() is true, as the index is not checked.
void GameModelReader::readNext() {
    const std::string& name = _names[_next++];
    const std::filesystem::path file = modelFile(_dir, name);
    std::error_code ec;
    // Geometry is put off only for a baked model whose geometry file is absent at this moment. If
    // that file is already there, the model is loaded whole even with Later.
    const bool later = _timing == GeometryTiming::Later && file.extension() == engine::BAKED_MODEL_EXTENSION &&
                       !std::filesystem::exists(engine::bakedGeometryFile(file), ec);
    auto model = later ? engine::loadBakedModel(file) : engine::loadModel(file);
    if (model) {
        if (model->geometryToCome) _models.later.push_back(name);
        _models.byName[name] = std::make_shared<const engine::Model>(std::move(*model));
        return;
    }
    // The box goes under the same name, so the scene finds an entry for each name read.
    _models.faults.push_back(model.error().message + "; a plain box stands in for it");
    _models.byName[name] = std::make_shared<const engine::Model>(GameModels::standIn(name));
    _models._standIns.push_back(name);
}

GameModels loadGameModels(const std::filesystem::path& assetsDir, const std::vector<ItemEntry>& items,
                          GeometryTiming timing) {
    GameModelReader reader(assetsDir, items, timing);
    while (!reader.done()) reader.readNext();
    // take() moves the models out, so it is good for one call.
    return reader.take();
}

} // namespace game
