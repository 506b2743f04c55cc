#pragma once
// Plays a recording (Recording.h) back headless, frame for frame, on a save
// in memory made from the recording's header (nothing on disk is read or
// written but the scene data), and checks as it goes that the game saves
// and logs what the recorded run did, where it did, and that it ends in the
// recorded state. The first difference is named: the frame, the key, the
// recorded and the replayed value, and the recording's line.
//
// A recording can also be turned into a script of docs/scripting.md that a
// tester edits and keeps as a test (`recordingToScript`); the script plays
// the same inputs in fixed 1/60 s frames, so it repeats the session closely,
// while the replay repeats it exactly.

#include "headless/ProgramOptions.h"
#include "headless/Recording.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ServiceQueue.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace headless {

// A page's remote configuration answers its requests whenever the browser
// does; the replay hands it each recorded answer where it arrived. The
// page's own service is made by the caller (it lives with the page's code).
struct RemoteAnswer {
    bool ok = false;
    std::string text; // the body, or why there is none
};
using RemoteRequest = std::function<void(std::function<void(RemoteAnswer)> done)>;
using PageRemoteConfigMaker = std::function<std::shared_ptr<engine::RemoteConfigService>(
    RemoteRequest request, std::shared_ptr<engine::ServiceQueue> queue, std::function<engine::WallTime()> clock)>;

class Runner;
class SessionRecorder;

// Has `recorder` record the run `runner` starts next (a window's): the
// header gets the scene data's screen and the values of its remote
// configuration file as the save opens, the saved game and the events are
// watched, and the wall clock is the runner's, which moves with game time
// (the runner must not read the machine's clock, `realClock`).
void recordRun(Runner& runner, SessionRecorder& recorder);
// The header of a window's recording of a run with `options`: its seed, its
// effects and its clock's start (which a recorded run must be given).
RecordingHeader windowRecordingHeader(const ProgramOptions& options);

struct ReplayResult {
    bool same = true;
    std::string difference; // the first one, when not the same: "FILE:LINE: frame N: ..."
    long long frames = 0;   // frames played
    int checked = 0;        // saved values, events and end-state values compared
    bool ended = true;      // the recording has its end state (false: a run that stopped before writing it)
};

// Plays `recording` with `options` (its scene data, --verbose); the rest of
// what the run needs comes from the recording. An error when the game
// cannot start or the recording cannot be played (an input for a field
// that is not focused, an answer no request waits for).
engine::Result<ReplayResult> replayRecording(const Recording& recording, const std::string& source,
                                             const ProgramOptions& options,
                                             const PageRemoteConfigMaker& pageRemoteConfig = {});

// The recording as a script of docs/scripting.md.
std::string recordingToScript(const Recording& recording, const std::string& source);

// `iron-idle --replay FILE [--to-script OUT]`: the exit code (0 the same
// state, 1 a difference, 2 a file that cannot be read or played).
int runReplayProgram(const ProgramOptions& options, const std::filesystem::path& file,
                     const std::optional<std::filesystem::path>& toScript,
                     const PageRemoteConfigMaker& pageRemoteConfig = {});

} // namespace headless
