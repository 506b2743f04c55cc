#pragma once
// The upgrade tracks: the one place a track is named. Everything that
// handles tracks (the upgrade manager, its rows and panel, the saved keys,
// the assets, the state dump, the economy trace, the bot and the feedback)
// reads this list, so a new track is one row here plus its level table in
// the assets' levels/ folder.
//
// One row per track, in track order (a track's position is its
// `UpgradeManager::ID_UPGRADE` value and its row's place in the panel):
//
//   X(Name, field, levels file, saved value, free event, title, icon)
//     Name         the `ID_UPGRADE` value; also the key of the saved level,
//                  the track's name in the state dump and the economy trace,
//                  and, with "Row" after it, its row in the scene
//     field        the upgrade manager's field that holds its level table's
//                  text (messages about the table name it)
//     levels file  its level table in the assets' levels/ folder
//     saved value  how a message about a bad saved level names it
//     free event   the analytics event of its row's Free button
//     title        its row's title in the upgrade panel
//     icon         its row's icon (a sprite of the icon atlas)
#define UPGRADE_TRACK_LIST(X)                                                                                  \
    X(LiftSpeed, jsonLiftSpeedData, "lift_speed.json", "the lift speed level", "click_lift_speed",             \
      "Lift speed (s)", "icon_lift_speed")                                                                     \
    X(Earn, jsonEarnData, "earn.json", "the earnings level", "click_earning", "Earnings (\xC3\x97)",            \
      "icon_earnings")                                                                                         \
    X(Afk, jsonAFKData, "afk.json", "the offline earnings level", "click_offline_income", "Offline (\xC3\x97)",  \
      "icon_offline")

#include <array>
#include <cstddef>
#include <string_view>

struct UpgradeTrack {
    std::string_view key;        // the `ID_UPGRADE` value's name
    std::string_view tableField; // the manager's field with the level table's text
    std::string_view levelsFile; // in the assets' levels/ folder
    std::string_view savedWhat;
    std::string_view freeEvent;
    std::string_view rowName; // the key and "Row"
    std::string_view title;
    std::string_view icon;
};

#define UPGRADE_TRACK_ROW(name, field, file, what, event, title, icon) \
    UpgradeTrack{#name, #field, file, what, event, #name "Row", title, icon},
inline constexpr std::array UPGRADE_TRACKS{UPGRADE_TRACK_LIST(UPGRADE_TRACK_ROW)};
#undef UPGRADE_TRACK_ROW

inline constexpr std::size_t UPGRADE_TRACK_COUNT = UPGRADE_TRACKS.size();
