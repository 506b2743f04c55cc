#pragma once
// The game's sounds: the one table of every sound, its file and how it is
// played. The game's code never starts a sound; GameAudio, which watches
// the game, plays each row when it sees what the row is for.
//
// To add a sound: a recipe in scripts/make-sounds.py (run it; the file is
// assets/sounds/<name>.ogg), a name and a row here, and the change GameAudio
// sees that plays it (and the action's row in the action table of
// tests/audio/GameSoundTest.cpp). tests/audio/SoundFileTest.cpp fails for a
// file without a row or a row without a file, and measures every file.

#include "platform/audio/AudioSystem.h"

#include <span>

namespace Sfx {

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

struct Sound {
    const char* name; // the file assets/sounds/<name>.ogg
    engine::SoundOptions options;
};

// Every sound of the game, the music last.
std::span<const Sound> table();

} // namespace Sfx
