// The script parser on any text: commands or a message naming a line,
// never a crash. Every command it returns carries a line of the text.
#include "headless/Script.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto commands = headless::parseScript(text, "fuzz.script");
    if (commands.ok()) {
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        for (const headless::Command& c : *commands)
            if (c.line < 1 || c.line > lines) std::abort();
    }
    return 0;
}
