/*
 * Reads the text of a recording into a `Recording` and gives the wording for the values that go
 * into one. `parseRecording` takes the text line by line through four parts in a fixed order: the
 * magic line, the header up to `begin`, the body up to `end`, and the end state. A `Words` reader
 * splits each line and keeps its first error, so several words can be read before one check. Body
 * lines go to `parseStep`, with a `Place` that carries the frame length and the pointer from line
 * to line. `savedValueText` and `quotedText` write what `savedValue` and `quoted` read back, and
 * `sessionEndState` flattens a game state into the keys that `state` lines use.
 */
#include "headless/Recording.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace headless {

namespace {

// `reviewCode` accepts just the codes in this table, and `reviewCodeList` names the same ones in
// the error message, so a code added here is both read and listed.
constexpr engine::ReviewErrorCode REVIEW_CODES[] = {
    engine::ReviewErrorCode::NoError,        engine::ReviewErrorCode::ServiceUnavailable,
    engine::ReviewErrorCode::NetworkError,   engine::ReviewErrorCode::InvalidRequest,
    engine::ReviewErrorCode::InternalError,
};

// One line being read: its words from the left, and a quoted text at its end.
class Words {
public:
    // The line is kept as a view and words are handed out as views into it, so the text being
    // parsed must outlive the reader and its words.
    Words(std::string_view line, std::string where) : _rest(line), _where(std::move(where)) {}

    // Once this is set the reading methods return empty or zero values and take nothing more from
    // the line. A caller may read a whole row of words first, but must look here before it uses
    // them.
    std::optional<std::string> error;

    bool atEnd() const { return _rest.empty(); }

