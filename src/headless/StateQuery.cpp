/*
 * Walks a parsed JSON state one path segment at a time, then compares the value reached with the
 * text of a script. lookUp returns a copy of the value, or nothing plus a reason, so a caller can
 * tell a wrong path from a wrong value. matches chooses its comparison by the type of the value
 * found, not by the look of the expected text.
 */
#include "headless/StateQuery.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace headless {

std::optional<nlohmann::json> lookUp(const nlohmann::json& state, const std::string& path, std::string& whyNot) {
    const nlohmann::json* at = &state;
    std::string walked;
    std::size_t pos = 0;
    // The bound is <= so that an empty last segment still counts: "a." asks for "a" and then for
    // "". Setting pos to size + 1 ends the walk.
    while (pos <= path.size()) {
        const std::size_t dot = path.find('.', pos);
        const std::string seg = path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        pos = dot == std::string::npos ? path.size() + 1 : dot + 1;
        const std::string here = walked.empty() ? seg : walked + "." + seg;
        if (at->is_object()) {
            auto it = at->find(seg);
            if (it == at->end()) {
                whyNot = "no member '" + seg + "' in " + (walked.empty() ? "the state" : walked);
                return std::nullopt;
            }
            at = &*it;
        } else if (at->is_array()) {
            std::size_t index = 0;
            auto [p, ec] = std::from_chars(seg.data(), seg.data() + seg.size(), index);
            // Only a segment that is a number to its last character is an index: "3" is element 3,
            // while "3a" and "-1" are searched for as strings.
            if (ec == std::errc() && p == seg.data() + seg.size()) {
                if (index >= at->size()) {
                    whyNot = walked + " has " + std::to_string(at->size()) + " elements, no element " + seg;
                    return std::nullopt;
                }
                at = &(*at)[index];
            } else {
                const bool holds = std::any_of(at->begin(), at->end(),
                                               [&](const nlohmann::json& e) { return e.is_string() && e == seg; });
                if (pos <= path.size()) {
                    whyNot = here + " is true or false and has no members";
                    return std::nullopt;
                }
                return nlohmann::json(holds);
            }
        } else {
            whyNot = walked + " is " + at->type_name() + " and has no member '" + seg + "'";
            return std::nullopt;
        }
        walked = here;
    }
    return *at;
}

bool matches(const nlohmann::json& found, const std::string& expected) {
    if (found.is_number()) {
        double want = 0.0;
        auto [p, ec] = std::from_chars(expected.data(), expected.data() + expected.size(), want);
        // The whole text must be a number, so "12 kg" does not match 12.
        if (ec != std::errc() || p != expected.data() + expected.size()) return false;
        const double got = found.get<double>();
        // The fixed floor serves small values: 0.5 allows a difference of 1e-6, 2000000 allows 2.
        return std::fabs(got - want) <= std::max(1e-6, 1e-6 * std::fabs(want));
    }
    if (found.is_string()) return found.get<std::string>() == expected;
    if (found.is_boolean()) return expected == (found.get<bool>() ? "true" : "false");
    if (found.is_null()) return expected == "null";
    // With exceptions off, malformed text gives a discarded value, which counts as no match.
    const auto parsed = nlohmann::json::parse(expected, nullptr, false);
    return !parsed.is_discarded() && parsed == found;
}

} // namespace headless
