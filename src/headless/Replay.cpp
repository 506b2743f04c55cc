/*
 * Plays a parsed recording in a fresh `Runner` and checks that the game does the same again, or
 * turns the recording into a script. `replayRecording` sets the runner up from the header and
 * wraps its stores, so that what the game saves and logs lands in the queue of a `Replayer`.
 * `Replayer::play` then feeds the recorded inputs and compares that queue with the recorded saves
 * and events, stopping at the first difference. The stores, remote values and review outcomes must
 * be in place before the runner starts. `recordRun` installs the wrappers for the recording side,
 * and `runReplayProgram` ties reading, parsing, replay or script, and the exit code together.
 */
#include "headless/Replay.h"

#include "game/GameAssets.h"
#include "headless/Runner.h"
#include "headless/SessionRecorder.h"
#include "headless/WatchedStores.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"

#include <deque>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace headless {

namespace {

// While a window or a page shows a full-screen ad, the ad network never
// ends it on its own: the player or the overlay's countdown does, and the
// recording says where.
constexpr double DRIVEN_SHOW_SECONDS = 1e9;

// Worded to follow "the replay" or "the recording" in a message. It expects a saved value or an
// event; a step of another kind would be described as an event.
std::string describe(const RecordedStep& s) {
    if (s.kind == StepKind::Saved) return "saved " + s.name + " as " + savedValueText(s.value);
    return "logged the event " + quotedText(s.name);
}

// Each value goes through the setter of its own type. The type counts later: a replay that saves
// an int where the recording has a float differs, even if the numbers are equal.
void fillSave(engine::PreferenceStore& store, const std::map<std::string, engine::PrefValue>& save) {
    for (const auto& [key, value] : save) {
        if (const int* i = std::get_if<int>(&value))
            store.setInt(key, *i);
        else if (const float* f = std::get_if<float>(&value))
            store.setFloat(key, *f);
        else
            store.setString(key, std::get<std::string>(value));
    }
}

// What a replay compares and plays against one recording.
class Replayer {
public:
    // The recording, the source name and the runner are kept as references and must outlive this
    // object.
    Replayer(const Recording& recording, const std::string& source, Runner& runner)
        : _rec(recording), _source(source), _runner(runner) {}

    // Saves and events share one queue, oldest first, so their order among each other is checked
    // as well as their content.
    std::deque<RecordedStep> actual; // what the replay saved and logged, not yet compared
    // Counts the events the replay appended, compared or not; at the end it stands against the
    // recording's `events` value.
    long long events = 0;
    // The callbacks of remote configuration requests not yet answered, oldest first.
    // `RemoteAnswer` steps take them off one by one.
    std::deque<std::function<void(RemoteAnswer)>> waitingRequests;

    // An `Error` means that the recording could not be played. A replay that ran but went another
    // way is a normal result with `same` false and the first difference in words.
    engine::Result<ReplayResult> play() {
        const auto& steps = _rec.steps;
        for (std::size_t i = 0; i < steps.size() && _result.same; ++i) {
            const RecordedStep& s = steps[i];
            if (isObservation(s.kind)) {
                compare(s);
                continue;
            }
            // What the game did after an input is recorded before the next input, so the queue
            // must be empty by now. If a frame was recorded with one save and the replay makes
            // two, the second is still here when the next input comes up, and it is reported at
            // that input's line.
            if (!actual.empty()) {
                differ(s.line, "the replay " + describe(actual.front()) + "; the recording did not");
                break;
            }
            if (auto r = feed(s, i); !r) return engine::Error{_source + ":" + std::to_string(s.line) + ": frame " +
                                                              std::to_string(_frame) + ": " + r.error().message};
        }
        const int lastLine = _rec.ended ? _rec.endLine : (steps.empty() ? 1 : steps.back().line);
        if (_result.same && !actual.empty())
            differ(lastLine, "the replay " + describe(actual.front()) + " after the recording's last step");
        _result.frames = _frame;
        _result.ended = _rec.ended;
        // The end state is compared only when all steps matched, since after a difference it would
        // just show the consequences.
        if (_result.same && _rec.ended) compareEnd();
        return _result;
    }

private:
    // Clearing `same` is what ends the loop in `play`. The frame in the message is the number of
    // recorded frames played so far.
    void differ(int line, const std::string& what) {
        _result.same = false;
        _result.difference = _source + ":" + std::to_string(line) + ": frame " + std::to_string(_frame) + ": " + what;
    }

