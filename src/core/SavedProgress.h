#pragma once
// Every key the game reads from or writes to the preference store. Each
// value is written at the moment it changes; no key is ever deleted and
// there is no version key.
//
//   key            | type   | default on read          | written when
//   "MONEY"        | float  | 0                        | every assignment of the money
//   "MUSCLE"       | float  | 0                        | every change of the muscle weight; 0 at a sale
//   "PLAYER_HEIGH" | float  | 1                        | with "MUSCLE": the body's vertical scale
//                  |        |                          | before that growth step; 1 at a sale
//   "CURRENT_ITEM" | int    | 0                        | every unlock of an item: its index
//   "MAXID_ITEM"   | int    | the "CURRENT_ITEM" read  | every unlock: the highest unlocked index
//   "PLAYER_MODEL" | int    | -1 (no character)        | a new character starts: 0 or 1
//   "NAME"         | string | "Player"                 | every start of play: the name in use
//   "TIME"         | float  | the last background      | every move to the background:
//                  |        | moment of this run (-1)  | seconds since 1970 UTC (128 s steps)
//   "LiftSpeed",   | int    | 0                        | every level step of that upgrade track,
//   "Earn", "Afk"  |        |                          | and once at start (one key per track of
//                  |        |                          | core/UpgradeTracks.h, named after it)
//
// What a saved value may be (`problemWith`): "MONEY" and "MUSCLE" finite
// and 0 or more; "PLAYER_HEIGH" finite and above 0; "TIME" finite, -1 or
// 0 or more; the item indices and levels 0 or more (an index past the end
// of a shorter catalogue or table is brought back into it where it is
// read); "PLAYER_MODEL" -1, 0 or 1; "NAME" at most MAX_NAME_BYTES. A save
// with any other value is one the game cannot read: it is left as it is.

#include "core/CONSTANT.h"
#include "core/UpgradeTracks.h"
#include "platform/Preferences.h"

#include <optional>
#include <string>

namespace SavedProgress {
inline const std::string& MONEY = CONSTANT::MONEY;
inline const std::string& MUSCLE = CONSTANT::MUSCLE;
inline const std::string& PLAYER_HEIGH = CONSTANT::PLAYER_HEIGH;
inline const std::string& CURRENT_ITEM = CONSTANT::CURRENT_ITEM;
inline const std::string MAXID_ITEM = "MAXID_ITEM";
inline const std::string PLAYER_MODEL = "PLAYER_MODEL";
inline const std::string NAME = "NAME";
inline const std::string TIME = "TIME";
// The upgrade tracks' levels are saved under the tracks' names
// (core/UpgradeTracks.h); these are the first three.
inline const std::string LIFT_SPEED{UPGRADE_TRACKS[0].key};
inline const std::string EARN{UPGRADE_TRACKS[1].key};
inline const std::string AFK{UPGRADE_TRACKS[2].key};

constexpr int NO_PLAYER_MODEL = -1;
// The character a game of the save `saved` under PLAYER_MODEL shows first:
// model 0 for a new player (the creation screen shows it first), else the
// saved one. Only 0 and 1 are ever written; any other value (a damaged
// save) takes model 1, as the choice of the other model treats it.
constexpr int shownPlayerModel(int saved) { return saved == NO_PLAYER_MODEL || saved == 0 ? 0 : 1; }
inline const std::string DEFAULT_NAME = "Player";
// Far beyond what the name field lets a player type (16 characters).
constexpr std::size_t MAX_NAME_BYTES = 256;

// What is wrong with `value` saved under `key`, or nullopt when the game can
// use it. Keys the game does not know are not its to judge.
std::optional<std::string> problemWith(const std::string& key, const engine::PrefValue& value);
} // namespace SavedProgress
