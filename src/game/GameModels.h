#pragma once
// The game's 3D models, read from assets/models/ (glTF binaries made by
// art/generate.py):
//
//   male.glb, female.glb   the two lifters (skinned, with the muscle morph
//                          target on their "Body" and "Clothes" meshes)
//   gym.glb                the room and its props
//   items/<model>.glb      one per item model of items.json
//
// A missing or damaged file never stops the game: it is reported once (the
// file and what is wrong) and a plain box of about the right size stands
// in for it, so the gap shows instead of vanishing.
//
// A baked model (name.model, which the web build ships) may have its
// geometry (name.mesh) come later: the page starts on the part of the model
// the scene is built from and fetches the geometry while the game runs
// (GeometryTiming::Later). The scene is the same either way; only what is
// drawn waits for the geometry (FrameRenderer::receiveGeometry).

#include "game/GameAssets.h"
#include "platform/Model.h"
#include "platform/Result.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

// The names of the meshes that carry the muscle shape, and the shape's name.
inline const std::vector<std::string> MUSCLE_MESHES = {"Body", "Clothes"};
inline const std::string MUSCLE_TARGET = "muscle";

// When a baked model's geometry is read: with the model (the window, the
// headless runs), or when it comes, where its file is not there yet (the
// page, which fetches it after the start).
enum class GeometryTiming { AtStart, Later };

struct GameModels {
    // "male", "gym", an item's model: what the scene is built from.
    std::map<std::string, std::shared_ptr<const engine::Model>, std::less<>> byName;
    std::vector<std::string> faults; // one message per file that could not be used
    // The models whose geometry is still to come (engine::Model::geometryToCome), in load order.
    std::vector<std::string> later;

    // The model of that name; the plain box when the name is unknown.
    const engine::Model& get(std::string_view name) const;
    // True when `name` is a plain box standing in for a file.
    bool isStandIn(std::string_view name) const;

    // The geometry file of `name`, one of `later`.
    std::filesystem::path geometryFile(const std::string& name) const;
    // The model of `name` (one of `later`) whole, with its geometry read
    // from its file now; or what is wrong with that file, a message that
    // says the plain box (standIn) stands in for it.
    engine::Result<std::shared_ptr<const engine::Model>> readGeometry(const std::string& name) const;
    // The plain box of about the size of model `name`.
    static engine::Model standIn(const std::string& name);

private:
    friend class GameModelReader;
    std::vector<std::string> _standIns;
    std::filesystem::path _dir;
};

// The file a model of that name is read from, under the assets folder: its
// baked file (name.model, which the web build ships) when there is one, else
// its .glb. A build that reads no glTF (the web's) always reads the baked
// file, so a missing one is named as itself.
std::filesystem::path modelFile(const std::filesystem::path& assetsDir, const std::string& name);

// Reads the lifters, the gym and one model per item model of `items`.
GameModels loadGameModels(const std::filesystem::path& assetsDir, const std::vector<ItemEntry>& items,
                          GeometryTiming timing = GeometryTiming::AtStart);

// The same reading one file at a time, in the same order, so that a caller
// can spread it over steps of its own (the page reads one model a browser
// task); loadGameModels is its loop.
class GameModelReader {
public:
    GameModelReader(std::filesystem::path assetsDir, const std::vector<ItemEntry>& items,
                    GeometryTiming timing = GeometryTiming::AtStart);
    bool done() const { return _next == _names.size(); }
    // Reads the next model, or its stand-in when its file cannot be used.
    void readNext();
    // The models read, once done.
    GameModels take() { return std::move(_models); }

private:
    std::filesystem::path _dir;
    std::vector<std::string> _names;
    GeometryTiming _timing;
    std::size_t _next = 0;
    GameModels _models;
};

} // namespace game
