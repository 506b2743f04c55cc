// Paths into the state dump and the comparison of `expect`.
#include "headless/StateQuery.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using headless::lookUp;
using headless::matches;

namespace {

// Looks up dotted paths in one small fixed JSON state and compares what is found with expected
// text. Paths that resolve go through lookUp and then matches, one table row at a time. Paths that
// lead nowhere stop at lookUp, which must fill why with the exact wording.
const nlohmann::json STATE = nlohmann::json::parse(R"({
  "money": 150.25, "texts": {"MoneyText": "150.3"}, "active": ["Hud", "OfflinePopup"],
  "offers": {"isX2": false}, "events": [{"name": "object_unlocked"}]
})");

// A row with match false still needs a path that resolves: the test asserts the lookup first, so
// false means a differing value, not a missing one.
struct PathCase {
    const char* path;
    const char* expected;
    bool match;
};

class Expect : public ::testing::TestWithParam<PathCase> {};

TEST_P(Expect, ComparesTheValueAtThePath) {
    std::string why;
    auto v = lookUp(STATE, GetParam().path, why);
    ASSERT_TRUE(v.has_value()) << why;
    EXPECT_EQ(matches(*v, GetParam().expected), GetParam().match);
}

// A number compares by value and a string by its text, so "150.30" does not match "150.3". In an
// array, a name asks for membership: BagScreen is absent, yet its lookup succeeds with false.
INSTANTIATE_TEST_SUITE_P(Cases, Expect,
                         ::testing::Values(PathCase{"money", "150.25", true}, PathCase{"money", "150.26", false},
                                           PathCase{"money", "abc", false},
                                           PathCase{"texts.MoneyText", "150.3", true},
                                           PathCase{"texts.MoneyText", "150.30", false},
                                           PathCase{"active.OfflinePopup", "true", true},
                                           PathCase{"active.BagScreen", "false", true},
                                           PathCase{"active.0", "Hud", true},
                                           PathCase{"offers.isX2", "false", true},
                                           PathCase{"events.0.name", "object_unlocked", true},
                                           PathCase{"active", R"(["Hud","OfflinePopup"])", true}), testsupport::CaseName());

TEST(ExpectPaths, ExplainWhyAPathLeadsNowhere) {
    std::string why;
    EXPECT_FALSE(lookUp(STATE, "monee", why));
    EXPECT_EQ(why, "no member 'monee' in the state");
    EXPECT_FALSE(lookUp(STATE, "texts.Nope", why));
    EXPECT_EQ(why, "no member 'Nope' in texts");
    EXPECT_FALSE(lookUp(STATE, "money.cents", why));
    EXPECT_EQ(why, "money is number and has no member 'cents'");
    // The events array holds one element, so index 0 is the last valid one.
    EXPECT_FALSE(lookUp(STATE, "events.3", why));
    EXPECT_EQ(why, "events has 1 elements, no element 3");
}

} // namespace
