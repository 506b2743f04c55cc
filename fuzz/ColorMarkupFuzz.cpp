// The colour-markup parser on any text: runs whose texts, put together,
// never hold more characters than the markup did.
#include "platform/ui/ColorMarkup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    const auto runs = engine::parseColorMarkup(markup, glm::vec4(1.0f));
    std::size_t total = 0;
    for (const auto& run : runs) total += run.text.size();
    if (total > size) std::abort();
    return 0;
}
