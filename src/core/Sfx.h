#pragma once
// The game's sounds by name, and the one-line calls that play them at an
// action. Each call goes to the audio of the engine in play; without one
// (a test scene that has none) it does nothing. Sounds are feedback only:
// playing one never changes the game's state, random draws or timing.

#include "platform/audio/AudioDevice.h"

namespace Sfx {

// Every name is a file assets/sounds/<name>.ogg made by scripts/make-sounds.py.
inline constexpr const char* TAP = "tap";
inline constexpr const char* LIFT_EFFORT = "lift_effort";
inline constexpr const char* LIFT_DONE = "lift_done";
inline constexpr const char* COIN = "coin";
inline constexpr const char* PURCHASE = "purchase";
inline constexpr const char* UPGRADE = "upgrade";
inline constexpr const char* OFFER_START = "offer_start";
inline constexpr const char* OFFER_END = "offer_end";
inline constexpr const char* POPUP_OPEN = "popup_open";
inline constexpr const char* POPUP_CLOSE = "popup_close";
inline constexpr const char* AD_END = "ad_end";
inline constexpr const char* NO_MONEY = "no_money";
inline constexpr const char* MUSIC = "music"; // the looping background track

// Plays the effect `name`.
void play(const char* name);
// A purchase: its sound and a strong vibration.
void purchase();
void vibrate(engine::Vibration strength);

} // namespace Sfx
