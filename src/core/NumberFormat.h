#pragma once
// The game's number texts. Every text rounds as a person reads the number:
// the float's shortest decimal form, cut to seven significant digits, then
// rounded half away from zero on its decimal digits. So 0.25 with one
// decimal is "0.3" and 1.005 with two decimals is "1.01", although neither
// is exact in binary. The decimal separator is always ".", whatever the
// locale. Infinity prints "Infinity" or "-Infinity", NaN prints "NaN", and
// no text is ever "-0" or "-0.0".

#include <string>
#include <string_view>

// `value` formatted with a numeric pattern:
//
//   pattern   | text
//   "0.0"     | at least one integer digit, exactly one decimal ("999.0")
//   "0.00"    | at least one integer digit, exactly two decimals ("1.01")
//   "0"       | the rounded integer
//   ""        | the general number form (see below)
//
// Any other pattern is a programmer's mistake; it asserts, and in a release
// build gives the general number form.
std::string formatNumber(float value, std::string_view pattern);

// At most seven significant digits, no trailing zeros, no trailing ".", no
// digit grouping. Below 10^7 the text never has an exponent ("1234567",
// "0.0001"); from 10^7 up it is "1E+07", "1.234568E+07".
std::string generalNumberForm(float value);

// Number text that switches to thousands with a "K" suffix from 1000 up.
// The switch tests `number` truncated toward zero to a saturating 32-bit
// integer (NaN gives 0), and rounding happens afterwards, so 999.96 with
// "0.0" gives "1000.0" and 1000 gives "1.0K". Positive infinity and every
// negative number are never shortened.
std::string formatKNumber(float number, std::string_view afterDot);
