#include "core/NumberFormat.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// The significant digits a person reads: at most seven, as the float's
// shortest form shows them.
constexpr int SIGNIFICANT_DIGITS = 7;

// A non-negative decimal number 0.d1d2d3... x 10^point: `digits` has no
// leading zeros (empty for zero) and `point` is the position of the decimal
// point counted from the first digit, so "25" with point 0 is 0.25 and "12"
// with point 3 is 120.
struct Decimal {
    std::string digits;
    int point = 0;
};

// The shortest decimal form of |value| that reads back as the same float.
// `value` is finite.
Decimal shortestDecimal(float value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                         std::chars_format::scientific);
    assert(ec == std::errc());
    (void)ec;
    // The text has the form d[.ddd]e(+|-)xx.
    Decimal decimal;
    const char* p = buffer;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') {
            decimal.digits += *p;
        }
    }
    int exponent = 0;
    if (p != end) {
        ++p; // 'e'
        if (p != end && *p == '+') {
            ++p;
        }
        std::from_chars(p, end, exponent);
    }
    decimal.point = exponent + 1;
    if (decimal.digits.find_first_not_of('0') == std::string::npos) {
        return Decimal{};
    }
    return decimal;
}

// Drops trailing zero digits; a number of only zeros becomes zero.
void trimZeros(Decimal& d) {
    const std::size_t last = d.digits.find_last_not_of('0');
    if (last == std::string::npos) {
        d = Decimal{};
    } else {
        d.digits.erase(last + 1);
    }
}

// Keeps the first `keep` digits, rounding half away from zero on the next
// digit. `keep` may be zero or negative, when the number rounds to 0 or to
// 10^point.
void roundToDigits(Decimal& d, int keep) {
    const int count = static_cast<int>(d.digits.size());
    if (keep >= count) {
        return;
    }
    if (keep < 0) {
        d = Decimal{};
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.erase(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            // All kept digits were 9 (or none were kept): 0.999 -> 1.000.
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    trimZeros(d);
}

// The digit at position `index` counted from the first digit, 0 outside.
char digitAt(const Decimal& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.digits.size())) {
        return '0';
    }
    return d.digits[static_cast<std::size_t>(index)];
}

// The integer part, at least "0", of a rounded decimal.
std::string integerText(const Decimal& d) {
    if (d.point <= 0 || d.digits.empty()) {
        return "0";
    }
    std::string text;
    for (int i = 0; i < d.point; ++i) {
        text += digitAt(d, i);
    }
    return text;
}

// The text of a non-finite value; nullopt for a finite one.
std::optional<std::string> nonFiniteText(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return std::nullopt;
}

// The shortest form of |value| reduced to the digits a person reads.
Decimal readableDecimal(float value) {
    Decimal d = shortestDecimal(value);
    roundToDigits(d, SIGNIFICANT_DIGITS);
    return d;
}

// Prefixes the sign unless the text shows zero.
std::string withSign(float value, const Decimal& rounded, std::string text) {
    if (std::signbit(value) && !rounded.digits.empty()) {
        return "-" + text;
    }
    return text;
}

std::string fixedDecimals(float value, int decimals) {
    if (auto text = nonFiniteText(value)) {
        return *text;
    }
    Decimal d = readableDecimal(value);
    roundToDigits(d, d.point + decimals);
    std::string text = integerText(d);
    if (decimals > 0) {
        text += '.';
        for (int i = 0; i < decimals; ++i) {
            text += digitAt(d, d.point + i);
        }
    }
    return withSign(value, d, std::move(text));
}

// The number of decimals a "0", "0.0", "0.00", ... pattern asks for, or
// nullopt for any other pattern.
std::optional<int> patternDecimals(std::string_view pattern) {
    if (pattern.empty() || pattern.front() != '0') {
        return std::nullopt;
    }
    if (pattern.size() == 1) {
        return 0;
    }
    if (pattern[1] != '.' || pattern.size() == 2) {
        return std::nullopt;
    }
    const std::string_view decimals = pattern.substr(2);
    if (decimals.find_first_not_of('0') != std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<int>(decimals.size());
}

} // namespace

std::string generalNumberForm(float value) {
    if (auto text = nonFiniteText(value)) {
        return *text;
    }
    const Decimal d = readableDecimal(value);
    if (d.digits.empty()) {
        return "0";
    }
    std::string text;
    const int exponent = d.point - 1;
    if (exponent >= SIGNIFICANT_DIGITS) {
        // 1.234568E+07: one integer digit, the rest as decimals, and at least
        // two exponent digits.
        text += d.digits.front();
        if (d.digits.size() > 1) {
            text += '.';
            text.append(d.digits, 1);
        }
        text += "E+";
        if (exponent < 10) {
            text += '0';
        }
        text += std::to_string(exponent);
    } else {
        text = integerText(d);
        const int count = static_cast<int>(d.digits.size());
        if (count > d.point) {
            text += '.';
            for (int i = d.point; i < count; ++i) {
                text += digitAt(d, i);
            }
        }
    }
    return withSign(value, d, std::move(text));
}

std::string formatNumber(float value, std::string_view pattern) {
    if (pattern.empty()) {
        return generalNumberForm(value);
    }
    const std::optional<int> decimals = patternDecimals(pattern);
    assert(decimals && "unsupported number pattern");
    if (!decimals) {
        return generalNumberForm(value);
    }
    return fixedDecimals(value, *decimals);
}

std::string formatKNumber(float number, std::string_view afterDot) {
    // Truncation toward zero into a saturating 32-bit integer; NaN gives 0.
    int n = 0;
    if (std::isnan(number)) {
        n = 0;
    } else if (number >= 2147483648.0f) {
        n = std::numeric_limits<int>::max();
    } else if (number < -2147483648.0f) {
        n = std::numeric_limits<int>::min();
    } else {
        n = static_cast<int>(number);
    }

    const bool positiveInfinity = std::isinf(number) && number > 0;
    if (positiveInfinity || n < 1000) {
        return formatNumber(number, afterDot);
    }
    return formatNumber(number / 1000.0f, afterDot) + "K";
}
