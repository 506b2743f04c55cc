/*
 * Parses a JSON array of objects into upgrade levels, in array order. The first problem found ends
 * the parse with an error that names the table and, for a bad element, its index, so a caller gets
 * a full table or none.
 */
#include "progression/UpgradeLevelTable.h"

#include "platform/Json.h"

#include <string>

namespace {

engine::Error tableError(std::string_view tableName, const std::string& what) {
    return engine::Error{"upgrade level table " + std::string(tableName) + ": " + what};
}

} // namespace

engine::Result<UpgradeLevelTable> parseUpgradeLevelTable(std::string_view text, std::string_view tableName) {
    auto parsed = engine::JsonValue::parse(text);
    if (!parsed) return tableError(tableName, "is not valid JSON (" + parsed.error().message + ")");
    const engine::JsonValue& root = *parsed;
    if (!root.isArray()) return tableError(tableName, std::string("is a JSON ") + root.kindName() + ", not an array");
    // With this check, a table that is returned has at least one level.
    if (root.size() == 0) return tableError(tableName, "is an empty array; a track needs at least one level");

    UpgradeLevelTable table;
    table.reserve(root.size());
    for (std::size_t i = 0; i < root.size(); ++i) {
        const engine::JsonValue element = root.at(i);
        const std::string where = "element " + std::to_string(i);
        if (!element.isObject())
            return tableError(tableName, where + " is a JSON " + element.kindName() + ", not an object");
        const std::optional<float> value = element.getFloat("value");
        if (!value) return tableError(tableName, where + " has no numeric \"value\"");
        // The type is checked before getInt is asked, so a missing or non-number cost becomes none
        // and shares the error below with a number getInt gives no value for.
        const std::optional<int> cost = element.member("cost").isNumber() ? element.getInt("cost") : std::nullopt;
        if (!cost) return tableError(tableName, where + " has no numeric \"cost\"");
        // A negative price would pay the player for buying a level.
        if (*cost < 0) return tableError(tableName, where + " has a negative \"cost\" (" + std::to_string(*cost) + ")");
        // A cost of 0 is accepted and makes a free level.
        table.push_back(UpgradeLevel{*value, *cost});
    }
    return table;
}
