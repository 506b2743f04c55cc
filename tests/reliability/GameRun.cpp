/*
 * Brings a headless game to a known early state and checks a state's JSON for impossible amounts.
 * The opening is a script handed to play, while the check looks first at the numeric fields and
 * then at the texts on screen.
 */
#include "reliability/GameRun.h"

#include "headless/Script.h"
#include "reliability/ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

namespace reliability {

void startPlaying(headless::Runner& runner) {
    play(runner, "type NameInput Tess\n"
                 "tap StartButton\n"
                 "tap SellButton\n"
                 "tap LiftButton\ntap LiftButton\ntap LiftButton\ntap LiftButton\n"
                 "wait 3\n"
                 "close-popups\n"
                 "tap SellButton\n"
                 "wait 3\n");
}

// A field that is not a number ends the check at once, leaving later fields and the texts
// unchecked, but the calling test goes on.
void expectSaneAmounts(const nlohmann::json& s, const std::string& when) {
    for (const char* key : {"money", "weight", "blendShape", "scale", "height"}) {
        const auto& v = s[key];
        ASSERT_TRUE(v.is_number()) << when << ": " << key << " is " << v.dump();
        const double d = v.get<double>();
        EXPECT_TRUE(std::isfinite(d) && d >= 0.0) << when << ": " << key << " is " << d;
    }
    // Text shows amounts as digits with an optional K/M/B suffix; a minus
    // sign or the words of a non-finite float must never appear.
    static const std::regex bad(R"((^|[^A-Za-z])(nan|inf)|-\s*[0-9])", std::regex::icase);
    // "-5", "- 5" and "nan" are caught; "Finance" passes because a letter stands before its "nan".
    for (const auto& [name, text] : s["texts"].items()) {
        const std::string t = text.is_string() ? text.get<std::string>() : text.dump();
        EXPECT_FALSE(std::regex_search(t, bad)) << when << ": " << name << " shows \"" << t << "\"";
    }
}

} // namespace reliability
