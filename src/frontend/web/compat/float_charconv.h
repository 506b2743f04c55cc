// Floating-point to_chars / from_chars for the web build, included ahead of
// every source file there. The C++ library of Debian's emscripten (libc++
// 13) has only the integer overloads; these give the floating-point ones
// the game uses the standard's results, built on the C library's printf and
// strtod in the "C" locale:
//
//   to_chars(first, last, value)          shortest text that reads back as value,
//                                         fixed or scientific, whichever is shorter
//                                         (fixed on a tie)
//   to_chars(first, last, value, format)  shortest digits in that format; general
//                                         is scientific below 1e-4 and from 1e6
//   from_chars(first, last, value)        a decimal number, "inf" or "nan"; no
//                                         leading space or '+', no hexadecimal
#pragma once

#include <charconv>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

// The conversions themselves, in a namespace of their own so the native
// tests can compare them with the standard library's.
namespace iron_compat {

using std::chars_format;
using std::errc;
using std::from_chars_result;
using std::string;
using std::to_chars_result;

// The shortest digits of |value| (finite, not zero) in scientific form,
// "d.ddde+xx", that read back as the same value.
template <class F>
inline string shortestScientific(F value) {
    constexpr int maxDigits = sizeof(F) == sizeof(float) ? 9 : 17;
    char buffer[64];
    for (int digits = 1;; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(value));
        const F back = sizeof(F) == sizeof(float) ? static_cast<F>(std::strtof(buffer, nullptr)) : static_cast<F>(std::strtod(buffer, nullptr));
        if (back == value || digits >= maxDigits) return buffer;
    }
}

// "d.ddde+xx" as plain digits and the decimal exponent of the first one.
inline void splitScientific(const string& s, string& digits, int& exponent) {
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    exponent = std::atoi(s.c_str() + e + 1);
}

inline string fixedFrom(const string& digits, int exponent) {
    string out;
    if (exponent < 0) {
        out = "0." + string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
        out = digits + string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return out;
}

template <class F>
inline to_chars_result toChars(char* first, char* last, F value, chars_format format, bool plain) {
    string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else if (value == 0) {
        text = std::signbit(value) ? "-0" : "0";
        if (format == chars_format::scientific) text += "e+00";
    } else {
        const string sci = shortestScientific(std::fabs(value));
        string digits;
        int exponent = 0;
        splitScientific(sci, digits, exponent);
        // A whole number in fixed form has every digit of its exact value:
        // of the texts that read back as the value, all of one length, that
        // is the one nearest to it.
        string fixed;
        if (static_cast<size_t>(exponent) + 1 >= digits.size() && exponent >= 0) {
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
            fixed = whole;
        } else {
            fixed = fixedFrom(digits, exponent);
        }
        if (format == chars_format::scientific)
            text = sci;
        else if (format == chars_format::fixed)
            text = fixed;
        else if (plain)
            text = fixed.size() <= sci.size() ? fixed : sci;
        else // general: the form %g chooses at its default precision (6), with the shortest digits
            text = exponent < -4 || exponent >= 6 ? sci : fixed;
        if (value < 0) text.insert(text.begin(), '-');
    }
    if (static_cast<size_t>(last - first) < text.size()) return {last, errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), errc{}};
}

template <class F>
inline from_chars_result fromChars(const char* first, const char* last, F& value) {
    const string text(first, last);
    const char* s = text.c_str();
    if (*s == '\0' || std::isspace(static_cast<unsigned char>(*s)) || *s == '+') return {first, errc::invalid_argument};
    const char* digitsAt = s + (*s == '-' ? 1 : 0);
    if (digitsAt[0] == '0' && (digitsAt[1] == 'x' || digitsAt[1] == 'X')) {
        value = 0; // from_chars reads the leading "0" only
        return {first + (digitsAt - s) + 1, errc{}};
    }
    char* stop = nullptr;
    errno = 0;
    const double v = sizeof(F) == sizeof(float) ? static_cast<double>(std::strtof(s, &stop)) : std::strtod(s, &stop);
    if (stop == s) return {first, errc::invalid_argument};
    const char* end = first + (stop - s);
    if (errno == ERANGE && (v == HUGE_VAL || v == -HUGE_VAL || v == 0)) return {end, errc::result_out_of_range};
    value = static_cast<F>(v);
    return {end, errc{}};
}

} // namespace iron_compat

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

inline to_chars_result to_chars(char* first, char* last, float value) {
    return iron_compat::toChars(first, last, value, chars_format::general, true);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return iron_compat::toChars(first, last, value, chars_format::general, true);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return iron_compat::toChars(first, last, value, format, false);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return iron_compat::toChars(first, last, value, format, false);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return iron_compat::fromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return iron_compat::fromChars(first, last, value);
}

} // namespace std

#endif
