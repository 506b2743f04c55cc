// The upgrade level tables: the input is split at its first NUL bytes into
// one table per track, in track order (missing parts are empty).
// A table the loader accepts has a level for every track.
#include "gameplay/UpgradeManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UpgradeManager::TrackTexts parts;
    std::size_t part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part + 1 < parts.size()) {
            ++part;
            continue;
        }
        parts[part] += static_cast<char>(data[i]);
    }
    auto tables = UpgradeManager::parseLevelTables(parts);
    if (tables.ok())
        for (const auto& t : *tables)
            if (t.empty()) std::abort();
    return 0;
}
