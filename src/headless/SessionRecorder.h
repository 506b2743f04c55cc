#pragma once
// Writes a recording (Recording.h, docs/recording.md) while a window or a
// page plays. The shell tells it what it feeds the game, at the moment it
// feeds it, and calls `frame` just before each frame; the saved game and
// the event store it is handed back from `watchSave` and `watchEvents` tell
// it what the game writes. Lines are kept in memory and written to the file
// about once a second of frames, so a run that crashes keeps all but its
// last second.
//
// A frame costs a comparison and a counter: consecutive frames of one
// length with nothing between them are one line ("f 600").

#include "headless/Recording.h"
#include "platform/Application.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/services/EventStore.h"

#include <glm/vec2.hpp>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class ManualClock;
}

namespace headless {

class SessionRecorder {
public:
    // The wall clock is set to the machine's again when the two drift
    // apart by more than this (a machine that slept, a stalled frame).
    static constexpr std::chrono::milliseconds CLOCK_TOLERANCE{100};
    // Lines are written out after this many frames (in memory: kept).
    static constexpr int FLUSH_FRAMES = 60;

    // A recording into a file, created (or emptied) now.
    static engine::Result<std::unique_ptr<SessionRecorder>> toFile(const std::filesystem::path& file,
                                                                   RecordingHeader header);
    // A recording kept in memory (the page's, handed out by `text`).
    explicit SessionRecorder(RecordingHeader header);
    ~SessionRecorder();

    // The header, until `watchSave` writes it.
    RecordingHeader& header() { return _header; }

    // The saved game the run reads and writes from now on: `store` as it
    // is, watched. Writes the header, with the save as it is now.
    std::shared_ptr<engine::PreferenceStore> watchSave(std::shared_ptr<engine::PreferenceStore> store);
    std::shared_ptr<engine::EventStore> watchEvents(std::shared_ptr<engine::EventStore> store);
    // The game's wall clock, which moves with the frames: before each input
    // and each frame it is set to the machine's clock when they have drifted
    // apart (and the move is recorded).
    void attachClock(engine::ManualClock* clock) { _clock = clock; }
    // What the machine's clock reads (a test gives its own).
    void setMachineClock(std::function<engine::WallTime()> machine) { _machine = std::move(machine); }

    // ---- What the shell feeds the game, as it feeds it ------------------
    // Points are whole screen pixels (the shells round them).
    void press(glm::vec2 at);
    void release(glm::vec2 at);
    void move(glm::vec2 to);
    void typed(const std::string& field, const std::string& text);
    void backspace(const std::string& field);
    void setText(const std::string& field, const std::string& text);
    void unfocus(const std::string& field);
    void appState(engine::AppState state);
    // A full-screen ad ended by the player or its countdown; `duringFrame`
    // when that happened in a frame's drawing step (the overlay's countdown).
    void adEnded(engine::ShowOutcome outcome, bool duringFrame);
    void bannerClicked();
    void remoteAnswer(bool ok, const std::string& text);
    // Just before each frame of `seconds` (a whole number of units), with
    // the application as the frame will see it (screen size, network).
    void frame(const engine::Application& app, double seconds);

    // Ends the recording with the state the game ended with (GameState.h)
    // and writes out what is left; false, with the reason in `error()`,
    // when the file could not be written.
    bool finish(const nlohmann::json& state);

    // The text so far (a recording in memory keeps all of it).
    const std::string& text() const { return _text; }
    // A recording in memory as it would end now with `state`, while it goes
    // on recording (the page's download).
    std::string textEndingWith(const nlohmann::json& state) const;
    long long frames() const { return _frames; }
    // Why writing the file failed ("" while it works).
    const std::string& error() const { return _error; }

private:
    void line(std::string text);
    // An input or outcome between frames: the clock set to the machine's,
    // the frames so far written, then its line.
    void inputLine(std::string text);
    void flushRun();
    std::string runLine() const;
    std::string endLines(const nlohmann::json& state) const;
    void flushMove();
    void syncClock();
    void writeOut();
    void saved(const std::string& key, const engine::PrefValue& value);
    void event(const engine::StoredEvent& record);

    RecordingHeader _header;
    std::optional<std::ofstream> _file;
    std::filesystem::path _path;
    std::string _text;          // lines not yet written out (in memory: all of them)
    std::string _error;
    bool _begun = false;
    bool _finished = false;
    long long _frames = 0;
    long long _runUnits = -1;   // the frame run not yet written: its length and count
    long long _runCount = 0;
    long long _writtenUnits = FIRST_FRAME_UNITS; // the frame length the file has last said
    int _framesSinceFlush = 0;
    glm::ivec2 _pointer{0, 0};  // the last place the game was told
    std::optional<glm::ivec2> _pendingMove;
    glm::ivec2 _screen;
    bool _network;
    long long _events = 0;
    engine::ManualClock* _clock = nullptr;
    std::function<engine::WallTime()> _machine = [] { return std::chrono::system_clock::now(); };
};

} // namespace headless
