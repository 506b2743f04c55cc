// The item catalogue loader on any text: a message or a catalogue, never a
// crash. An accepted catalogue is never empty.
#include "game/GameAssets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto items = game::parseItemCatalogue(text, "items.json");
    if (items.ok() && items->empty()) std::abort();
    return 0;
}