    void compare(const RecordedStep& s) {
        // The recording is ahead: it holds a save or an event that the game has not made by this
        // point.
        if (actual.empty()) {
            differ(s.line, "the recording " + describe(s) + "; the replay did not");
            return;
        }
        // Moved out first because `pop_front` destroys the element, and the messages below still
        // need it.
        const RecordedStep a = std::move(actual.front());
        actual.pop_front();
        ++_result.checked;
        // Events are compared by name alone, saved values by name and then by type and value. A
        // difference in kind or name shows both sides in full, since the two may have nothing in
        // common.
        if (a.kind != s.kind || a.name != s.name)
            differ(s.line, "the recording " + describe(s) + "; the replay " + describe(a));
        else if (s.kind == StepKind::Saved && a.value != s.value)
            differ(s.line, "saved " + s.name + ": recorded " + savedValueText(s.value) + ", replayed " +
                               savedValueText(a.value));
    }

    void compareEnd() {
        // A looking read (`false`) suffices here, and it leaves the events and log lines where
        // they are.
        const auto replayed = sessionEndState(_runner.state(false), events);
        // The pointers lead into `replayed`, which therefore has to stay unchanged until the end
        // of the method. The map makes the comparison independent of the order of the `state`
        // lines.
        std::map<std::string, const nlohmann::json*> byKey;
        for (const auto& [key, value] : replayed) byKey[key] = &value;
        for (const auto& [key, value] : _rec.endState) {
            const int line = _rec.endStateLines.at(key);
            auto it = byKey.find(key);
            ++_result.checked;
            if (it == byKey.end()) {
                differ(line, key + " (the end): recorded " + value.dump() + ", the replay has no such value");
                return;
            }
            if (*it->second != value) {
                differ(line, key + " (the end): recorded " + value.dump() + ", replayed " + it->second->dump());
                return;
            }
            // Matched keys are crossed off, so what remains after the loop is what the replay has
            // and the recording lacks.
            byKey.erase(it);
        }
        if (!byKey.empty())
            differ(_rec.endLine, byKey.begin()->first + " (the end): not in the recording, replayed " +
                                     byKey.begin()->second->dump());
    }

    // Null both when the scene has no event system and when no field has the focus; the caller
    // reports the two alike.
    engine::InputField* focusedField() {
        auto* events = _runner.engine().findObjectOfType<engine::EventSystem>();
        return events ? events->focusedField() : nullptr;
    }

