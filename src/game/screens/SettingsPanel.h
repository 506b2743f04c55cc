#pragma once
// The sound settings in the scene: the gear button on the HUD and the
// settings panel it opens (the audio itself: game/GameSounds.h).

#include "game/GameAssets.h"
#include "platform/Engine.h"

#include <glm/vec2.hpp>

#include <string>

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

// Builds the gear button in `hudTop` and the settings panel on `canvas`,
// whose controls change the engine's audio (installed before the scene).
void buildSettingsPanel(engine::Engine& engine, engine::Object& canvas, engine::Object& hudTop, glm::vec2 screen,
                        const GameAssets& assets);

} // namespace game
