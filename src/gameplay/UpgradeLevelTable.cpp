/*
 * Turns JSON text into a vector of levels and stops at the first fault, with an error that names
 * the table and, once inside the array, the element's index. Checks run from the outside in:
 * syntax, array, at least one element, then each element's shape, value and cost. Levels gather in
 * a local table that is returned only after the last element passes, so a caller gets a full table
 * or an error.
 */
#include "gameplay/UpgradeLevelTable.h"

#include "platform/Json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A number as a message shows it: its shortest exact form, never hundreds of digits.
std::string shown(double v) {
    // Without a format argument, to_chars picks the shorter of plain and exponent form, so 1e300
    // comes out as "1e+300". The shortest form of a double fits well within 40 characters.
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

engine::Error tableError(std::string_view tableName, const std::string& what) {
    return engine::Error{"upgrade level table " + std::string(tableName) + ": " + what};
}

} // namespace

engine::Result<UpgradeLevelTable> parseUpgradeLevelTable(std::string_view text, std::string_view tableName) {
    auto parsed = engine::JsonValue::parse(text);
    if (!parsed) return tableError(tableName, "is not valid JSON (" + parsed.error().message + ")");
    const engine::JsonValue& root = *parsed;
    if (!root.isArray()) return tableError(tableName, std::string("is a JSON ") + root.kindName() + ", not an array");
    if (root.size() == 0) return tableError(tableName, "is an empty array; a track needs at least one level");

    UpgradeLevelTable table;
    table.reserve(root.size());
    for (std::size_t i = 0; i < root.size(); ++i) {
        const engine::JsonValue element = root.at(i);
        const std::string where = "element " + std::to_string(i);
        if (!element.isObject())
            return tableError(tableName, where + " is a JSON " + element.kindName() + ", not an object");
        const std::optional<double> value = element.member("value").asDouble();
        if (!value) return tableError(tableName, where + " has no numeric \"value\"");
        // A rate the game multiplies by: finite, within a 32-bit float, not negative.
        if (!std::isfinite(*value) || std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max()))
            return tableError(tableName, where + " has a \"value\" beyond what the game can hold (" + shown(*value) + ")");
        if (*value < 0.0) return tableError(tableName, where + " has a negative \"value\" (" + shown(*value) + ")");
        const std::optional<double> cost = element.member("cost").asDouble();
        if (!cost) return tableError(tableName, where + " has no numeric \"cost\"");
        // A negative price would pay the player for buying a level.
        if (*cost < 0.0) return tableError(tableName, where + " has a negative \"cost\" (" + shown(*cost) + ")");
        // The bound is the largest int plus one because the cast below drops the fraction:
        // 2147483647.5 passes and becomes 2147483647, while 2147483648 is refused. This must run
        // before the cast, which is undefined outside the range of int. NaN gets past the sign
        // test, since comparing it gives false, and stops here.
        if (!std::isfinite(*cost) || *cost >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
            return tableError(tableName, where + " has a \"cost\" beyond what the game can hold (" + shown(*cost) +
                                             "; at most " + std::to_string(std::numeric_limits<int>::max()) + ")");
        table.push_back(UpgradeLevel{static_cast<float>(*value), static_cast<int>(*cost)});
    }
    return table;
}