    // Differences are noted through `differ` and still return success; only a recording that
    // cannot be played returns an error. The index lets a run of frames look at the steps that
    // follow it.
    engine::Result<void> feed(const RecordedStep& s, std::size_t index) {
        engine::Engine& e = _runner.engine();
        const glm::vec2 at(static_cast<float>(s.x), static_cast<float>(s.y));
        switch (s.kind) {
        case StepKind::Frames: {
            // Ads the overlay ended in the drawing step of the run's last
            // frame (they follow it, among what the frame saved and logged).
            std::vector<const RecordedStep*> during;
            // Looks past saves and events, which may stand between the frames and the ad, and
            // stops at the next step fed to the game. The parser allows `during` ads only where
            // this search finds them.
            for (std::size_t j = index + 1; j < _rec.steps.size(); ++j) {
                const RecordedStep& n = _rec.steps[j];
                if (n.kind == StepKind::AdEnd && n.duringFrame)
                    during.push_back(&n);
                else if (!isObservation(n.kind))
                    break;
            }
            int missingLine = 0; // an ad the recording ended that the replay does not show
            for (long long k = 0; k < s.count; ++k) {
                // The callback is set just before the last frame of the run, so in a run of 3 it
                // is active for the third only. The earlier frames draw without it.
                if (k + 1 == s.count && !during.empty())
                    e.setDrawCallback([&] {
                        // The ads are ended in the order recorded. Only the first line without an
                        // ad on screen is kept, and it is reported after the frame is over and
                        // counted.
                        for (const RecordedStep* d : during)
                            if (!ads()->finishShowing(d->outcome) && missingLine == 0) missingLine = d->line;
                    });
                _runner.frame(frameSeconds(s.units));
                ++_frame;
            }
            // The callback refers to `during` and `missingLine`, which end with this block, so it
            // must be taken off before they go.
            e.setDrawCallback({});
            if (missingLine != 0)
                differ(missingLine, "the recording ended a full-screen ad here; the replay has none on screen");
            return {};
        }
        case StepKind::Press: e.input().press(at); return {};
        case StepKind::Release: e.input().release(at); return {};
        case StepKind::Move: e.input().moveTo(at); return {};
        case StepKind::Type:
        case StepKind::Backspace:
        case StepKind::SetText:
        case StepKind::Unfocus: {
            engine::InputField* f = focusedField();
            // Checking the field's name keeps the text from going into another field, which would
            // hide the real difference until some later save.
            if (!f || f->object().name() != s.name) {
                differ(s.line, "the recording types into the field " + s.name + "; in the replay " +
                                   (f ? "the field " + f->object().name() + " is focused" : "no field is focused"));
                return {};
            }
            if (s.kind == StepKind::Type) f->type(s.text);
            if (s.kind == StepKind::Backspace) f->backspace();
            // The field is emptied and the text then goes in through `type`, the same call that a
            // typed step uses.
            if (s.kind == StepKind::SetText) {
                f->setText("");
                f->type(s.text);
            }
            if (s.kind == StepKind::Unfocus) f->unfocus();
            return {};
        }
        case StepKind::Background:
        case StepKind::Foreground:
            // Without a notifier among the services the step passes with no effect.
            if (auto* notifier = e.services().get<engine::AppStateNotifier>())
                notifier->report(s.kind == StepKind::Background ? engine::AppState::Background
                                                                : engine::AppState::Foreground);
            return {};
        case StepKind::Network: e.app().setNetworkReachable(s.flag); return {};
        case StepKind::Screen: e.app().setScreenSize(s.x, s.y); return {};
        case StepKind::Clock:
            // The count is signed and is added to the game clock's present time, so steps add up
            // and time gone by in frames is kept.
            _runner.gameClock().set(_runner.gameClock().utcNow() +
                                    std::chrono::duration_cast<engine::WallTime::duration>(std::chrono::nanoseconds{s.count}));
            return {};
        case StepKind::AdEnd:
            // Ads marked `during` were already ended while the frames before them were played, so
            // here they are passed over; ending them again would find no ad and report a false
            // difference.
            if (!s.duringFrame && !ads()->finishShowing(s.outcome))
                differ(s.line, "the recording ended a full-screen ad here; the replay has none on screen");
            return {};
        case StepKind::BannerClick: ads()->clickBanner(); return {};
        case StepKind::RemoteAnswer: {
            // This is a contradiction within the recording and not a difference in play, so it is
            // an error.
            if (_rec.header.source != RecordingSource::Page)
                return engine::Error{"a remote-answer line belongs to a page's recording, and this one is a window's"};
            if (waitingRequests.empty()) {
                differ(s.line, "the page's remote configuration answered here; no request of the replay waits");
                return {};
            }
            // The callback is taken off the queue before it runs. Should it ask again, the new
            // request joins the queue without disturbing the one being answered.
            auto done = std::move(waitingRequests.front());
            waitingRequests.pop_front();
            done(RemoteAnswer{s.flag, s.text});
            return {};
        }
        // `play` sends these two to `compare`, so they do not get here; the cases keep the switch
        // complete.
        case StepKind::Saved:
        case StepKind::Event: break;
        }
        return {};
    }

