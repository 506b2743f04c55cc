#pragma once
// Shared set-up of the benchmarks that run the whole game headless.

#include "headless/Runner.h"
#include "headless/Script.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace benchsupport {

// The assets of the source tree (IRON_SOURCE_DIR overrides the path the
// benchmarks were built from).
inline std::filesystem::path assetsDir() {
    const char* dir = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : IRON_BENCH_SOURCE_TREE) / "assets";
}

inline headless::ProgramOptions options(const std::filesystem::path* dataDir) {
    headless::ProgramOptions o;
    o.headless = true;
    o.assetsDir = assetsDir();
    o.memoryStore = dataDir == nullptr;
    if (dataDir) o.dataDir = *dataDir;
    return o;
}

// Runs script lines; false when one is refused or an expectation fails.
inline bool play(headless::Runner& runner, const std::string& lines) {
    auto commands = headless::parseScript(lines, "bench");
    if (!commands.ok()) return false;
    std::ostringstream out;
    for (const headless::Command& c : *commands) {
        bool failedExpect = false;
        if (!runner.execute(c, "bench", out, failedExpect).ok() || failedExpect) return false;
    }
    return true;
}

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "iron-idle-bench-XXXXXX").string();
        const char* dir = ::mkdtemp(pattern.data());
        _path = dir ? dir : std::filesystem::temp_directory_path() / "iron-idle-bench";
        std::filesystem::create_directories(_path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

} // namespace benchsupport
