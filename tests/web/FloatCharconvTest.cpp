// The web build's floating-point to_chars / from_chars against the
// standard library's, which the native build has.
#include "frontend/web/compat/float_charconv.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Prints through the web build's toChars. Without a format the last argument is true, asking for
// the shortest text in whichever notation; with one it is false and the given notation is kept.
// These pair with the two std::to_chars overloads in standard().
template <class F>
std::string ours(F v, std::optional<std::chars_format> format = std::nullopt) {
    // Fixed notation sets the size: the smallest double, 5e-324, takes 326 characters.
    char buf[1200];
    const auto r = format ? iron_compat::toChars(buf, buf + sizeof buf, v, *format, false)
                          : iron_compat::toChars(buf, buf + sizeof buf, v, std::chars_format::general, true);
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(buf, r.ptr);
}

template <class F>
std::string standard(F v, std::optional<std::chars_format> format = std::nullopt) {
    char buf[1200];
    const auto r = format ? std::to_chars(buf, buf + sizeof buf, v, *format) : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Includes values where the plain form chooses a notation: 0.001 and 1e-03 are equally long, so
// fixed wins, while 1e20 prints as 1e+20.
const std::vector<double> VALUES = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 1.5, 2.5, 100.0, 1234.5678, 1e-5, 0.001, 1e20,
                                    1e21, 123456789.0, 1.0 / 3.0, 2.0 / 3.0, 9.999999e-5, 5e-324, 1.7976931348623157e308,
                                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

TEST(FloatCharconv, ShortestTextMatchesTheStandardLibrary) {
    for (double d : VALUES) {
        // Floats need their own check, since 0.1f widened to double would print as
        // 0.10000000149011612.
        const float f = static_cast<float>(d);
        SCOPED_TRACE(d);
        EXPECT_EQ(ours(d), standard(d));
        EXPECT_EQ(ours(f), standard(f));
        for (auto format : {std::chars_format::scientific, std::chars_format::fixed, std::chars_format::general}) {
            EXPECT_EQ(ours(d, format), standard(d, format)) << static_cast<int>(format);
            EXPECT_EQ(ours(f, format), standard(f, format)) << static_cast<int>(format);
        }
    }
}

TEST(FloatCharconv, ReadingMatchesTheStandardLibrary) {
    // Partial reads count as success: "12abc" stops at offset 2, and "0x1p3" reads just the 0. A
    // leading space or plus sign is refused, and "1e400" is out of range.
    const std::vector<std::string> texts = {"0", "-0", "1.5", "45", "1e3", "2.5e-3", "-7.25", "inf", "-inf", "nan",
                                            "12abc", "0x1p3", " 1", "+1", "", "-", ".5", "5.", "1e", "1e400", "abc"};
    for (const std::string& t : texts) {
        SCOPED_TRACE("'" + t + "'");
        double mine = -99.0, theirs = -99.0;
        const auto a = iron_compat::fromChars(t.data(), t.data() + t.size(), mine);
        const auto b = std::from_chars(t.data(), t.data() + t.size(), theirs);
        EXPECT_EQ(a.ec, b.ec);
        EXPECT_EQ(a.ptr - t.data(), b.ptr - t.data());
        // NaN equals nothing, itself included, and after a failure just the error code and offset
        // are compared.
        if (b.ec == std::errc{} && !std::isnan(theirs)) {
            EXPECT_EQ(mine, theirs);
        }
    }
}

TEST(FloatCharconv, ATooSmallBufferReportsValueTooLarge) {
    // 1234.5 needs six characters, twice what fits here.
    char buf[3];
    EXPECT_EQ(iron_compat::toChars(buf, buf + sizeof buf, 1234.5, std::chars_format::general, true).ec,
              std::errc::value_too_large);
}

} // namespace