    engine::LocalAdNetwork* ads() { return _runner.engine().services().get<engine::LocalAdNetwork>(); }

    const Recording& _rec;
    const std::string& _source;
    Runner& _runner;
    ReplayResult _result;
    // Counts the recorded frames only. Frames that the runner plays while starting are not part of
    // it.
    long long _frame = 0;
};

} // namespace

// Fills in what the options know. The screen and the remote values are added by `recordRun` once
// the runner hands over its store. Without a `clockStart` in the options the header gets the zero
// time point, not the machine's time.
RecordingHeader windowRecordingHeader(const ProgramOptions& options) {
    RecordingHeader h;
    h.source = RecordingSource::Window;
    h.seed = options.seed;
    h.effects = options.effects;
    h.clockStart = options.clockStart.value_or(engine::WallTime{});
    return h;
}

// The two callbacks keep references to the runner and the recorder, so both must be alive whenever
// the runner calls them.
void recordRun(Runner& runner, SessionRecorder& recorder) {
    runner.wrapStores(
        [&runner, &recorder](std::shared_ptr<engine::PreferenceStore> store) {
            RecordingHeader& h = recorder.header();
            h.screenWidth = runner.assets().scene.screenWidth;
            h.screenHeight = runner.assets().scene.screenHeight;
            // What the local remote configuration serves from its file (a
            // file it cannot read is the replay's to find out again).
            if (auto text = game::readTextFile(runner.assets().dir / "remote_config.json")) {
                nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
                std::map<std::string, std::string> values;
                bool usable = j.is_object();
                for (const auto& [key, value] : usable ? j.items() : nlohmann::json::object().items()) {
                    usable = usable && value.is_primitive() && !value.is_null();
                    // Remote values are kept as text: a string goes in without its quotes, a
                    // number such as 5 as "5".
                    values[key] = value.is_string() ? value.get<std::string>() : value.dump();
                }
                // One null, list or object among the values makes the whole file unusable, so the
                // header gets all of its values or none.
                if (usable) h.remote = std::move(values);
            }
            recorder.attachClock(&runner.gameClock());
            return recorder.watchSave(std::move(store));
        },
        [&recorder](std::shared_ptr<engine::EventStore> store) { return recorder.watchEvents(std::move(store)); });
}

