/*
 * Walks a text from the front and judges what can be shown as it is. The test and the escaping
 * share one decoder, which tells a whole UTF-8 sequence from a stray byte. They differ on the tab:
 * the test accepts it, the escaping rewrites it.
 */
#include "platform/Printable.h"

namespace engine {

namespace {

// The length of the well-formed UTF-8 sequence at `i` (2 to 4), or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    std::size_t n = 0;
    unsigned lowest = 0;
    if (b >= 0xC2 && b <= 0xDF) n = 2, lowest = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, lowest = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, lowest = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte: E2 82 AC has n = 3, mask 0x0F, and builds 2, 0x82,
    // 0x20AC.
    unsigned cp = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (at(i + k) & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800) and surrogates.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

bool isText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if ((b >= 0x20 && b < 0x7F) || b == '\t') {
            ++i;
        } else if (const std::size_t n = b >= 0x80 ? utf8Length(text, i) : 0; n > 0) {
            i += n;
        } else {
            return false;
        }
    }
    return true;
}

std::string printable(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            // Doubled, so a real backslash before an n does not read as an escaped newline.
            if (b == '\\') out += '\\';
            out += static_cast<char>(b);
            ++i;
        } else if (b >= 0x80 && utf8Length(text, i) > 0) {
            const std::size_t n = utf8Length(text, i);
            out.append(text.substr(i, n));
            i += n;
        } else {
            if (b == 0) out += "\\0";
            else if (b == '\n') out += "\\n";
            else if (b == '\t') out += "\\t";
            else out += std::string("\\x") + HEX[b >> 4] + HEX[b & 0xF];
            // One byte only, so the next is judged afresh: C3 41 gives \xc3 and then A.
            ++i;
        }
    }
    return out;
}

} // namespace engine
