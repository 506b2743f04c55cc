/*
 * Turns text with colour tags into runs of plain text, each with one colour. The markup is split
 * into tokens that cover it from end to end, the tags are paired, and a last pass keeps a stack of
 * colours whose top applies to the text being added. Pairing has to finish before that pass, since
 * whether an opening tag counts depends on a closing tag further on. A tag that cannot be read or
 * has no partner comes out as ordinary text, so malformed markup is not an error.
 */
#include "platform/ui/ColorMarkup.h"

#include <array>
#include <cstdint>
#include <utility>

namespace engine {

namespace {

struct NamedColour {
    std::string_view name;
    // One byte per channel, red highest and alpha lowest, as `fromRgba` unpacks it.
    std::uint32_t rgba;
};

// The usual rich-text colour names.
constexpr std::array<NamedColour, 22> NAMED_COLOURS{{
    {"aqua", 0x00ffffffu},   {"black", 0x000000ffu},   {"blue", 0x0000ffffu},      {"brown", 0xa52a2affu},
    {"cyan", 0x00ffffffu},   {"darkblue", 0x0000a0ffu}, {"fuchsia", 0xff00ffffu},   {"green", 0x008000ffu},
    {"grey", 0x808080ffu},   {"lightblue", 0xadd8e6ffu}, {"lime", 0x00ff00ffu},     {"magenta", 0xff00ffffu},
    {"maroon", 0x800000ffu}, {"navy", 0x000080ffu},    {"olive", 0x808000ffu},     {"orange", 0xffa500ffu},
    {"purple", 0x800080ffu}, {"red", 0xff0000ffu},     {"silver", 0xc0c0c0ffu},    {"teal", 0x008080ffu},
    {"white", 0xffffffffu},  {"yellow", 0xffff00ffu},
}};

constexpr std::string_view OPEN_PREFIX = "<color=";
constexpr std::string_view CLOSE_TAG = "</color>";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Needs `at` to be no further than the end of the text: beyond it the unsigned subtraction would
// wrap round and `substr` would throw.
bool startsWithIgnoreCase(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && equalsIgnoreCase(text.substr(at, prefix.size()), prefix);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Scales each byte to 0..1: 0xffa500ff becomes red 1, green 165/255, blue 0 and alpha 1.
glm::vec4 fromRgba(std::uint32_t rgba) {
    return glm::vec4(static_cast<float>((rgba >> 24) & 0xffu), static_cast<float>((rgba >> 16) & 0xffu),
                     static_cast<float>((rgba >> 8) & 0xffu), static_cast<float>(rgba & 0xffu)) /
           255.0f;
}

enum class TokenKind { Text, Open, Close };

struct Token {
    TokenKind kind;
    std::size_t begin; // span of the token in the markup
    std::size_t length;
    glm::vec4 colour{1.0f}; // of an opening tag
    bool matched = false;   // a tag with its partner
};

// Tries to read an opening tag at `at` (which holds '<'). On success returns
// its colour and sets `length`.
std::optional<glm::vec4> readOpenTag(std::string_view markup, std::size_t at, std::size_t& length) {
    if (!startsWithIgnoreCase(markup, at, OPEN_PREFIX)) return std::nullopt;
    const std::size_t valueBegin = at + OPEN_PREFIX.size();
    // A value never holds '<', so the search stops there: every character is
    // looked at a bounded number of times, whatever the text.
    std::size_t end = valueBegin;
    while (end < markup.size() && markup[end] != '>' && markup[end] != '<') ++end;
    if (end >= markup.size() || markup[end] != '>') return std::nullopt;
    std::string_view value = markup.substr(valueBegin, end - valueBegin);
    // Quotes go only as a pair; a lone one stays in the value, which then matches no colour and
    // leaves the tag as text.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    std::optional<glm::vec4> colour = value.starts_with('#') ? hexColour(value) : namedColour(value);
    // Counts from '<' through '>': for `<color=red>` at 5 the value begins at 12 and ends at 15,
    // which gives 11.
    if (colour) length = end + 1 - at;
    return colour;
}

std::vector<Token> tokenize(std::string_view markup) {
    std::vector<Token> tokens;
    std::size_t textBegin = 0;
    auto flushText = [&](std::size_t end) {
        if (end > textBegin) tokens.push_back({TokenKind::Text, textBegin, end - textBegin});
    };
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (startsWithIgnoreCase(markup, i, CLOSE_TAG)) {
            flushText(i);
            tokens.push_back({TokenKind::Close, i, CLOSE_TAG.size()});
            i += CLOSE_TAG.size();
            textBegin = i;
        } else if (auto colour = readOpenTag(markup, i, length)) {
            flushText(i);
            tokens.push_back({TokenKind::Open, i, length, *colour});
            i += length;
            textBegin = i;
        } else {
            ++i; // a '<' of the text
        }
    }
    flushText(markup.size());
    return tokens;
}

// A closing tag closes the innermost open tag; tags left without a partner
// stay unmatched and are shown as text.
void matchTags(std::vector<Token>& tokens) {
    // Indices of opening tags still waiting for a partner. In `<color=red><color=blue>x</color>`
    // the closing tag takes the blue one, and the red one is left unmatched.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Open) {
            open.push_back(i);
        } else if (tokens[i].kind == TokenKind::Close && !open.empty()) {
            tokens[open.back()].matched = true;
            tokens[i].matched = true;
            open.pop_back();
        }
    }
}

} // namespace