    // Words are parted by exactly one space. With two in a row, as in "d  5 7", the second word
    // comes out empty and is reported as missing.
    std::string_view word(const char* what) {
        if (error) return {};
        const std::size_t space = _rest.find(' ');
        std::string_view w = _rest.substr(0, space);
        _rest = space == std::string_view::npos ? std::string_view{} : _rest.substr(space + 1);
        if (w.empty()) fail(std::string("missing ") + what);
        return w;
    }
    // The word must be a number to its last character: "12x" parses as 12 but stops before the x,
    // and so fails. An unsigned `T` takes no minus sign. The limits are part of the message, so
    // they should be the real ones.
    template <class T>
    T integer(const char* what, T low, T high) {
        const std::string_view w = word(what);
        if (error) return T{};
        std::string_view digits = w;
        // `from_chars` refuses a leading plus, so it is taken off here; the message still shows
        // the word as it was written.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        T v{};
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (ec != std::errc() || p != digits.data() + digits.size() || v < low || v > high) {
            fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not '" + std::string(w) + "'");
            return T{};
        }
        return v;
    }
    // Gives false for "off" and also after an error, so the result means something only while
    // `error` is unset.
    bool onOff(const char* what) {
        const std::string_view w = word(what);
        if (!error && w != "on" && w != "off") fail(std::string(what) + " must be 'on' or 'off', not '" + std::string(w) + "'");
        return w == "on";
    }
    // The rest of the line as a JSON string ("..." with JSON's escapes).
    std::string quoted(const char* what) {
        if (error) return {};
        if (_rest.empty()) {
            fail(std::string("missing ") + what);
            return {};
        }
        // Parsing without exceptions turns bad JSON into a discarded value, which is no string and
        // so ends in the message below. The whole rest of the line is used up, so a quoted text
        // may hold spaces but has to be the last thing on its line.
        nlohmann::json j = nlohmann::json::parse(_rest, nullptr, false);
        _rest = {};
        if (!j.is_string()) {
            fail(std::string(what) + " must be a text in double quotes, with JSON's escapes (\\\", \\\\, \\n, \\u00e9)");
            return {};
        }
        return j.get<std::string>();
    }
    // Refuses leftovers, so that a line with too many words is an error and not half read. It
    // keeps quiet after an earlier error, where the rest of the line was never read.
    void end() {
        if (!error && !_rest.empty()) fail("unexpected '" + std::string(_rest.substr(0, 60)) + "' at the end");
    }
    // The first reason stays, because later failures on the same line tend to follow from it.
    void fail(const std::string& why) {
        if (!error) error = _where + why;
    }

private:
    std::string_view _rest;
    std::string _where;
};

// The match is exact, including upper and lower case; nothing is returned for an unknown name and
// the caller words the error.
std::optional<engine::ReviewErrorCode> reviewCode(std::string_view w) {
    for (auto k : REVIEW_CODES)
        if (w == engine::reviewErrorCodeName(k)) return k;
    return std::nullopt;
}

std::string reviewCodeList() {
    std::string list;
    for (auto code : REVIEW_CODES) list += (list.empty() ? "" : ", ") + std::string(engine::reviewErrorCodeName(code));
    return list;
}

// "int 5", "float 1.5", "text \"Ann\"".
engine::PrefValue savedValue(Words& w) {
    // The type word decides which alternative of the `PrefValue` is filled, so "int 1" and "float
    // 1" give different values. The zeros returned on failure are fillers; the caller checks
    // `w.error` before it keeps the value.
    const std::string_view type = w.word("the value's type (int, float or text)");
    if (w.error) return 0;
    if (type == "int") return w.integer<int>("an int value", INT32_MIN, INT32_MAX);
    if (type == "float") {
        const std::string_view v = w.word("a float value");
        if (w.error) return 0.0f;
        float f = 0.0f;
        // `from_chars` does not depend on the locale and, given the shortest text that
        // `savedValueText` writes, yields the very same float. That exactness matters because a
        // replay compares saved floats for equality.
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
        if (ec != std::errc() || p != v.data() + v.size()) w.fail("a float value must be a number, not '" + std::string(v) + "'");
        return f;
    }
    if (type == "text") return w.quoted("a text value");
    w.fail("a saved value's type is int, float or text, not '" + std::string(type) + "'");
    return 0;
}

// What the lines before say of the lines after: the frame length, and where
// the pointer is.
struct Place {
    long long units = FIRST_FRAME_UNITS;
    std::pair<int, int> pointer{0, 0};
};

// Steps that the body may hold: the word and what it reads. A line that
// only sets what later lines mean (`dt`) gives no step.
engine::Result<std::optional<RecordedStep>> parseStep(std::string_view verb, Words& w, Place& place) {
    RecordedStep s;
    auto point = [&](const char* what) {
        s.x = w.integer<int>(what, -100000, 100000);
        s.y = w.integer<int>("Y", -100000, 100000);
    };
    if (verb == "f") {
        s.kind = StepKind::Frames;
        // The length in force is copied into the step, so a later `dt` leaves earlier steps alone.
        // After "dt 5", the line "f 100" means 100 frames of 5/720 s; a bare "f" is one frame.
        s.units = place.units;
        s.count = w.atEnd() ? 1 : w.integer<long long>("the frame count", 1, 1'000'000'000);
    } else if (verb == "dt") {
        // `dt` changes the place and returns an empty optional, which is success without a step,
        // unlike an `Error`. It has to check the line's end itself because it leaves before the
        // shared check at the bottom.
        place.units = w.integer<long long>("the frame length (in 1/720 s)", 0, 720);
        w.end();
        if (w.error) return engine::Error{*w.error};
        return std::optional<RecordedStep>{};
    } else if (verb == "d" || verb == "u" || verb == "m") {
        s.kind = verb == "d" ? StepKind::Press : verb == "u" ? StepKind::Release : StepKind::Move;
        // A move must name its point, while a press or release without one happens where the
        // pointer last was: "m 300 500" followed by "d" presses at (300, 500). A press or release
        // that does name a point moves the remembered place too.
        if (verb == "m" || !w.atEnd()) {
            point("X");
            place.pointer = {s.x, s.y};
        } else {
            s.x = place.pointer.first;
            s.y = place.pointer.second;
        }
    } else if (verb == "type" || verb == "set-text") {
        s.kind = verb == "type" ? StepKind::Type : StepKind::SetText;
        s.name = w.word("the field's name");
        s.text = w.quoted("the text");
    } else if (verb == "backspace" || verb == "unfocus") {
        s.kind = verb == "backspace" ? StepKind::Backspace : StepKind::Unfocus;
        s.name = w.word("the field's name");
    } else if (verb == "background" || verb == "foreground") {
        s.kind = verb == "background" ? StepKind::Background : StepKind::Foreground;
    } else if (verb == "network") {
        s.kind = StepKind::Network;
        s.flag = w.onOff("network");
    } else if (verb == "screen") {
        s.kind = StepKind::Screen;
        s.x = w.integer<int>("the screen width", 1, 100000);
        s.y = w.integer<int>("the screen height", 1, 100000);
    } else if (verb == "clock") {
        s.kind = StepKind::Clock;
        const std::string_view d = w.word("+NANOSECONDS or -NANOSECONDS");
        // Without an error the word has at least one character, which is what makes `substr(1)`
        // and `front()` valid here.
        if (!w.error) {
            std::string_view digits = d.substr(1);
            long long v = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // The sign is required and read by hand, and the digits after it must be unsigned: `v
            // < 0` catches "+-5", which `from_chars` would take as -5. So "+3600000000000" moves
            // the clock one hour ahead and "-3600000000000" one hour back.
            if ((d.front() != '+' && d.front() != '-') || digits.empty() || ec != std::errc() ||
                p != digits.data() + digits.size() || v < 0)
                w.fail("clock takes a signed whole number of nanoseconds such as +3600000000000, not '" +
                       std::string(d) + "'");
            s.count = d.front() == '-' ? -v : v;
        }
    } else if (verb == "ad-end") {
        s.kind = StepKind::AdEnd;
        const std::string_view o = w.word("watched or closed");
        if (o == "watched")
            s.outcome = engine::ShowOutcome::Completed;
        else if (o == "closed")
            s.outcome = engine::ShowOutcome::ClosedEarly;
        else if (!w.error)
            w.fail("ad-end takes watched or closed, not '" + std::string(o) + "'");
        if (!w.error && !w.atEnd()) {
            const std::string_view when = w.word("'during'");
            if (when == "during")
                s.duringFrame = true;
            else
                w.fail("ad-end ends with nothing or 'during', not '" + std::string(when) + "'");
        }
    } else if (verb == "banner-click") {
        s.kind = StepKind::BannerClick;
    } else if (verb == "remote-answer") {
        s.kind = StepKind::RemoteAnswer;
        const std::string_view ok = w.word("ok or error");
        if (!w.error && ok != "ok" && ok != "error") w.fail("remote-answer takes ok or error, not '" + std::string(ok) + "'");
        s.flag = ok == "ok";
        s.text = w.quoted("the answer");
    } else if (verb == "s") {
        s.kind = StepKind::Saved;
        s.name = w.word("the saved key");
        s.value = savedValue(w);
    } else if (verb == "e") {
        s.kind = StepKind::Event;
        s.name = w.quoted("the event's name");
    } else {
        return engine::Error{"unknown line '" + std::string(verb.substr(0, 60)) +
                             "' (see docs/recording.md for the lines of a recording)"};
    }
    // The shared check for the branches above: it reports the first error of the line or any words
    // left over, and only then is the step handed out.
    w.end();
    if (w.error) return engine::Error{*w.error};
    return std::optional<RecordedStep>{std::move(s)};
}

} // namespace

const char* recordingSourceName(RecordingSource source) {
    return source == RecordingSource::Window ? "window" : "page";
}

// These are the two words that an `ad-end` line takes. Any outcome other than `Completed` is
// written as "closed".
const char* showOutcomeWord(engine::ShowOutcome outcome) {
    return outcome == engine::ShowOutcome::Completed ? "watched" : "closed";
}

// Line breaks and quotes come out escaped, so the text stays on one line as the format needs.
// Characters beyond ASCII are written as they are, and bytes that are not valid UTF-8 are
// replaced, where the default handler would throw.
std::string quotedText(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string savedValueText(const engine::PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return "int " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *f); // the shortest text that reads back the same float
        return "float " + std::string(buf, ec == std::errc() ? p : buf);
    }
    return "text " + quotedText(std::get<std::string>(value));
}

