#pragma once
// What the command line of iron-idle asks for.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace headless {

struct ProgramOptions {
    bool headless = false;
    std::optional<std::filesystem::path> script;
    bool bot = false;
    double minutes = 60.0;
    std::string botStyle = "all";                    // how much the bot plays: taps, upgrades or all
    std::optional<std::filesystem::path> botTrace;   // the bot's economy trace (JSON lines)
    double botSample = 10.0;                         // game seconds between the trace's samples
    // The player the bot is; unset parts come from the style.
    std::optional<double> botTapRate;                // taps a second, 0: never taps
    std::vector<double> botSessions;                 // empty, or minutes playing and minutes away
    std::optional<double> botVideos;                 // share of the offered videos watched
    std::filesystem::path dataDir;   // saves; created when missing
    std::filesystem::path assetsDir; // scene data
    std::uint64_t seed = 1;
    bool memoryStore = false;        // keep saves in memory only
    bool verbose = false;            // echo the game's debug log to standard error
    bool resetDamagedSave = false;   // move a damaged save aside and start a new game
    bool effects = true;             // the look-only feedback of the actions (--no-effects turns it off)
    bool realClock = false;          // the machine's wall clock instead of one that moves with game time (the window)
    // Where the clock that moves with game time starts (a recording's
    // start); the machine's time rounded down to 1024 s when not given.
    std::optional<std::chrono::system_clock::time_point> clockStart;
};

// $XDG_DATA_HOME/iron-idle, else ~/.local/share/iron-idle, else ./iron-idle-data.
std::filesystem::path defaultDataDir();
// The assets folder: $IRON_IDLE_ASSETS, else the one next to the program
// (../share/iron-idle/assets), else the source tree's.
std::filesystem::path defaultAssetsDir(const char* argv0);

} // namespace headless