engine::Result<ReplayResult> replayRecording(const Recording& recording, const std::string& source,
                                             const ProgramOptions& options,
                                             const PageRemoteConfigMaker& pageRemoteConfig) {
    const RecordingHeader& h = recording.header;
    // Checked before a runner is built, because without the page's service the recorded answers
    // would have no requests to go to.
    if (h.source == RecordingSource::Page && !pageRemoteConfig)
        return engine::Error{source + ": a page's recording is played with the page's remote configuration, which "
                                      "this program was built without"};
    ProgramOptions o = options;
    o.memoryStore = true; // a replay never touches a saved game
    // The clock has to move with the frames from the recorded start, or times the game reads and
    // saves would change from run to run.
    o.realClock = false;
    o.seed = h.seed;
    o.effects = h.effects;
    o.clockStart = h.clockStart;
    Runner runner(o);
    Replayer replayer(recording, source, runner);
    runner.wrapStores(
        [&](std::shared_ptr<engine::PreferenceStore> store) -> std::shared_ptr<engine::PreferenceStore> {
            // The starting save goes into the bare store before it is wrapped. Written through the
            // wrapper, its values would queue up as saves made by the game and differ from the
            // recording at once.
            fillSave(*store, h.save);
            return std::make_shared<WatchedPreferenceStore>(
                std::move(store), [&](const std::string& key, const engine::PrefValue& value) {
                    RecordedStep s;
                    s.kind = StepKind::Saved;
                    s.name = key;
                    s.value = value;
                    replayer.actual.push_back(std::move(s));
                });
        },
        [&](std::shared_ptr<engine::EventStore> store) -> std::shared_ptr<engine::EventStore> {
            // Only the name is kept, since that is all an event line of a recording holds and all
            // that `compare` looks at.
            return std::make_shared<WatchedEventStore>(std::move(store), [&](const engine::StoredEvent& record) {
                RecordedStep s;
                s.kind = StepKind::Event;
                s.name = record.name;
                ++replayer.events;
                replayer.actual.push_back(std::move(s));
            });
        });
    for (const auto& [key, value] : h.remote) runner.serveRemote(key, value);
    runner.setReviewOutcomes(h.reviewRequest, h.reviewLaunch);
    runner.prepareRuns([&](engine::Engine& e, engine::LocalServices& services) {
        e.app().setNetworkReachable(h.network);
        services.ads->setShowSeconds(DRIVEN_SHOW_SECONDS);
        // The page's service gets a request function that merely puts the callback in the queue,
        // so an answer arrives at the recorded step and with the recorded text, not from a server.
        if (h.source == RecordingSource::Page)
            e.services().set<engine::RemoteConfigService>(pageRemoteConfig(
                [&](std::function<void(RemoteAnswer)> done) { replayer.waitingRequests.push_back(std::move(done)); },
                services.queue, [&e] { return e.clock().utcNow(); }));
    });
    // The window starts its game as the headless runner does (two frames);
    // the page plays every frame from the first in its own shell.
    if (h.source == RecordingSource::Page) runner.setStartFrames(0);
    // The stores are wrapped by now, so what the game saves or logs while it starts waits in the
    // queue, and `play` compares it with the first lines of the body.
    if (auto r = runner.start(); !r) return r.error();
    // The scene is built on the scene data's screen; the recorded frames
    // see the recording's from the first on.
    runner.engine().app().setScreenSize(h.screenWidth, h.screenHeight);
    return replayer.play();
}

