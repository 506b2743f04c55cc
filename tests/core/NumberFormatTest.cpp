#include "core/NumberFormat.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

struct FormatCase {
    float value;
    const char* pattern;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.value << " with \"" << c.pattern << "\" -> \"" << c.expected << "\"";
}

class FormatNumberTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, GivesTheExpectedText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatNumberTest,
    testing::Values(
        // Rounding works on the decimal digits a person reads, half away
        // from zero, although the binary value lies below the half.
        FormatCase{0.25f, "0.0", "0.3"}, FormatCase{0.35f, "0.0", "0.4"}, FormatCase{1.005f, "0.00", "1.01"},
        FormatCase{-0.25f, "0.0", "-0.3"}, FormatCase{2.675f, "0.00", "2.68"},
        // Carries run through the integer part.
        FormatCase{999.96f, "0.0", "1000.0"}, FormatCase{9.995f, "0.00", "10.00"},
        FormatCase{0.96f, "0.0", "1.0"},
        // Padding: at least one integer digit and the exact number of decimals.
        FormatCase{999.0f, "0.0", "999.0"}, FormatCase{0.0f, "0.0", "0.0"}, FormatCase{0.0f, "0.00", "0.00"},
        FormatCase{0.05f, "0.0", "0.1"}, FormatCase{0.04f, "0.0", "0.0"}, FormatCase{0.001f, "0.00", "0.00"},
        FormatCase{1234567.0f, "0.0", "1234567.0"}, FormatCase{12.5f, "0", "13"},
        // Seven significant digits at most: 16777217 is not a float, and
        // 123456789 shows as 123456800 before any pattern applies.
        FormatCase{123456789.0f, "0.0", "123456800.0"}, FormatCase{1.2345678f, "0.00", "1.23"},
        // No negative zero, also for values that round to zero.
        FormatCase{-0.0f, "0.0", "0.0"}, FormatCase{-0.04f, "0.0", "0.0"}, FormatCase{-0.001f, "0.00", "0.00"},
        FormatCase{-0.0f, "", "0"},
        // Non-finite values.
        FormatCase{INF, "0.0", "Infinity"}, FormatCase{-INF, "0.00", "-Infinity"}, FormatCase{NAN_F, "0.0", "NaN"},
        FormatCase{INF, "", "Infinity"}, FormatCase{NAN_F, "", "NaN"},
        // General number form.
        FormatCase{2.5f, "", "2.5"}, FormatCase{12.0f, "", "12"}, FormatCase{0.1f, "", "0.1"},
        FormatCase{1.0f / 3.0f, "", "0.3333333"}, FormatCase{2.0f / 3.0f, "", "0.6666667"},
        FormatCase{1234567.0f, "", "1234567"}, FormatCase{9999999.0f, "", "9999999"},
        FormatCase{123456.7f, "", "123456.7"}, FormatCase{0.0001f, "", "0.0001"},
        FormatCase{0.00001234f, "", "0.00001234"}, FormatCase{-12.5f, "", "-12.5"},
        FormatCase{10000000.0f, "", "1E+07"}, FormatCase{12345678.0f, "", "1.234568E+07"},
        FormatCase{99999999.0f, "", "1E+08"}, FormatCase{std::numeric_limits<float>::max(), "", "3.402824E+38"},
        FormatCase{-10000000.0f, "", "-1E+07"}), testsupport::CaseName());

TEST(GeneralNumberFormTest, MatchesTheEmptyPattern) {
    for (float value : {0.0f, 2.5f, 0.1f, 1234567.0f, 12345678.0f, -3.75f, INF, NAN_F}) {
        EXPECT_EQ(generalNumberForm(value), formatNumber(value, "")) << value;
    }
}

TEST(GeneralNumberFormTest, EverySmallIntegerPrintsItsDigits) {
    // No digit grouping, no exponent and no fraction below 10^7.
    for (int i = 0; i < 10'000'000; i += 9973) {
        EXPECT_EQ(generalNumberForm(static_cast<float>(i)), std::to_string(i));
    }
}

class FormatKNumberTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatKNumberTest, GivesTheExpectedText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatKNumber(c.value, c.pattern), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatKNumberTest,
    testing::Values(
        FormatCase{999.0f, "0.0", "999.0"}, FormatCase{1500.0f, "0.0", "1.5K"},
        FormatCase{2500000.0f, "0.0", "2500.0K"}, FormatCase{2.5f, "", "2.5"}, FormatCase{12000.0f, "", "12K"},
        // The switch tests the truncated integer, rounding comes after it.
        FormatCase{999.96f, "0.0", "1000.0"}, FormatCase{999.99f, "", "999.99"},
        FormatCase{1000.0f, "0.0", "1.0K"}, FormatCase{1000.0f, "", "1K"}, FormatCase{1050.0f, "0.00", "1.05K"},
        FormatCase{1234.0f, "", "1.234K"}, FormatCase{0.5f, "0.00", "0.50"},
        // Negative numbers are never shortened.
        FormatCase{-1500.0f, "0.0", "-1500.0"}, FormatCase{-2500000.0f, "", "-2500000"},
        FormatCase{-0.04f, "0.0", "0.0"},
        // The saturating integer: huge values still switch to thousands.
        FormatCase{3.0e9f, "0.0", "3000000.0K"}, FormatCase{2147483648.0f, "", "2147484K"},
        FormatCase{1.0e12f, "", "1E+09K"},
        // Positive infinity is shown itself; negative infinity and NaN are
        // below 1000 and shown as they are.
        FormatCase{INF, "0.0", "Infinity"}, FormatCase{INF, "", "Infinity"}, FormatCase{-INF, "0.0", "-Infinity"},
        FormatCase{NAN_F, "0.0", "NaN"}), testsupport::CaseName());

TEST(NumberFormatLocaleTest, DecimalSeparatorIsAlwaysAPoint) {
    // A locale with a decimal comma must not change the texts.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            switched = true;
            break;
        }
    }
    if (!switched) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const std::string oneDecimal = formatNumber(1.5f, "0.0");
    const std::string general = generalNumberForm(0.25f);
    const std::string thousands = formatKNumber(1500.0f, "0.00");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(oneDecimal, "1.5");
    EXPECT_EQ(general, "0.25");
    EXPECT_EQ(thousands, "1.50K");
}

} // namespace
