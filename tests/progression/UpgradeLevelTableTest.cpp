// Level tables: the accepted form, and one clear message for each kind of
// malformed table, naming the table and the element at fault.
#include "gameplay/UpgradeLevelTable.h"
#include "gameplay/UpgradeManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds small JSON texts to parseUpgradeLevelTable and checks either the parsed elements or the
// error text. ok() is asserted before a result is dereferenced or its error is read, so a wrong
// outcome ends the test there. Tables that are JSON but break a rule share one parameterised test
// with whole-message comparison; text that is not JSON has its own test, which compares only the
// start. The last test goes one level up, to UpgradeManager::parseLevelTables, which takes the
// three texts together and answers with a single result.
TEST(UpgradeLevelTableTest, ReadsValuesAsFloatsAndCostsAsIntsInElementOrder) {
    // The second element gives its cost before its value and the first carries an extra key, so
    // fields must be found by name and not by position.
    auto table = parseUpgradeLevelTable(R"([{"value": 1.5, "cost": 0, "note": "ignored"},
                                            {"cost": 2500.9, "value": 0.25}])",
                                        "earn.json");
    ASSERT_TRUE(table.ok()) << table.error().message;
    ASSERT_EQ(table->size(), 2u);
    EXPECT_FLOAT_EQ((*table)[0].value, 1.5f);
    EXPECT_EQ((*table)[0].cost, 0);
    EXPECT_FLOAT_EQ((*table)[1].value, 0.25f);
    // 2500.9 tells truncation from rounding, which would give 2501.
    EXPECT_EQ((*table)[1].cost, 2500) << "the fraction of a cost is dropped";
}

// `label` becomes part of the generated test name, so GoogleTest needs it unique in the list and
// made of letters, digits or underscores.
struct MalformedCase {
    const char* label;
    const char* text;
    const char* expectedMessage;
};

class MalformedLevelTable : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedLevelTable, IsRefusedWithAMessageNamingTableAndElement) {
    const MalformedCase& c = GetParam();
    auto table = parseUpgradeLevelTable(c.text, "levels/afk.json");
    ASSERT_FALSE(table.ok());
    EXPECT_EQ(table.error().message, c.expectedMessage);
}

// Elements are numbered from 0 and the first fault ends the reading: in "noCost" elements 1 and 2
// both lack a cost, and element 1 is named. 2147483648 is one past the largest 32-bit int. For
// -1e308 the sign is reported, not the size.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedLevelTable,
    ::testing::Values(
        MalformedCase{"object", R"({"value": 1, "cost": 0})",
                      "upgrade level table levels/afk.json: is a JSON object, not an array"},
        MalformedCase{"empty", "[]",
                      "upgrade level table levels/afk.json: is an empty array; a track needs at least one level"},
        MalformedCase{"noValue", R"([{"value": 1, "cost": 0}, {"cost": 10}])",
                      "upgrade level table levels/afk.json: element 1 has no numeric \"value\""},
        MalformedCase{"textValue", R"([{"value": "1", "cost": 0}])",
                      "upgrade level table levels/afk.json: element 0 has no numeric \"value\""},
        MalformedCase{"noCost", R"([{"value": 1, "cost": 0}, {"value": 2}, {"value": 3}])",
                      "upgrade level table levels/afk.json: element 1 has no numeric \"cost\""},
        MalformedCase{"boolCost", R"([{"value": 1, "cost": true}])",
                      "upgrade level table levels/afk.json: element 0 has no numeric \"cost\""},
        MalformedCase{"notObject", R"([{"value": 1, "cost": 0}, 7])",
                      "upgrade level table levels/afk.json: element 1 is a JSON number, not an object"},
        MalformedCase{"hugeValue", R"([{"value": 1, "cost": 0}, {"value": 1e308, "cost": 5}])",
                      "upgrade level table levels/afk.json: element 1 has a \"value\" beyond what the game can hold "
                      "(1e+308)"},
        MalformedCase{"negativeValue", R"([{"value": -2, "cost": 0}])",
                      "upgrade level table levels/afk.json: element 0 has a negative \"value\" (-2)"},
        MalformedCase{"hugeCost", R"([{"value": 1, "cost": 0}, {"value": 2, "cost": 1e308}])",
                      "upgrade level table levels/afk.json: element 1 has a \"cost\" beyond what the game can hold "
                      "(1e+308; at most 2147483647)"},
        MalformedCase{"costPastInt", R"([{"value": 1, "cost": 2147483648}])",
                      "upgrade level table levels/afk.json: element 0 has a \"cost\" beyond what the game can hold "
                      "(2147483648; at most 2147483647)"},
        MalformedCase{"hugeNegativeCost", R"([{"value": 1, "cost": -1e308}])",
                      "upgrade level table levels/afk.json: element 0 has a negative \"cost\" (-1e+308)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UpgradeLevelTableTest, TextThatIsNotJsonNamesTheTable) {
    auto table = parseUpgradeLevelTable(R"([{"value": 1, "cost": 0})", "levels/earn.json");
    ASSERT_FALSE(table.ok());
    // rfind with position 0 matches only at the start of the message. The text after the bracket
    // is the parser's own detail and is left open.
    EXPECT_EQ(table.error().message.rfind("upgrade level table levels/earn.json: is not valid JSON (", 0), 0u)
        << table.error().message;
}

TEST(UpgradeLevelTableTest, TheThreeTablesReportTheFirstOneAtFault) {
    const std::string good = R"([{"value": 1, "cost": 0}])";
    auto tables = UpgradeManager::parseLevelTables({good, good, "[]"}, {"lift.json", "earn.json", "afk.json"});
    ASSERT_FALSE(tables.ok());
    EXPECT_NE(tables.error().message.find("afk.json"), std::string::npos) << tables.error().message;

    // The names may be left out.
    auto fine = UpgradeManager::parseLevelTables({good, good, good});
    EXPECT_TRUE(fine.ok());
}

} // namespace