// Goes over the steps twice: first for the ad outcomes and remote values, which the script needs
// before play begins, then for the inputs in order. The result follows the session in time only
// roughly, because frames of other lengths are turned into frames of 1/60 s.
std::string recordingToScript(const Recording& recording, const std::string& source) {
    const RecordingHeader& h = recording.header;
    std::ostringstream out;
    out << "# Made from the recording " << source << " (a " << recordingSourceName(h.source) << "'s session, "
        << recording.frames << " frames) by iron-idle --to-script.\n"
        << "# It plays the recorded inputs in frames of 1/60 s: run it with\n"
        << "#   iron-idle --headless --seed " << h.seed << (h.effects ? "" : " --no-effects")
        << " --memory --script FILE\n"
        << "# (iron-idle --headless --replay on the recording repeats the session exactly).\n";
    if (!h.save.empty()) {
        out << "# The session began on a saved game; play the script on a data folder (--data-dir) holding:\n";
        for (const auto& [key, value] : h.save) out << "#   " << key << " " << savedValueText(value) << "\n";
    }
    if (h.screenWidth != 1080 || h.screenHeight != 1920)
        out << "# The screen was " << h.screenWidth << " x " << h.screenHeight << " pixels.\n";
    for (const auto& [key, value] : h.remote) out << "remote " << key << " " << value << "\n";
    if (h.reviewRequest != engine::ReviewErrorCode::NoError)
        out << "review request " << engine::reviewErrorCodeName(h.reviewRequest) << "\n";
    if (h.reviewLaunch != engine::ReviewErrorCode::NoError)
        out << "review launch " << engine::reviewErrorCodeName(h.reviewLaunch) << "\n";
    if (!h.network) out << "network off\n";
    bool answered = false;
    bool firstAd = true;
    for (const RecordedStep& s : recording.steps) {
        if (s.kind == StepKind::AdEnd) {
            if (firstAd) out << "# How the session's full-screen ads ended, in order:\n";
            firstAd = false;
            out << "ads outcome " << (s.outcome == engine::ShowOutcome::Completed ? "watched" : "closed") << "\n";
        }
        // Only the first good answer becomes `remote` lines. Later answers, and those with an
        // error, leave just a note in the second pass.
        if (s.kind == StepKind::RemoteAnswer && s.flag && !answered) {
            // The page's server: the first answer's values.
            answered = true;
            nlohmann::json j = nlohmann::json::parse(s.text, nullptr, false);
            if (j.is_object())
                for (const auto& [key, value] : j.items())
                    out << "remote " << key << " " << (value.is_string() ? value.get<std::string>() : value.dump())
                        << "\n";
        }
    }

    // Frames of the recording not yet played by the script, counted in the
    // script's 1/60 s frames; every command that feeds the pointer plays one.
    double owed = 0.0;
    auto play = [&] {
        // Rounds to the nearest whole frame. 31 frames of 5 units are about 0.2153 s or 12.92
        // script frames, so 13 are written and `owed` keeps about -0.0014 s, which the next call
        // makes up for.
        const long long frames = static_cast<long long>(owed * 60.0 + 0.5);
        if (frames > 0) {
            // Whole seconds from two up become a `wait`: 180 frames give "wait 3", while 60 or 150
            // stay `frames` lines.
            if (frames % 60 == 0 && frames >= 120)
                out << "wait " << frames / 60 << "\n";
            else
                out << "frames " << frames << "\n";
        }
        owed -= static_cast<double>(frames) / 60.0;
    };
    // Time owed is written out first so that the command falls at its recorded moment. With 10
    // frames owed, a press gives "frames 10" and the press; 5 more recorded frames of 1/60 s then
    // give "frames 4", as the press has used one.
    auto pointer = [&](const char* verb, const RecordedStep& s) {
        play();
        out << verb << " " << s.x << " " << s.y << "\n";
        owed -= 1.0 / 60.0;
    };
    // A field's text stays here after it is written, so a later edit of the same field carries on
    // from it: after "Ann", one backspace writes "An".
    std::map<std::string, std::string> texts; // the fields' texts as typed
    std::string typing;                       // the field typed into, not yet written
    // Keystrokes are gathered into one command holding the field's whole text. Frames that passed
    // between them are still owed, so they are all played before the text appears.
    auto typed = [&] {
        if (typing.empty()) return;
        play();
        out << "type " << typing << " " << texts[typing] << "\n";
        typing.clear();
    };
    for (const RecordedStep& s : recording.steps) {
        const bool text = s.kind == StepKind::Type || s.kind == StepKind::Backspace || s.kind == StepKind::SetText;
        // Any input other than text closes the gathering, so the text is written ahead of, say,
        // the press that follows it. Frames, saves and events do not, or typing would fall apart
        // into one command for each key.
        if (!text && !isObservation(s.kind) && s.kind != StepKind::Frames) typed();
        switch (s.kind) {
        case StepKind::Frames: owed += frameSeconds(s.units) * static_cast<double>(s.count); break;
        case StepKind::Press: pointer("press", s); break;
        case StepKind::Release: pointer("release", s); break;
        case StepKind::Move: pointer("move", s); break;
        case StepKind::Type:
        case StepKind::Backspace:
        case StepKind::SetText: {
            // Moving on to another field writes the previous field's text first, which keeps the
            // two in order.
            if (!typing.empty() && typing != s.name) typed();
            std::string& t = texts[s.name];
            if (s.kind == StepKind::Type) t += s.text;
            if (s.kind == StepKind::SetText) t = s.text;
            if (s.kind == StepKind::Backspace && !t.empty()) {
                // Steps back over UTF-8 continuation bytes (10xxxxxx) so that a whole character
                // goes. For "é", the bytes C3 A9, `cut` moves from A9 to C3 and both are removed;
                // cutting one byte would leave broken text.
                std::size_t cut = t.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
                t.resize(cut);
            }
            typing = s.name;
            break;
        }
        // Writes nothing of its own: the check ahead of the switch has already written the
        // gathered text.
        case StepKind::Unfocus: break;
        case StepKind::Background: play(); out << "background\n"; break;
        case StepKind::Foreground: play(); out << "foreground\n"; break;
        case StepKind::Network: play(); out << "network " << (s.flag ? "on" : "off") << "\n"; break;
        // A note only, so nothing is played for it and the time owed goes to the next command. The
        // banner and remote answer notes below work the same way.
        case StepKind::Screen: out << "# the screen became " << s.x << " x " << s.y << " pixels\n"; break;
        case StepKind::Clock: {
            play();
            // A stream of its own keeps `fixed` and the precision from sticking to `out`. The sign
            // is written separately: -1500000000 ns becomes "clock -1.500000000".
            std::ostringstream o;
            o << std::fixed << std::setprecision(9) << static_cast<double>(s.count < 0 ? -s.count : s.count) / 1e9;
            out << "clock " << (s.count < 0 ? "-" : "+") << o.str() << "\n";
            break;
        }
        case StepKind::AdEnd:
            play();
            out << "# the full-screen ad on screen ended " << (s.outcome == engine::ShowOutcome::Completed ? "watched" : "closed")
                << " (ads end after their show length in a script)\n";
            break;
        case StepKind::BannerClick: out << "# the banner was clicked\n"; break;
        case StepKind::RemoteAnswer:
            out << "# the page's remote configuration answered" << (s.flag ? "" : " with an error: " + s.text) << "\n";
            break;
        case StepKind::Saved:
        case StepKind::Event: break;
        }
    }
    // Text still gathered comes first, along with the time owed before it; the second call writes
    // the frames left over when the session did not end in typing.
    typed();
    play();
    if (recording.ended) {
        out << "# The recorded session ended with the state below; make the lines that should hold into expects.\n";
        // `events` is a count that `sessionEndState` adds from outside the state, so it gets no
        // expect line.
        for (const auto& [key, value] : recording.endState)
            if (key != "events")
                out << "# expect " << key << " " << (value.is_string() ? value.get<std::string>() : value.dump()) << "\n";
    } else {
        out << "# The recording has no end: the session stopped before it was written.\n";
    }
    return out.str();
}

