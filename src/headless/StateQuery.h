#pragma once
// Reading the state dump by a dot-separated path, and comparing the value
// found with the text a script expects.
//
//   path segment on | means
//   an object       | the member of that name
//   an array        | a decimal index, or any other text: whether the array
//                   | holds that text ("active.OfflinePopup" is true while
//                   | the pop-up is open)
//
//   value found | VALUE matches when
//   number      | VALUE is a number equal to it to about seven significant
//               | digits, the precision of the game's 32-bit floats (within
//               | 1e-6 relative, or 1e-6 near zero)
//   text        | VALUE is the same text
//   true/false  | VALUE is "true" / "false"
//   null        | VALUE is "null"
//   other       | VALUE parsed as JSON is equal

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace headless {

// The value at `path`, or nullopt with a reason in `whyNot`.
std::optional<nlohmann::json> lookUp(const nlohmann::json& state, const std::string& path, std::string& whyNot);

bool matches(const nlohmann::json& found, const std::string& expected);

} // namespace headless
