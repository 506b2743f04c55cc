/*
 * Turns the text of a script into a list of commands, without running them. parseScript walks the
 * text line by line, takes the first word as the verb and hands the remainder to a LineParser,
 * whose methods eat the arguments from left to right. The parser keeps the first fault it meets in
 * `error`; later calls leave that message alone, so a branch may read several arguments and the
 * fault is looked at once, after end(). One bad line fails the whole script, and no partial list
 * comes back.
 */
#include "headless/Script.h"

#include "platform/services/InAppReview.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>

namespace headless {

namespace {

// Carriage returns count as blanks, so a script with Windows line endings parses the same as one
// with plain newlines.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` keeps what follows, trimmed.
std::string_view nextWord(std::string_view& rest) {
    rest = trim(rest);
    // Only a space or tab ends a word and quotes mean nothing here, so one word can't hold a
    // blank. On an empty rest the result is an empty word, which LineParser::word takes as a
    // missing argument.
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    std::string_view word = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return word;
}

// The longest wait and clock move of one command: a longer wait would
// run for hours, a longer clock move leaves the dates the game can hold.
constexpr double MAX_WAIT_SECONDS = 86400.0;
// The bound applies to moves in both directions and is itself allowed. parseScript writes this
// number out in its error message, so the two have to change together.
constexpr double MAX_CLOCK_SECONDS = 3153600000.0;

// A message quotes what the script said; a huge line is cut, not echoed.
std::string shortened(std::string message) {
    // Counted in bytes, and for the kept part only: the note about the remainder comes on top. A
    // message of 350 ASCII bytes keeps 300 and ends in "... (50 more bytes)".
    constexpr std::size_t LONGEST = 300;
    if (message.size() <= LONGEST) return message;
    std::size_t cut = LONGEST;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut; // whole UTF-8 characters
    // Has to be computed before the resize, which drops the bytes being counted.
    const std::size_t more = message.size() - cut;
    message.resize(cut);
    return message + "... (" + std::to_string(more) + " more bytes)";
}

// A decimal number with an optional sign; never NaN or infinite.
std::optional<double> parseNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // std::from_chars accepts a leading minus but no plus, so the plus of "+3840" is taken off
    // first.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word has to be used up, so "5s" is refused instead of being read as 5. The finite
    // check is needed because from_chars also reads "inf" and "nan".
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Digits only: "+5", "2.5" and a value too large for long long all give nullopt.
std::optional<long long> parseCount(std::string_view s) {
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// Reads the arguments of one line. `_rest` is a view into the script text and shrinks as words are
// taken, so that text must outlive the parser. `_where` is the "SOURCE:LINE: " prefix put before
// each message.
class LineParser {
public:
    LineParser(std::string_view rest, std::string where) : _rest(rest), _where(std::move(where)) {}

    // Empty while the line is good. Callers test it before using a value, since a failed read
    // still returns an empty word or 0.
    std::optional<std::string> error;

    std::string_view word(const std::string& what) {
        std::string_view w = nextWord(_rest);
        if (w.empty() && !error) error = _where + "missing " + what;
        return w;
    }
    // The next word, left in place.
    std::string_view peek() const {
        std::string_view copy = _rest;
        return nextWord(copy);
    }
    // `positive` lets zero through and refuses only values below it.
    double number(const char* what, bool positive) {
        std::string_view w = word(what);
        // Also true when an earlier argument failed: in "press abc xyz" the fault of X is the one
        // reported, and Y is not parsed.
        if (error) return 0.0;
        auto v = parseNumber(w);
        if (!v || (positive && *v < 0.0)) {
            error = _where + what + " must be a" + (positive ? " non-negative" : "") + " number, not '" +
                    std::string(w) + "'";
            return 0.0;
        }
        return *v;
    }
    long long count(const char* what) {
        std::string_view w = word(what);
        if (error) return 0;
        auto v = parseCount(w);
        if (!v) {
            error = _where + what + " must be a whole number of 0 or more, not '" + std::string(w) + "'";
            return 0;
        }
        return *v;
    }
    // Takes everything left, inner blanks included, and leaves nothing for end() to object to. An
    // empty result is no error here; verbs that need a value check for it themselves.
    std::string rest() {
        std::string r(_rest);
        _rest = {};
        return r;
    }
    // Refuses leftover words, so "dump now" fails with "unexpected 'now'" instead of ignoring the
    // extra word.
    void end() {
        if (!error && !trim(_rest).empty()) error = _where + "unexpected '" + std::string(trim(_rest)) + "'";
    }

private:
    std::string_view _rest;
    std::string _where;
};

// The codes a script may name. Both the lookup in the review command and the list in its messages
// come from this array, so a code added here shows up in both.
constexpr engine::ReviewErrorCode REVIEW_CODES[] = {
    engine::ReviewErrorCode::NoError,        engine::ReviewErrorCode::ServiceUnavailable,
    engine::ReviewErrorCode::NetworkError,   engine::ReviewErrorCode::InvalidRequest,
    engine::ReviewErrorCode::InternalError,
};

std::string reviewCodeList() {
    std::string list;
    for (auto code : REVIEW_CODES) list += (list.empty() ? "" : ", ") + std::string(engine::reviewErrorCodeName(code));
    return list;
}

} // namespace

// Decodes in a single pass, and a decoded character is not looked at again: two backslashes
// followed by n give one backslash and the letter n, not a newline.
engine::Result<std::string> unescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Checked before the index moves on, as the switch below reads the character after the
        // backslash.
        if (i + 1 == text.size()) return engine::Error{"a backslash at the end of the text; write \\\\ for a backslash"};
        switch (text[++i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        default:
            return engine::Error{std::string("unknown escape '\\") + text[i] +
                                 "'; the escapes are \\n, \\t, \\\\ and \\\""};
        }
    }
    return out;
}

engine::Result<std::vector<Command>> parseScript(std::string_view text, const std::string& source) {
    std::vector<Command> commands;
    int lineNo = 0;
    std::size_t pos = 0;
    // The last line needs no newline: when none is found, pos becomes size + 1 and ends the loop.
    // For "wait 1\ndump" pos goes 0, 7, 12 with a size of 11.
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Counted before blank and comment lines are skipped, so messages give the line number an
        // editor shows, starting at 1.
        ++lineNo;

        // The cut comes before any argument is read, so a # can't be part of a value, not even
        // after a backslash.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;

        const std::string where = source + ":" + std::to_string(lineNo) + ": ";
        std::string_view rest = line;
        const std::string_view verb = nextWord(rest);
        LineParser p(rest, where);
        Command c{};
        c.line = lineNo;

        if (verb == "wait") {
            c.kind = CommandKind::Wait;
            c.number = p.number("seconds", true);
            if (!p.error && c.number > MAX_WAIT_SECONDS)
                p.error = where + "wait takes at most " + std::to_string(static_cast<int>(MAX_WAIT_SECONDS)) +
                          " seconds (a day of game time) at a time";
        } else if (verb == "frames") {
            c.kind = CommandKind::Frames;
            c.count = p.count("frame count");
        } else if (verb == "tap") {
            c.kind = CommandKind::Tap;
            c.name = p.word("object name");
        } else if (verb == "press" || verb == "release") {
            c.kind = verb == "press" ? CommandKind::Press : CommandKind::Release;
            c.number = p.number("X", false);
            c.number2 = p.number("Y", false);
        } else if (verb == "drag") {
            c.kind = CommandKind::Drag;
            c.number = p.number("DX (pixels per frame)", false);
            c.count = p.count("frame count");
        } else if (verb == "type") {
            c.kind = CommandKind::Type;
            c.name = p.word("input field name");
            // The text may be empty, and its escapes are left undecoded here, unlike those of
            // expect.
            c.text = p.rest();
        } else if (verb == "background") {
            c.kind = CommandKind::Background;
        } else if (verb == "foreground") {
            c.kind = CommandKind::Foreground;
        } else if (verb == "clock") {
            c.kind = CommandKind::Clock;
            const std::string_view w = p.word("+S or -S");
            if (!p.error) {
                auto v = parseNumber(w);
                // The sign is mandatory, so a bare "60" is refused although it is a valid number.
                // front() is allowed because word() sets an error for an empty word.
                if (!v || (w.front() != '+' && w.front() != '-'))
                    p.error = where + "clock takes a signed number of seconds such as +3840 or -60, not '" +
                              std::string(w) + "'";
                else if (std::fabs(*v) > MAX_CLOCK_SECONDS)
                    p.error = where + "clock moves at most 3153600000 seconds (a hundred years) at a time";
                else
                    c.number = *v;
            }
        } else if (verb == "network") {
            c.kind = CommandKind::Network;
            const std::string_view w = p.word("on or off");
            if (!p.error) {
                if (w == "on" || w == "off")
                    c.flag = w == "on";
                else
                    p.error = where + "network takes 'on' or 'off', not '" + std::string(w) + "'";
            }
        } else if (verb == "ads") {
            // The kind depends on the second word: ready and empty share AdsReady and differ in
            // the flag, while outcome needs one more word.
            const std::string_view w = p.word("ready, empty or outcome");
            if (!p.error) {
                if (w == "ready" || w == "empty") {
                    c.kind = CommandKind::AdsReady;
                    c.flag = w == "ready";
                } else if (w == "outcome") {
                    c.kind = CommandKind::AdsOutcome;
                    const std::string_view o = p.word("watched, closed or display-failure");
                    if (!p.error) {
                        if (o == "watched")
                            c.outcome = AdOutcome::Watched;
                        else if (o == "closed")
                            c.outcome = AdOutcome::Closed;
                        else if (o == "display-failure")
                            c.outcome = AdOutcome::DisplayFailure;
                        else
                            p.error = where + "ads outcome takes watched, closed or display-failure, not '" +
                                      std::string(o) + "'";
                    }
                } else {
                    p.error = where + "ads takes ready, empty or outcome, not '" + std::string(w) + "'";
                }
            }
        } else if (verb == "remote") {
            c.kind = CommandKind::Remote;
            c.name = p.word("key");
            c.text = p.rest();
            if (!p.error && c.text.empty()) p.error = where + "missing value";
        } else if (verb == "remote-fetch") {
            c.kind = CommandKind::RemoteFetch;
        } else if (verb == "review") {
            c.kind = CommandKind::Review;
            const std::string_view step = p.word("request or launch");
            if (!p.error) {
                if (step == "request" || step == "launch") {
                    c.reviewStep = step == "request" ? ReviewStep::Request : ReviewStep::Launch;
                    const std::string_view code = p.word("error code (" + reviewCodeList() + ")");
                    if (!p.error) {
                        bool known = false;
                        for (auto k : REVIEW_CODES)
                            if (code == engine::reviewErrorCodeName(k)) {
                                c.reviewCode = static_cast<int>(k);
                                known = true;
                            }
                        if (!known)
                            p.error = where + "review " + std::string(step) + " takes one of " + reviewCodeList() +
                                      ", not '" + std::string(code) + "'";
                    }
                } else {
                    p.error = where + "review takes request or launch, not '" + std::string(step) + "'";
                }
            }
        } else if (verb == "close-popups") {
            c.kind = CommandKind::ClosePopups;
        } else if (verb == "restart") {
            c.kind = CommandKind::Restart;
            // Peeking keeps a bare "restart" valid, since word() would report the absent option as
            // missing. The folder is a single word, so a path with a blank in it ends in an
            // "unexpected" error.
            if (const std::string_view opt = p.peek(); !opt.empty()) {
                if (opt != "--assets") {
                    p.error = where + "restart takes nothing or --assets DIR, not '" + std::string(opt) + "'";
                } else {
                    (void)p.word("--assets");
                    c.text = p.word("assets folder after --assets");
                }
            }
        } else if (verb == "dump") {
            c.kind = CommandKind::Dump;
        } else if (verb == "expect") {
            c.kind = CommandKind::Expect;
            c.name = p.word("state path");
            c.text = p.rest();
            if (!p.error && c.text.empty()) p.error = where + "missing value";
            if (!p.error) {
                // Decoded while parsing, so a bad escape is reported with its line before any
                // command has run. The emptiness check above looks at the text as written.
                auto text = unescapeText(c.text);
                if (text)
                    c.text = std::move(*text);
                else
                    p.error = where + "expect " + c.name + ": " + text.error().message;
            }
        } else {
            return engine::Error{shortened(where + "unknown command '" + std::string(verb) + "'")};
        }
        // Runs for every known verb, so a new branch gets the check for extra words without doing
        // anything itself.
        p.end();
        if (p.error) return engine::Error{shortened(*p.error)};
        commands.push_back(std::move(c));
    }
    return commands;
}

} // namespace headless