// Returns 0 when the replay matched or the script was written, 1 when the replay differed, and 2
// when the file could not be read, parsed or played or the script not written. With `toScript` the
// recording is not replayed.
int runReplayProgram(const ProgramOptions& options, const std::filesystem::path& file,
                     const std::optional<std::filesystem::path>& toScript,
                     const PageRemoteConfigMaker& pageRemoteConfig) {
    const std::string source = file.string();
    auto text = game::readTextFile(file);
    if (!text) {
        std::cerr << "iron-idle: " << text.error().message << "\n";
        return 2;
    }
    auto recording = parseRecording(*text, source);
    if (!recording) {
        std::cerr << "iron-idle: " << recording.error().message << "\n";
        return 2;
    }
    if (toScript) {
        std::ofstream out(*toScript, std::ios::binary | std::ios::trunc);
        out << recordingToScript(*recording, source);
        // Closed before the check because buffered text may reach the disk only now; a failure on
        // that last write would otherwise be missed.
        out.close();
        if (!out) {
            std::cerr << "iron-idle: " << toScript->string() << ": the script cannot be written\n";
            return 2;
        }
        std::cout << "iron-idle: wrote the script " << toScript->string() << "\n";
        return 0;
    }
    auto result = replayRecording(*recording, source, options, pageRemoteConfig);
    if (!result) {
        std::cerr << "iron-idle: " << result.error().message << "\n";
        return 2;
    }
    if (!result->same) {
        std::cerr << "iron-idle: the replay differs from the recording: " << result->difference << "\n";
        return 1;
    }
    std::cout << "iron-idle: " << source << ": replayed " << result->frames << " frames; "
              << (result->ended ? "the game ended in the recorded state"
                                : "the recording has no end state (the session stopped before writing it), and "
                                  "everything it saved and logged happened again")
              << " (" << result->checked << " values checked)\n";
    return 0;
}

} // namespace headless
