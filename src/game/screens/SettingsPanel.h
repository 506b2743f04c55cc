#pragma once
// The game's sound and its settings in the scene: the engine's audio with
// the game's sounds, the component that plays them (GameAudio), the gear
// button on the HUD and the settings panel it opens.

#include "game/GameAssets.h"
#include "platform/Engine.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace game {

namespace names {
// The gear button on the HUD and the settings panel; each toggle and volume
// button has its label child <name>Label.
inline constexpr const char* SettingsButton = "SettingsButton";
inline constexpr const char* SettingsPanel = "SettingsPanel";
inline constexpr const char* SettingsMusicButton = "SettingsMusicButton";
inline constexpr const char* SettingsMusicDown = "SettingsMusicDown";
inline constexpr const char* SettingsMusicUp = "SettingsMusicUp";
inline constexpr const char* SettingsMusicVolumeText = "SettingsMusicVolumeText";
inline constexpr const char* SettingsEffectsButton = "SettingsEffectsButton";
inline constexpr const char* SettingsEffectsDown = "SettingsEffectsDown";
inline constexpr const char* SettingsEffectsUp = "SettingsEffectsUp";
inline constexpr const char* SettingsEffectsVolumeText = "SettingsEffectsVolumeText";
inline constexpr const char* SettingsVibrationButton = "SettingsVibrationButton";
inline constexpr const char* SettingsVersionText = "SettingsVersionText";
inline constexpr const char* SettingsResetButton = "SettingsResetButton";
inline constexpr const char* SettingsCloseButton = "SettingsCloseButton";
} // namespace names

// Every sound of the game: its name (assets/sounds/<name>.ogg) and the
// shortest time between two plays of it.
struct SoundEntry {
    const char* name;
    double minInterval;
};
const std::vector<SoundEntry>& soundTable();

// Gives `engine` its audio (once; a rebuilt scene keeps it) through the
// program's audio output, or a silent recording device when it has none,
// with the sounds of `assets` and the saved settings. A sound file that
// cannot be read is reported once, naming the file, and stays silent; an
// output that decodes later (the page's) reads the files only then.
void installGameAudio(engine::Engine& engine, const GameAssets& assets);

// Builds the gear button in `hudTop`, the settings panel on `canvas` and
// the sound component, which hears every pop-up of `canvas` (each panel of
// panelNames() with its <name>Panel child). Called last in the scene.
void buildSettingsPanel(engine::Engine& engine, engine::Object& canvas, engine::Object& hudTop, glm::vec2 screen,
                        const GameAssets& assets);

} // namespace game
