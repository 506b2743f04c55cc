#pragma once
// Text from a file or a user, made fit to show inside a message: every byte
// that would not print as itself is written as an escape, so a message
// never carries a NUL (which cuts it where it passes as a C string, as on
// its way to the page), a control character or a byte that is not UTF-8.
// "\0", "\n", "\t" and "\\" for those four; "\xNN" (two hex digits) for any
// other control byte, DEL and a byte outside a well-formed UTF-8 sequence.
// Well-formed UTF-8 stays as it is.

#include <string>
#include <string_view>

namespace engine {

std::string printable(std::string_view text);

// Whether `text` is text: printable ASCII, tabs and well-formed UTF-8 only
// (no NUL, no other control byte, no stray byte).
bool isText(std::string_view text);

} // namespace engine
