#pragma once
// The level table of one upgrade track, read from JSON text.
//
// The text is one JSON array; element i is level i, an object with a
// numeric "value" (read as a 32-bit float: finite, 0 or more) and a numeric
// "cost" (read as a 32-bit int, a fraction dropped: 0 up to the largest
// int; the price of rising from level i - 1 to level i, so element 0's cost
// is never charged). Other members are ignored. A table has at least one
// element.

#include "platform/Result.h"

#include <string_view>
#include <vector>

struct UpgradeLevel {
    float value = 0.0f;
    int cost = 0;
};

using UpgradeLevelTable = std::vector<UpgradeLevel>;

// The table in element order, or one message naming `tableName` and, where
// one is at fault, the element: text that is not JSON, a value that is not
// an array, an empty array, an element that is not an object or lacks a
// numeric "value" or "cost", a "value" or "cost" out of range (the message
// shows the number).
engine::Result<UpgradeLevelTable> parseUpgradeLevelTable(std::string_view text, std::string_view tableName);
