// The scene settings loader on any text: a message or settings, never a
// crash.
#include "game/GameAssets.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)game::parseSceneSettings(text, "scene.json");
    (void)game::parseLocalServices(text, "local_services.json");
    return 0;
}
