// Floating-point to_chars / from_chars for the web build, included ahead of
// every source file there. The C++ library of Debian's emscripten (libc++
// 13) has only the integer overloads; these give the floating-point ones
// the game uses the standard's results. The shortest digits come from fmt
// (header-only), the reading from fast_float; this header only lays the
// digits out as the standard does:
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

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

// The conversions themselves, in a namespace of their own so the native
// tests can compare them with the standard library's. Every format string
// is compiled (FMT_COMPILE), so only the writers of the types formatted here
// are built: fmt's run-time format parser, and its writers for every other
// type, stay out of the web module.
namespace iron_compat {

using std::chars_format;
using std::errc;
using std::from_chars_result;
using std::string;
using std::to_chars_result;

// The shortest digits of |value| (finite, not zero) that read back as the
// same value, without leading or trailing zeros, and the decimal exponent
// of the first digit: 1234.5 is "12345" and 3.
template <class F>
inline void shortestDigits(F value, string& digits, int& exponent) {
    const string text = fmt::format(FMT_COMPILE("{}"), value); // fmt's shortest form: "1234.5", "0.001", "1e+20"
    const size_t e = text.find('e');
    const size_t mantissaEnd = e == string::npos ? text.size() : e;
    int beforePoint = -1; // digits before the point, leading zeros included
    digits.clear();
    for (size_t i = 0; i < mantissaEnd; ++i) {
        if (text[i] == '.')
            beforePoint = static_cast<int>(digits.size());
        else
            digits += text[i];
    }
    if (beforePoint < 0) beforePoint = static_cast<int>(digits.size());
    size_t zeros = 0;
    while (zeros < digits.size() && digits[zeros] == '0') ++zeros;
    digits.erase(0, zeros);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    exponent = beforePoint - static_cast<int>(zeros) - 1 + (e == string::npos ? 0 : std::atoi(text.c_str() + e + 1));
}

inline string scientificFrom(const string& digits, int exponent) {
    string out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + fmt::format(FMT_COMPILE("e{}{:02}"), exponent < 0 ? '-' : '+', std::abs(exponent));
}

template <class F>
inline string fixedFrom(F value, const string& digits, int exponent) {
    // A whole number in fixed form has every digit of its exact value: of
    // the texts that read back as the value, all of one length, that is the
    // one nearest to it.
    if (exponent >= 0 && static_cast<size_t>(exponent) + 1 >= digits.size())
        return fmt::format(FMT_COMPILE("{:.0f}"), std::fabs(value));
    if (exponent < 0) return "0." + string(static_cast<size_t>(-exponent - 1), '0') + digits;
    return digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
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
        string digits;
        int exponent = 0;
        shortestDigits(std::fabs(value), digits, exponent);
        const string sci = scientificFrom(digits, exponent);
        const string fixed = fixedFrom(value, digits, exponent);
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
    F read{};
    const auto r = fast_float::from_chars(first, last, read);
    if (r.ec != errc{}) return {r.ptr, r.ec};
    // fast_float rounds a number beyond the type's range to infinity or
    // zero; the standard reports it out of range and keeps `value`.
    const bool spelledInfinity = std::isinf(read) && (r.ptr - first) <= 9 &&
                                 std::strchr("iI", first[first != last && *first == '-' ? 1 : 0]) != nullptr;
    if (std::isinf(read) && !spelledInfinity) return {r.ptr, errc::result_out_of_range};
    if (read == 0) {
        for (const char* p = first; p != r.ptr && *p != 'e' && *p != 'E'; ++p)
            if (*p >= '1' && *p <= '9') return {r.ptr, errc::result_out_of_range};
    }
    value = read;
    return {r.ptr, errc{}};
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
