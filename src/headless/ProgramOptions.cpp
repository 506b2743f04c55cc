/*
 * Chooses the default folders from the environment first, then from the home or install layout,
 * and ends on a fixed path that is returned unchecked.
 */
#include "headless/ProgramOptions.h"

#include <cstdlib>

#ifndef IRON_IDLE_SOURCE_ASSETS
#define IRON_IDLE_SOURCE_ASSETS "assets"
#endif

namespace headless {

std::filesystem::path defaultDataDir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "iron-idle";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "iron-idle";
    return std::filesystem::path("iron-idle-data");
}

std::filesystem::path defaultAssetsDir(const char* argv0) {
    if (const char* env = std::getenv("IRON_IDLE_ASSETS"); env && *env) return env;
    std::error_code ec;
    if (argv0) {
        const auto exe = std::filesystem::weakly_canonical(argv0, ec);
        // A program at /usr/bin/iron-idle leads to /usr/share/iron-idle/assets.
        const auto installed = exe.parent_path().parent_path() / "share" / "iron-idle" / "assets";
        if (!ec && std::filesystem::is_directory(installed, ec)) return installed;
    }
    return IRON_IDLE_SOURCE_ASSETS;
}

} // namespace headless
