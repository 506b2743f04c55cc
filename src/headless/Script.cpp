/*
 * Turns the text of a script into a list of commands, or into one error that names the source and
 * line. parseScript cuts the text into lines, drops comments and blanks, and looks the first word
 * up in the VERBS table. The row's parser then pulls its arguments from a LineParser, which shares
 * the unread rest of the line and the first fault between the steps. After each line the leftover
 * text and the fault are checked, so a script with a fault yields no commands at all.
 */
#include "headless/Script.h"

#include "platform/Printable.h"
#include "platform/services/InAppReview.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace headless {

namespace {

// Returns a narrower view of the same characters, copying nothing. Dropping '\r' lets scripts with
// Windows line ends parse like the others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` keeps what follows, trimmed.
std::string_view nextWord(std::string_view& rest) {
    // An empty or blank `rest` gives an empty word, which is how LineParser notices a missing
    // argument. With "press 10  20" the word is "press" and `rest` becomes "10  20".
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    std::string_view word = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return word;
}

// The longest wait and clock move of one command: a longer wait would
// run for hours, a longer clock move leaves the dates the game can hold.
constexpr double MAX_WAIT_SECONDS = 86400.0;
// The message in parseClock spells this number out, so the two must change together.
constexpr double MAX_CLOCK_SECONDS = 3153600000.0;

// A message quotes what the script said; a huge line is cut, not echoed.
std::string shortened(std::string message) {
    constexpr std::size_t LONGEST = 300;
    if (message.size() <= LONGEST) return message;
    // message[cut] is the first byte to go. If it continues a character, the cut moves back to
    // that character's first byte: with a two-byte character at 299 and 300, the cut becomes 299,
    // and a 320-byte message reports 21 more bytes.
    std::size_t cut = LONGEST;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut; // whole UTF-8 characters
    const std::size_t more = message.size() - cut;
    message.resize(cut);
    return message + "... (" + std::to_string(more) + " more bytes)";
}

// A decimal number with an optional sign; never NaN or infinite.
std::optional<double> parseNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // std::from_chars refuses a leading '+', so it is taken off first. A lone "+" then leaves
    // nothing to read and is refused.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer must reach the end of the word, or "12abc" would pass as 12. The isfinite
    // test is needed because from_chars also reads "inf" and "nan".
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Whole numbers only: "5.0" stops at the dot and is refused, "+5" is refused because from_chars
// takes no plus sign, and a value too large for long long comes back as an error instead of
// wrapping.
std::optional<long long> parseCount(std::string_view s) {
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// Reads the arguments of one line from left to right, each call consuming what it returns. A fault
// does not throw: it is kept in `error` and an empty or zero value is returned, so a parser must
// check `error` before it relies on a value.
class LineParser {
public:
    // `rest` is a view into the script's text, which must outlive the parser; `where` is the
    // "SOURCE:LINE: " prefix of its messages.
    LineParser(std::string_view rest, std::string where) : _rest(rest), _where(std::move(where)) {}

    std::optional<std::string> error;

    // `what` names the argument in the "missing ..." message.
    std::string_view word(const std::string& what) {
        std::string_view w = nextWord(_rest);
        if (w.empty()) fail("missing " + what);
        return w;
    }
    // The next word, left in place.
    std::string_view peek() const {
        std::string_view copy = _rest;
        return nextWord(copy);
    }
    // Despite its name, `positive` lets zero through and refuses only values below it: "wait 0" is
    // accepted, "wait -1" is not.
    double number(const char* what, bool positive) {
        std::string_view w = word(what);
        // Also true when an earlier argument of the line failed, so parsePoint can read X and Y
        // without a check in between.
        if (error) return 0.0;
        auto v = parseNumber(w);
        if (!v || (positive && *v < 0.0)) {
            fail(std::string(what) + " must be a" + (positive ? " non-negative" : "") + " number, not '" +
                 std::string(w) + "'");
            return 0.0;
        }
        return *v;
    }
    long long count(const char* what) {
        std::string_view w = word(what);
        if (error) return 0;
        auto v = parseCount(w);
        if (!v) {
            fail(std::string(what) + " must be a whole number of 0 or more, not '" + std::string(w) + "'");
            return 0;
        }
        return *v;
    }
    // Takes everything left, inner spaces included, and empties the remainder so that the later
    // end() finds nothing to refuse.
    std::string rest() {
        std::string r(_rest);
        _rest = {};
        return r;
    }
    // Refuses surplus arguments: "frames 3 4" fails with "unexpected '4'".
    void end() {
        if (!trim(_rest).empty()) fail("unexpected '" + std::string(trim(_rest)) + "'");
    }
    // Records the line's fault, prefixed with where it is; the first fault wins.
    void fail(const std::string& what) {
        if (!error) error = _where + what;
    }

private:
    std::string_view _rest;
    std::string _where;
};

// The codes a script may name. Both the lookup in parseReview and the list in its messages run
// over this array, so a code added here is accepted and shown together.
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

// One function per verb that takes arguments: it reads them from `p` into
// `c` (whose kind is already the verb's) and reports a fault through `p`.
using VerbParser = void (*)(LineParser& p, Command& c);

// The limit itself is allowed: 86400 passes, 86401 is refused.
void parseWait(LineParser& p, Command& c) {
    c.number = p.number("seconds", true);
    if (!p.error && c.number > MAX_WAIT_SECONDS)
        p.fail("wait takes at most " + std::to_string(static_cast<int>(MAX_WAIT_SECONDS)) +
               " seconds (a day of game time) at a time");
}

void parseFrames(LineParser& p, Command& c) { c.count = p.count("frame count"); }

void parseTap(LineParser& p, Command& c) { c.name = p.word("object name"); }

// Shared by press, release and move. Negative coordinates are accepted here.
void parsePoint(LineParser& p, Command& c) {
    c.number = p.number("X", false);
    c.number2 = p.number("Y", false);
}

// DX may be negative or fractional, while the frame count must be a whole number of 0 or more.
void parseDrag(LineParser& p, Command& c) {
    c.number = p.number("DX (pixels per frame)", false);
    c.count = p.count("frame count");
}

// The text may be empty, and backslashes in it stay as written; only expect resolves escapes.
void parseType(LineParser& p, Command& c) {
    c.name = p.word("input field name");
    c.text = p.rest();
}

void parseClock(LineParser& p, Command& c) {
    const std::string_view w = p.word("+S or -S");
    if (p.error) return;
    auto v = parseNumber(w);
    // The sign is required, so "clock 3840" is refused although it is a valid number. w.front() is
    // safe to read because parseNumber gives no value for an empty word.
    if (!v || (w.front() != '+' && w.front() != '-'))
        p.fail("clock takes a signed number of seconds such as +3840 or -60, not '" + std::string(w) + "'");
    else if (std::fabs(*v) > MAX_CLOCK_SECONDS)
        p.fail("clock moves at most 3153600000 seconds (a hundred years) at a time");
    else
        c.number = *v;
}

void parseNetwork(LineParser& p, Command& c) {
    const std::string_view w = p.word("on or off");
    if (p.error) return;
    if (w == "on" || w == "off")
        c.flag = w == "on";
    else
        p.fail("network takes 'on' or 'off', not '" + std::string(w) + "'");
}

// One verb makes two kinds of command: "ads empty" becomes AdsReady with the flag false, "ads
// outcome closed" becomes AdsOutcome with Closed.
void parseAds(LineParser& p, Command& c) {
    const std::string_view w = p.word("ready, empty or outcome");
    if (p.error) return;
    if (w == "ready" || w == "empty") {
        c.kind = CommandKind::AdsReady;
        c.flag = w == "ready";
        return;
    }
    if (w != "outcome") {
        p.fail("ads takes ready, empty or outcome, not '" + std::string(w) + "'");
        return;
    }
    c.kind = CommandKind::AdsOutcome;
    const std::string_view o = p.word("watched, closed or display-failure");
    if (p.error) return;
    if (o == "watched")
        c.outcome = AdOutcome::Watched;
    else if (o == "closed")
        c.outcome = AdOutcome::Closed;
    else if (o == "display-failure")
        c.outcome = AdOutcome::DisplayFailure;
    else
        p.fail("ads outcome takes watched, closed or display-failure, not '" + std::string(o) + "'");
}

// The value is the whole rest of the line, so it may hold spaces; unlike the text of type, it must
// not be empty.
void parseRemote(LineParser& p, Command& c) {
    c.name = p.word("key");
    c.text = p.rest();
    if (!p.error && c.text.empty()) p.fail("missing value");
}

void parseReview(LineParser& p, Command& c) {
    const std::string_view step = p.word("request or launch");
    if (p.error) return;
    if (step != "request" && step != "launch") {
        p.fail("review takes request or launch, not '" + std::string(step) + "'");
        return;
    }
    c.reviewStep = step == "request" ? ReviewStep::Request : ReviewStep::Launch;
    const std::string_view code = p.word("error code (" + reviewCodeList() + ")");
    if (p.error) return;
    for (auto k : REVIEW_CODES)
        if (code == engine::reviewErrorCodeName(k)) {
            // Stored as a plain int, since Script.h does not include the header that declares the
            // enum.
            c.reviewCode = static_cast<int>(k);
            return;
        }
    p.fail("review " + std::string(step) + " takes one of " + reviewCodeList() + ", not '" + std::string(code) + "'");
}

void parseRestart(LineParser& p, Command& c) {
    // Looks without consuming, because a bare "restart" is valid and word() would record a missing
    // argument.
    const std::string_view opt = p.peek();
    if (opt.empty()) return;
    if (opt != "--assets") {
        p.fail("restart takes nothing or --assets DIR, not '" + std::string(opt) + "'");
        return;
    }
    (void)p.word("--assets");
    // The folder is a single word: in "restart --assets my dir" the text becomes "my" and end()
    // refuses "dir".
    c.text = p.word("assets folder after --assets");
}

void parseExpect(LineParser& p, Command& c) {
    c.name = p.word("state path");
    c.text = p.rest();
    if (!p.error && c.text.empty()) p.fail("missing value");
    if (p.error) return;
    // Escapes are resolved while parsing, so a bad one stops the script before any command runs.
    // The line was trimmed earlier, so a written \t at the end of the value survives as a real
    // tab.
    auto text = unescapeText(c.text);
    if (text)
        c.text = std::move(*text);
    else
        p.fail("expect " + c.name + ": " + text.error().message);
}

// Every verb of the language: its word, the kind of command it makes (a
// parser may refine it, as `ads` does), and how it reads its arguments
// (none when null: anything after the word is refused). A new verb is one
// row here, its kind in Script.h and its step in the runner.
struct Verb {
    std::string_view word;
    CommandKind kind;
    VerbParser parse;
};

constexpr Verb VERBS[] = {
    {"wait", CommandKind::Wait, parseWait},
    {"frames", CommandKind::Frames, parseFrames},
    {"tap", CommandKind::Tap, parseTap},
    {"press", CommandKind::Press, parsePoint},
    {"release", CommandKind::Release, parsePoint},
    {"move", CommandKind::Move, parsePoint},
    {"drag", CommandKind::Drag, parseDrag},
    {"type", CommandKind::Type, parseType},
    {"background", CommandKind::Background, nullptr},
    {"foreground", CommandKind::Foreground, nullptr},
    {"clock", CommandKind::Clock, parseClock},
    {"network", CommandKind::Network, parseNetwork},
    {"ads", CommandKind::AdsReady, parseAds},
    {"remote", CommandKind::Remote, parseRemote},
    {"remote-fetch", CommandKind::RemoteFetch, nullptr},
    {"review", CommandKind::Review, parseReview},
    {"restart", CommandKind::Restart, parseRestart},
    {"dump", CommandKind::Dump, nullptr},
    {"expect", CommandKind::Expect, parseExpect},
    {"close-popups", CommandKind::ClosePopups, nullptr},
};

// The match is exact, case included. The pointer leads into the static table and stays valid; null
// means the word is no verb.
const Verb* findVerb(std::string_view word) {
    for (const Verb& v : VERBS)
        if (v.word == word) return &v;
    return nullptr;
}

} // namespace

engine::Result<std::string> unescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Checked before the ++i below, which would otherwise step past the end of the text.
        if (i + 1 == text.size()) return engine::Error{"a backslash at the end of the text; write \\\\ for a backslash"};
        // The escaped character is consumed here, so it cannot start another escape: two
        // backslashes followed by n give one backslash and the letter n, not a line break.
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
    // The `<=` lets the piece after the last line break be read too, even when empty. Without a
    // further break, pos becomes size + 1 and ends the loop.
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++lineNo;

        // The first '#' cuts the line wherever it stands, even inside an argument: "type NAME a#b"
        // gives the text "a".
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;

        const std::string where = source + ":" + std::to_string(lineNo) + ": ";
        // A line is text: a NUL, another control byte or a byte that is not
        // UTF-8 is refused here, shown escaped, so no message below ever
        // echoes it raw.
        if (!engine::isText(line))
            return engine::Error{
                shortened(where + "the line holds bytes that are not text: '" + engine::printable(line) + "'")};
        std::string_view rest = line;
        const std::string_view verb = nextWord(rest);
        const Verb* known = findVerb(verb);
        if (!known) return engine::Error{shortened(where + "unknown command '" + std::string(verb) + "'")};

        LineParser p(rest, where);
        // Fields the verb does not use keep their defaults from Script.h.
        Command c{};
        c.line = lineNo;
        c.kind = known->kind;
        if (known->parse) known->parse(p, c);
        // Runs for verbs without a parser too, which is what refuses "dump now". After an earlier
        // fault it changes nothing, as the first one is kept.
        p.end();
        if (p.error) return engine::Error{shortened(*p.error)};
        commands.push_back(std::move(c));
    }
    return commands;
}

} // namespace headless
