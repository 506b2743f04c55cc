#pragma once
// The scene data a designer edits, read from the assets folder:
//
//   items.json             the item catalogue, in unlock order
//   levels/lift_speed.json the upgrade tracks' level tables, one file per
//   levels/earn.json       track of core/UpgradeTracks.h (JSON arrays of
//   levels/afk.json        {"value", "cost"}; checked by the upgrade loader)
//   scene.json             component settings the scene gives its managers
//   services.json          the ad, analytics and attribution vendors' settings
//   local_services.json    how the local ad network behaves (fill, latency, ...)
//   remote_config.json     what the local remote configuration serves
//   models/                the 3D models (GameModels.h)
//
// Every fault is reported with the file and the entry at fault; nothing is
// guessed.

#include "core/UpgradeTracks.h"
#include "platform/Result.h"
#include "platform/services/ServiceSettings.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct ItemEntry {
    int id = 0;
    std::string name;
    std::string model; // kind of model held in the hand: "dumbbell", "kettlebell", ...
    std::string image; // sprite name of the item's picture
    float muscleGain = 1.0f;
    float liftSpeed = 0.0f;
    float cost = 0.0f;
};

struct SceneSettings {
    int screenWidth = 1080;
    int screenHeight = 1920;
    float BlendShapeConfig = 2.5f;
    bool isGainMuscle = true;
    float iconSpeed = 300.0f;    // iconMuscleFly::_speed, pixels per second
    float iconLifeTime = 1.0f;   // iconMuscleFly::_lifeTime, seconds
    float timeOffer = 30.0f;     // OfferController::_timeOffer, seconds
    int afkMultiplier = 3;       // the multiplied offline claim
    float senstivity = 50.0f;    // CameraController::_senstivity
    float cameraDistance = 2.5f; // CameraController::cameraDistance
    bool adsBanner = true;
    bool adsOpen = true;
    float interTimerMax = 120.0f;
};

// How the local ad network behaves (local_services.json): what a real
// network would decide on its own.
struct LocalAdBehaviour {
    bool fill = true;
    double loadLatencySeconds = 0.5;
    double showSeconds = 5.0;
    std::string networkName = "LocalNetwork";
    double bannerUsd = 0.0005;
    double interstitialUsd = 0.012;
    double rewardedUsd = 0.025;
    long long appOpenValueMicros = 4000;
};

struct GameModels;

// Where track `t`'s level table is in the assets folder `dir`.
std::filesystem::path levelTablePath(const std::filesystem::path& dir, std::size_t t);

struct GameAssets {
    std::filesystem::path dir;
    std::vector<ItemEntry> items;
    std::array<std::string, UPGRADE_TRACK_COUNT> levelTables; // the text of each track's file, in track order
    SceneSettings scene;
    std::optional<engine::ServiceSettings> services; // the vendors' settings
    LocalAdBehaviour localAds;
    // The 3D models of models/ (GameModels.h); a file that cannot be used
    // is one of models->faults, never a failure of the whole folder.
    std::shared_ptr<const GameModels> models;
    // Not read from the folder: the look-only feedback of the actions
    // (src/game/screens/Juice.cpp). The program's --no-effects turns it off
    // to show that the game plays the same without it.
    bool effects = true;
};

engine::Result<LocalAdBehaviour> parseLocalServices(const std::string& text, const std::string& file);

// The model kinds the game can build and show in a hand.
const std::vector<std::string>& knownModelKinds();

engine::Result<std::vector<ItemEntry>> parseItemCatalogue(const std::string& text, const std::string& file);
engine::Result<SceneSettings> parseSceneSettings(const std::string& text, const std::string& file);
engine::Result<std::string> readTextFile(const std::filesystem::path& file);

enum class GeometryTiming;
// Reads and checks every file of the folder; the models' geometry as
// `timing` says (GameModels.h).
engine::Result<GameAssets> loadGameAssets(const std::filesystem::path& dir);
engine::Result<GameAssets> loadGameAssets(const std::filesystem::path& dir, GeometryTiming timing);
// The same but for the models, which are left to the caller (`models`
// stays empty): a page reads them in steps of its own (GameModelReader).
engine::Result<GameAssets> loadGameData(const std::filesystem::path& dir);

} // namespace game
