#pragma once
// A recorded session: what a window or a page fed the game, frame by frame,
// and what the game saved and logged while it played, in the text format of
// docs/recording.md. `SessionRecorder` writes one; `parseRecording` reads
// one back for the replay (Replay.h) and for turning it into a script.
//
// A recording is exact: the frame lengths are whole units of
// 1/FRAME_UNITS_PER_SECOND s and the pointer sits on whole screen pixels
// (the shells hand the game nothing finer, recording or not), the wall
// clock moves with the frames and is set again only where the recording
// says, and every outcome of chance or of an outside service is either
// seeded or written down. A replay of the same build on the same scene
// data therefore runs the very same frames.

#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/Result.h"
#include "platform/services/InAppReview.h"
#include "platform/services/LocalAdNetwork.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace headless {

// The first line of every recording, and the version this build writes and reads.
constexpr std::string_view RECORDING_MAGIC = "iron-idle recording";
constexpr int RECORDING_VERSION = 1;

// Frame lengths are whole units of this: 720 is a whole multiple of the
// common display rates (60, 72, 80, 90, 120, 144, 240 Hz), so a steady
// display gives one length all the time and the frames compress to runs.
constexpr int FRAME_UNITS_PER_SECOND = 720;
// The frame length a recording starts with (1/60 s), until a `dt` line says otherwise.
constexpr long long FIRST_FRAME_UNITS = 12;

// The game time of a frame of `units` units.
inline double frameSeconds(long long units) { return static_cast<double>(units) / FRAME_UNITS_PER_SECOND; }

// Turns the paced wall time of each frame into whole units, carrying what
// was rounded off into the next frames, so the game keeps the wall's pace
// to within about a unit (1.4 ms) however long it runs. A display's
// frames jitter around their period: each frame gets the period's length
// (the rounded running mean) while the carry stays within one unit, and
// only then one unit more or less, so a steady display gives long runs of
// one length instead of a length that flickers at every rounding edge.
class FrameQuantizer {
public:
    double next(double seconds) {
        const double wanted = seconds * FRAME_UNITS_PER_SECOND;
        _mean = _started ? _mean + (wanted - _mean) * 0.1 : wanted;
        _started = true;
        const double desired = _carry + wanted;
        const double period = std::floor(_mean + 0.5);
        double units = std::fabs(desired - period) <= 1.0 ? period : std::floor(desired + 0.5);
        if (units < 0.0) units = 0.0;
        _carry = desired - units;
        return units / FRAME_UNITS_PER_SECOND;
    }

private:
    double _carry = 0.0;
    double _mean = 0.0;
    bool _started = false;
};

// Where the recording was made. A window's and a page's full-screen ads
// end when the player closes them or their countdown runs out; a replay
// ends them where the recording says.
enum class RecordingSource { Window, Page };
const char* recordingSourceName(RecordingSource source);

// What the game starts from.
struct RecordingHeader {
    RecordingSource source = RecordingSource::Window;
    std::uint64_t seed = 1;
    bool effects = true;
    engine::WallTime clockStart{};        // the wall clock at the start (nanoseconds are kept)
    int screenWidth = 1080, screenHeight = 1920;
    bool network = true;
    engine::ReviewErrorCode reviewRequest = engine::ReviewErrorCode::NoError;
    engine::ReviewErrorCode reviewLaunch = engine::ReviewErrorCode::NoError;
    std::map<std::string, std::string> remote;   // values the remote configuration served (the window's file)
    std::map<std::string, engine::PrefValue> save; // the saved game at the start
};

enum class StepKind {
    // What the game was fed.
    Frames,       // `count` frames of `units` units each
    Press,        // the pointer went down at (x, y)
    Release,      // ... up
    Move,         // the pointer moved to (x, y) (its last place before the next frame)
    Type,         // `text` typed into the focused field `name`
    Backspace,    // one character erased in the focused field `name`
    SetText,      // the focused field `name` given the text `text` (the page's keyboard)
    Unfocus,      // the focused field `name` let go (Enter)
    Background,
    Foreground,
    Network,      // reachability became `flag`
    Screen,       // the screen became (x, y) pixels
    Clock,        // the wall clock moved by `count` nanoseconds
    AdEnd,        // the full-screen ad on screen ended as `outcome` (in the last frame's drawing step when `duringFrame`)
    BannerClick,  // the banner was clicked
    RemoteAnswer, // the page's remote configuration request answered: `flag` ok, `text` the body or why not
    // What the game did; a replay checks each.
    Saved,        // the saved value `name` was written as `value`
    Event,        // the analytics event or revenue record `name` was appended
};

struct RecordedStep {
    StepKind kind = StepKind::Frames;
    int line = 0;            // in the file
    long long count = 0;     // Frames: how many; Clock: nanoseconds
    long long units = 0;     // Frames: the length of each
    int x = 0, y = 0;        // Press, Release, Move: the point; Screen: the size
    bool flag = false;       // Network, RemoteAnswer
    bool duringFrame = false; // AdEnd
    engine::ShowOutcome outcome = engine::ShowOutcome::Completed;
    std::string name;        // a field, a saved key, an event
    std::string text;        // typed text, remote answer
    engine::PrefValue value; // Saved
};

// Whether a step is something the game did (checked) rather than fed.
inline bool isObservation(StepKind k) { return k == StepKind::Saved || k == StepKind::Event; }

struct Recording {
    RecordingHeader header;
    std::vector<RecordedStep> steps;
    bool ended = false;      // the end and its state were written (a crashed run's file has neither)
    long long frames = 0;    // frames recorded, as the end says
    int endLine = 0;
    // The state the run ended with, in the file's order: key and value.
    std::vector<std::pair<std::string, nlohmann::json>> endState;
    std::map<std::string, int> endStateLines;
};

// Reads a whole recording; `source` names it in messages ("FILE:LINE: ...").
// Every fault is one message naming the line and what is wrong with it.
engine::Result<Recording> parseRecording(std::string_view text, const std::string& source);

// The state a recording ends with, from the game's state (GameState.h) and
// the number of events appended during the session: money, weight, height,
// the character, the items, the upgrade levels, the offers and every saved
// value, flattened to dot-separated keys.
std::vector<std::pair<std::string, nlohmann::json>> sessionEndState(const nlohmann::json& state, long long events);

// The text of a saved value as a recording writes it ("int 5", "float 1.5",
// "text \"Ann\"") and of a text ("\"...\"", a JSON string).
std::string savedValueText(const engine::PrefValue& value);
std::string quotedText(std::string_view text);
const char* showOutcomeWord(engine::ShowOutcome outcome);

} // namespace headless
