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

#include "game/GameAssets.h"
#include "platform/Model.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

// The names of the meshes that carry the muscle shape, and the shape's name.
inline const std::vector<std::string> MUSCLE_MESHES = {"Body", "Clothes"};
inline const std::string MUSCLE_TARGET = "muscle";

struct GameModels {
    std::map<std::string, std::shared_ptr<const engine::Model>, std::less<>> byName; // "male", "gym", an item's model
    std::vector<std::string> faults; // one message per file that could not be used

    // The model of that name; the plain box when the name is unknown.
    const engine::Model& get(std::string_view name) const;
    // True when `name` is a plain box standing in for a file.
    bool isStandIn(std::string_view name) const;

private:
    friend class GameModelReader;
    std::vector<std::string> _standIns;
};

// The file a model of that name is read from, under the assets folder: its
// baked file (name.model, which the web build ships) when there is one, else
// its .glb.
std::filesystem::path modelFile(const std::filesystem::path& assetsDir, const std::string& name);

// Reads the lifters, the gym and one model per item model of `items`.
GameModels loadGameModels(const std::filesystem::path& assetsDir, const std::vector<ItemEntry>& items);

// The same reading one file at a time, in the same order, so that a caller
// can spread it over steps of its own (the page reads one model a browser
// task); loadGameModels is its loop.
class GameModelReader {
public:
    GameModelReader(std::filesystem::path assetsDir, const std::vector<ItemEntry>& items);
    bool done() const { return _next == _names.size(); }
    // The name of the model readNext reads.
    const std::string& next() const { return _names[_next]; }
    // Reads the next model, or its stand-in when its file cannot be used.
    void readNext();
    // The models read, once done.
    GameModels take() { return std::move(_models); }

private:
    std::filesystem::path _dir;
    std::vector<std::string> _names;
    std::size_t _next = 0;
    GameModels _models;
};

} // namespace game