std::optional<glm::vec4> namedColour(std::string_view name) {
    for (const NamedColour& c : NAMED_COLOURS)
        if (equalsIgnoreCase(c.name, name)) return fromRgba(c.rgba);
    return std::nullopt;
}

std::optional<glm::vec4> hexColour(std::string_view text) {
    if (!text.starts_with('#')) return std::nullopt;
    const std::string_view digits = text.substr(1);
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    // Six digits carry no alpha, so an opaque byte is appended: #ff8000 reads as 0xff8000 and
    // becomes 0xff8000ff.
    if (digits.size() == 6) value = (value << 8) | 0xffu;
    return fromRgba(value);
}

std::vector<TextRun> parseColorMarkup(std::string_view markup, glm::vec4 baseColour) {
    std::vector<Token> tokens = tokenize(markup);
    matchTags(tokens);

    std::vector<TextRun> runs;
    // The base colour stays at the bottom: only matched tags push and pop, and each pop follows
    // its own push, so `back()` always has a colour.
    std::vector<glm::vec4> colours{baseColour};
    auto append = [&](std::string_view text) {
        if (text.empty()) return;
        // Text of an unchanged colour joins the previous run, so `a<color=red></color>b` gives the
        // single run "ab".
        if (!runs.empty() && runs.back().color == colours.back()) {
            runs.back().text.append(text);
        } else {
            runs.push_back({std::string(text), colours.back()});
        }
    };
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::Open && t.matched) {
            // Alpha is scaled by the base colour's alpha, not by that of the enclosing tag, so
            // fading the base fades tagged text too: a tag alpha of 1 over a base of 0.5 gives
            // 0.5, at any depth of nesting.
            colours.push_back({t.colour.r, t.colour.g, t.colour.b, t.colour.a * baseColour.a});
        } else if (t.kind == TokenKind::Close && t.matched) {
            colours.pop_back();
        } else {
            append(markup.substr(t.begin, t.length));
        }
    }
    return runs;
}

std::string stripColorMarkup(std::string_view markup) {
    std::string out;
    // The base colour does not affect the text, so any would do; tags without a partner stay in
    // the result.
    for (const TextRun& r : parseColorMarkup(markup, glm::vec4(1.0f))) out += r.text;
    return out;
}

} // namespace engine