engine::Result<Recording> parseRecording(std::string_view text, const std::string& source) {
    Recording r;
    int lineNo = 0;
    std::size_t pos = 0;
    enum class Part { Magic, Header, Body, End } part = Part::Magic;
    bool sawSeed = false, sawClock = false;
    Place place;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        // The last line needs no line break: without one the view runs to the end of the text, and
        // `pos` is set so that the loop stops.
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string where = source + ":" + std::to_string(lineNo) + ": ";
        // Blank lines and comments are skipped in every part, even before the magic line. They
        // were already counted, so line numbers in messages match the file.
        if (line.empty() || line.front() == '#') continue;
        Words w(line, where);
        const std::string_view verb = w.word("a word");

        if (part == Part::Magic) {
            const std::string expected = std::string(RECORDING_MAGIC) + " " + std::to_string(RECORDING_VERSION);
            // Checked in two steps to tell two faults apart: a file that begins with other text is
            // no recording, while "iron-idle recording 2" is one of another version.
            if (line.substr(0, RECORDING_MAGIC.size()) != RECORDING_MAGIC)
                return engine::Error{where + "not a recording of Iron Idle (its first line must be '" + expected + "')"};
            if (line != expected)
                return engine::Error{where + "a recording of another version ('" + std::string(line.substr(0, 60)) +
                                     "'); this build reads '" + expected + "'"};
            part = Part::Header;
            continue;
        }
        if (part == Part::Header) {
            RecordingHeader& h = r.header;
            // Header lines may come in any order, and a repeated one replaces the earlier value.
            // Those left out keep the defaults of `RecordingHeader`, except for the two that
            // `begin` insists on.
            if (verb == "source") {
                const std::string_view s = w.word("window or page");
                if (s == "window" || s == "page")
                    h.source = s == "window" ? RecordingSource::Window : RecordingSource::Page;
                else if (!w.error)
                    w.fail("source takes window or page, not '" + std::string(s) + "'");
            } else if (verb == "seed") {
                h.seed = w.integer<std::uint64_t>("the seed", 0, UINT64_MAX);
                sawSeed = true;
            } else if (verb == "effects") {
                h.effects = w.onOff("effects");
            } else if (verb == "start-clock") {
                // The limits lie about 146 years on either side of 1970 and well inside the range
                // of `long long`.
                const long long ns = w.integer<long long>("the start's nanoseconds since 1970", -4'600'000'000'000'000'000,
                                                          4'600'000'000'000'000'000);
                h.clockStart = engine::WallTime{std::chrono::duration_cast<engine::WallTime::duration>(
                    std::chrono::nanoseconds{ns})};
                sawClock = true;
            } else if (verb == "screen") {
                h.screenWidth = w.integer<int>("the screen width", 1, 100000);
                h.screenHeight = w.integer<int>("the screen height", 1, 100000);
            } else if (verb == "network") {
                h.network = w.onOff("network");
            } else if (verb == "review") {
                // Reads two words in order, the request's outcome and then the launch's. After a
                // bad first word the second pass finds the error set and leaves the loop.
                for (auto* code : {&h.reviewRequest, &h.reviewLaunch}) {
                    const std::string_view c = w.word("the review's request and launch outcomes");
                    if (w.error) break;
                    if (auto k = reviewCode(c))
                        *code = *k;
                    else
                        w.fail("review takes two of " + reviewCodeList() + ", not '" + std::string(c) + "'");
                }
            } else if (verb == "remote") {
                const std::string key(w.word("the remote key"));
                h.remote[key] = w.quoted("the remote value");
            } else if (verb == "save") {
                const std::string key(w.word("the saved key"));
                h.save[key] = savedValue(w);
            } else if (verb == "begin") {
                // A default seed or start time would let the replay run, but as another game, so a
                // missing one is refused before the first step.
                if (!sawSeed || !sawClock)
                    return engine::Error{where + "the header lacks its " + std::string(!sawSeed ? "seed" : "start-clock") +
                                         " line"};
                part = Part::Body;
            } else {
                w.fail("unknown header line '" + std::string(verb.substr(0, 60)) +
                       "' (the header ends with 'begin'; see docs/recording.md)");
            }
            w.end();
            if (w.error) return engine::Error{*w.error};
            continue;
        }
        if (part == Part::Body && verb == "end") {
            r.frames = w.integer<long long>("the number of frames", 0, INT64_MAX);
            w.end();
            if (w.error) return engine::Error{*w.error};
            // The sum guards against lost or altered frame lines: "f 100" and "f 20" need "end
            // 120". Lengths set by `dt` do not matter here, since frames are counted and not time.
            long long counted = 0;
            for (const RecordedStep& s : r.steps)
                if (s.kind == StepKind::Frames) counted += s.count;
            if (counted != r.frames)
                return engine::Error{where + "the end says " + std::to_string(r.frames) + " frames, the recording holds " +
                                     std::to_string(counted)};
            r.ended = true;
            r.endLine = lineNo;
            part = Part::End;
            continue;
        }
        if (part == Part::Body) {
            auto parsed = parseStep(verb, w, place);
            if (!parsed) {
                const std::string& m = parsed.error().message;
                // Errors from `Words` already begin with the source and line, while the
                // unknown-line error of `parseStep` does not. The prefix is added only where it is
                // missing.
                return engine::Error{m.rfind(source, 0) == 0 ? m : where + m};
            }
            if (!*parsed) continue;
            RecordedStep* step = &**parsed;
            step->line = lineNo;
            if (step->kind == StepKind::AdEnd && step->duringFrame &&
                [&] {
                    // Walks back over saves, events and other `during` ads to the nearest step fed
                    // to the game, which must be a run of frames. "f 10", a save, "ad-end watched
                    // during" passes; with a press in between it is refused. The replay looks
                    // ahead from the frames by the same rule, so an ad let through here would
                    // never be ended there.
                    for (auto it = r.steps.rbegin(); it != r.steps.rend(); ++it)
                        if (!isObservation(it->kind) && !(it->kind == StepKind::AdEnd && it->duringFrame))
                            return it->kind != StepKind::Frames;
                    return true;
                }())
                return engine::Error{where + "an ad that ends 'during' a frame follows that frame's line"};
            r.steps.push_back(std::move(*step));
            continue;
        }
        // After the end: the state the run ended with.
        if (verb != "state") return engine::Error{where + "after the end only 'state KEY VALUE' lines may follow"};
        const std::string key(w.word("the state's key"));
        if (w.error) return engine::Error{*w.error};
        // The value is cut from the line itself and not read as a word, because JSON may hold
        // spaces. In a line for the key `name` it starts after 6 + 4 characters, and the parser
        // skips the space in front.
        const std::string_view value = line.substr(std::string_view("state ").size() + key.size());
        nlohmann::json j = nlohmann::json::parse(value, nullptr, false);
        if (value.empty() || j.is_discarded())
            return engine::Error{where + "the value of state " + key + " must be a JSON value, not '" +
                                 std::string(value.substr(0, 60)) + "'"};
        // The end comparison crosses off each key once it is matched, so a second line for it
        // could not be compared.
        if (r.endStateLines.count(key)) return engine::Error{where + "state " + key + " is given twice"};
        r.endStateLines[key] = lineNo;
        r.endState.emplace_back(key, std::move(j));
    }
    // Text that stops in the body is no error: the recording is returned with `ended` false, as
    // for a session that was cut off.
    if (part == Part::Magic) return engine::Error{source + ": an empty file, not a recording of Iron Idle"};
    if (part == Part::Header) return engine::Error{source + ": the recording ends in its header (no 'begin' line)"};
    return r;
}

// Members missing from the state are skipped, and groups are flattened by one level: {"levels":
// {"a": 3}} becomes the key "levels.a" with the value 3. A replay runs its own state through this
// function as well, so both sides get the same keys.
std::vector<std::pair<std::string, nlohmann::json>> sessionEndState(const nlohmann::json& state, long long events) {
    std::vector<std::pair<std::string, nlohmann::json>> out;
    for (const char* key : {"money", "weight", "height", "scale", "model", "name", "currentItemIndex", "maxItemIndex"})
        if (state.contains(key)) out.emplace_back(key, state[key]);
    for (const char* group : {"levels", "offers", "prefs"})
        if (state.contains(group) && state[group].is_object())
            for (const auto& [k, v] : state[group].items()) out.emplace_back(std::string(group) + "." + k, v);
    out.emplace_back("events", events);
    return out;
}

} // namespace headless
