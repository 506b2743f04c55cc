/*
 * Checks parsing JSON text and reading the resulting values. A parse gives either a value or an
 * error whose message locates the fault. Lookups by name or index that find nothing give a null
 * value, and typed reads give an empty optional, so lookups can be chained without a check at each
 * step. The number cases pin down what happens at the limits of int and float.
 */
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using engine::JsonValue;

// Records a test failure on a parse error and hands back a null value, so the caller's later reads
// still work and fail as ordinary expectations. ASSERT_TRUE cannot be used here because it needs a
// function returning void.
JsonValue parseOk(std::string_view text) {
    auto result = JsonValue::parse(text);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? *result : JsonValue();
}

TEST(JsonTest, ReadsAnUpgradeTable) {
    const JsonValue table = parseOk(R"([{"value": 1.5, "cost": 10}, {"value": 2, "cost": 25.75}])");
    ASSERT_TRUE(table.isArray());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(0).getFloat("value"), 1.5f);
    EXPECT_EQ(table.at(0).getInt("cost"), 10);
    EXPECT_EQ(table.at(1).getFloat("value"), 2.0f);
    EXPECT_EQ(table.at(1).getFloat("cost"), 25.75f);
    // The same 25.75 that reads whole as a float loses its fraction as an int.
    EXPECT_EQ(table.at(1).getInt("cost"), 25);
}

TEST(JsonTest, MissingPartsReadAsNullOrNothing) {
    const JsonValue doc = parseOk(R"({"list": [1], "name": "bar", "flag": true, "none": null})");
    EXPECT_TRUE(doc.member("list").at(1).isNull());    // past the end
    EXPECT_TRUE(doc.member("absent").isNull());
    EXPECT_TRUE(doc.member("name").at(0).isNull());    // not an array
    EXPECT_TRUE(doc.member("list").member("x").isNull()); // not an object
    EXPECT_FALSE(doc.has("absent"));
    // has() tells a member holding null from an absent one; member() reads as null for both.
    EXPECT_TRUE(doc.has("none"));
    // A string has size 0 here, not its character count.
    EXPECT_EQ(doc.member("name").size(), 0u);

    // Number reads fail on absent members and on other kinds.
    for (const char* name : {"absent", "name", "flag", "none", "list"}) {
        EXPECT_EQ(doc.getFloat(name), std::nullopt) << name;
        EXPECT_EQ(doc.getInt(name), std::nullopt) << name;
    }
    EXPECT_EQ(JsonValue().getInt("x"), std::nullopt);
    EXPECT_EQ(parseOk("[1]").getInt("x"), std::nullopt);
}

TEST(JsonTest, KindsAndTypedReads) {
    const struct {
        const char* text;
        const char* kind;
    } cases[] = {{"null", "null"}, {"true", "bool"}, {"3", "number"}, {"-2.5e3", "number"},
                 {"\"s\"", "string"}, {"[]", "array"}, {"{}", "object"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(parseOk(c.text).kindName(), c.kind) << c.text;
    }
    const JsonValue doc = parseOk(R"({"n": -2.5e3, "s": "héllo", "b": false})");
    EXPECT_EQ(doc.member("n").asDouble(), -2500.0);
    EXPECT_EQ(doc.member("s").asString(), "héllo");
    EXPECT_EQ(doc.member("b").asBool(), false);
    // Typed reads do not convert between kinds: a string gives no number, and a number gives
    // neither text nor a bool.
    EXPECT_EQ(doc.member("s").asDouble(), std::nullopt);
    EXPECT_EQ(doc.member("n").asString(), std::nullopt);
    EXPECT_EQ(doc.member("n").asBool(), std::nullopt);
    EXPECT_STREQ(JsonValue().kindName(), "null");
}

TEST(JsonTest, GetIntTruncatesTowardZeroAndSaturates) {
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    // Values outside int are clamped, not wrapped: 2147483648 is one above MAX and gives MAX, and
    // 18446744073709551615, the largest unsigned 64-bit value, must not turn into -1. 1e20 fits no
    // 64-bit integer at all, so it covers numbers that exist only as floating point.
    const struct {
        const char* number;
        int expected;
    } cases[] = {
        {"2.9", 2},          {"-2.9", -2},        {"0.999", 0},         {"-0.5", 0},
        {"7", 7},            {"-7", -7},          {"2147483647", MAX},  {"-2147483648", MIN},
        {"2147483648", MAX}, {"3000000000", MAX}, {"-3000000000", MIN}, {"18446744073709551615", MAX},
        {"1e20", MAX},       {"-1e20", MIN},      {"2147483647.9", MAX},
    };
    for (const auto& c : cases) {
        const JsonValue doc = parseOk(std::string("{\"v\": ") + c.number + "}");
        EXPECT_EQ(doc.getInt("v"), c.expected) << c.number;
    }
}

TEST(JsonTest, GetFloatOfHugeNumbersIsInfinite) {
    // 1e300 fits a double, so it parses; the overflow to infinity comes only when it is narrowed
    // to float.
    const JsonValue doc = parseOk(R"({"big": 1e300, "small": -1e300, "max": 3.4028234663852886e38})");
    EXPECT_EQ(doc.getFloat("big"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(doc.getFloat("small"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(doc.getFloat("max"), std::numeric_limits<float>::max());
}

TEST(JsonTest, ValuesOutliveTheirDocumentAndCopiesAreIndependent) {
    JsonValue row;
    {
        const JsonValue doc = parseOk(R"([{"value": 4}])");
        // The row must own its data, since the document it came from is gone at the closing brace.
        row = doc.at(0);
    }
    EXPECT_EQ(row.getInt("value"), 4);

    JsonValue copy = row;
    JsonValue moved = std::move(copy);
    EXPECT_EQ(moved.getInt("value"), 4);
    // The moved-from value is only assigned to, not read, before it is used again.
    copy = moved;
    EXPECT_EQ(copy.getInt("value"), 4);
}

TEST(JsonTest, ParseErrorsSayWhereAndWhy) {
    const struct {
        const char* text;
        // Columns count from 1 and point at the character that breaks the syntax. "[1, 2" has five
        // characters, so its fault lies at 6, one past the end; in "{\"a\": tru}" it is the brace
        // at 10, where the literal breaks off. 1e400 exceeds a double and already fails in the
        // parse.
        const char* where; // a part of the message that locates the fault
    } cases[] = {
        {"[1, 2", "line 1, column 6"},
        {"\n\n  [1,]", "line 3, column 6"},
        {"[1, 2", "byte 6"},
        {"{\"value\": 1,\n \"cost\": }", "line 2, column 10"},
        {"[1 2]", "line 1, column 4"},
        {"", "line 1, column 1"},
        {"[1] x", "line 1, column 5"},
        {"{\"a\": tru}", "line 1, column 10"},
        {"[1e400]", "number overflow parsing '1e400'"},
    };
    for (const auto& c : cases) {
        const auto result = JsonValue::parse(c.text);
        // Must hold before error() is read on the next line.
        ASSERT_FALSE(result.ok()) << c.text;
        const std::string& message = result.error().message;
        EXPECT_NE(message.find(c.where), std::string::npos) << c.text << ": " << message;
        EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
    }
}

} // namespace
