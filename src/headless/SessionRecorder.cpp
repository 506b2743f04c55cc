/*
 * Turns the inputs, outcomes and store writes of a running game into lines of text, in the order
 * they happen, and sends them to a file or keeps them in memory. `watchSave` comes first: it
 * writes the header and sets `_begun`, before which the game's own writes are ignored. From then
 * on `frame` counts frames of one length as an open run, and code that adds a line calls
 * `flushRun` before it, so that earlier frames stand above it. `_text` collects the lines,
 * `writeOut` empties it into the file if there is one, and `finish` adds the closing lines.
 */
#include "headless/SessionRecorder.h"

#include "headless/WatchedStores.h"
#include "platform/Clock.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace headless {

namespace {

glm::ivec2 pixel(glm::vec2 p) {
    // Halves round away from zero: 10.5 becomes 11 and -0.5 becomes -1.
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

std::string pointText(glm::ivec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// "d X Y", or "d" alone where the pointer already is (a tap where the last
// one was, the common case).
std::string pointerLine(const char* verb, glm::ivec2 at, glm::ivec2 pointer) {
    return at == pointer ? std::string(verb) : std::string(verb) + " " + pointText(at);
}

long long nanosSinceEpoch(engine::WallTime t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

} // namespace

engine::Result<std::unique_ptr<SessionRecorder>> SessionRecorder::toFile(const std::filesystem::path& file,
                                                                         RecordingHeader header) {
    auto r = std::make_unique<SessionRecorder>(std::move(header));
    r->_file.emplace(file, std::ios::binary | std::ios::trunc);
    if (!*r->_file)
        return engine::Error{file.string() + ": the recording cannot be written (" + std::strerror(errno) + ")"};
    r->_path = file;
    return r;
}

SessionRecorder::SessionRecorder(RecordingHeader header)
    : _header(std::move(header)), _screen(_header.screenWidth, _header.screenHeight), _network(_header.network) {}

SessionRecorder::~SessionRecorder() {
    // A recording dropped without `finish` still gets its open run and buffered lines written, but
    // no "end" line.
    if (!_finished) {
        flushRun();
        writeOut();
    }
}

std::shared_ptr<engine::PreferenceStore> SessionRecorder::watchSave(std::shared_ptr<engine::PreferenceStore> store) {
    const RecordingHeader& h = _header;
    line(std::string(RECORDING_MAGIC) + " " + std::to_string(RECORDING_VERSION));
    line("source " + std::string(recordingSourceName(h.source)));
    line("seed " + std::to_string(h.seed));
    line(std::string("effects ") + (h.effects ? "on" : "off"));
    line("start-clock " + std::to_string(nanosSinceEpoch(h.clockStart)));
    line("screen " + std::to_string(h.screenWidth) + " " + std::to_string(h.screenHeight));
    line(std::string("network ") + (h.network ? "on" : "off"));
    line(std::string("review ") + engine::reviewErrorCodeName(h.reviewRequest) + " " +
         engine::reviewErrorCodeName(h.reviewLaunch));
    for (const auto& [key, value] : h.remote) line("remote " + key + " " + quotedText(value));
    // Read before the watched store exists, so the header holds the save as it stood before the
    // first recorded write.
    for (const auto& [key, value] : store->all()) line("save " + key + " " + savedValueText(value));
    line("begin");
    _begun = true;
    writeOut();
    // The callback holds a bare `this`: the recorder has to outlive any write made through the
    // returned store.
    return std::make_shared<WatchedPreferenceStore>(
        std::move(store), [this](const std::string& key, const engine::PrefValue& value) { saved(key, value); });
}

std::shared_ptr<engine::EventStore> SessionRecorder::watchEvents(std::shared_ptr<engine::EventStore> store) {
    return std::make_shared<WatchedEventStore>(std::move(store),
                                               [this](const engine::StoredEvent& record) { event(record); });
}

void SessionRecorder::line(std::string text) {
    _text += text;
    _text += '\n';
}

void SessionRecorder::inputLine(std::string text) {
    syncClock();
    flushRun();
    line(std::move(text));
}

void SessionRecorder::flushRun() {
    if (_runCount == 0) return;
    _text += runLine();
    // Remembered here and not in `runLine`, which is const so that `textEndingWith` can use it
    // without changing the recording.
    _writtenUnits = _runUnits;
    _runCount = 0;
}

// "f" for one frame, "f N" for more, after "dt UNITS" when their length
// is not the one the file had last.
std::string SessionRecorder::runLine() const {
    // With `_writtenUnits` at 5, a run of 3 frames of 7 units becomes "dt 7" and "f 3"; once that
    // is flushed, the next run of 7 units needs no "dt" line.
    std::string out = _runUnits != _writtenUnits ? "dt " + std::to_string(_runUnits) + "\n" : std::string();
    return out + (_runCount > 1 ? "f " + std::to_string(_runCount) + "\n" : std::string("f\n"));
}

// A move is told only as the frame samples it, and only when the pointer
// is not where the game already has it.
void SessionRecorder::flushMove() {
    if (!_pendingMove) return;
    // A pointer that moved away and came back between two frames writes nothing.
    if (*_pendingMove != _pointer) {
        flushRun();
        _pointer = *_pendingMove;
        line("m " + pointText(_pointer));
    }
    _pendingMove.reset();
}

void SessionRecorder::syncClock() {
    if (!_clock) return;
    const engine::WallTime machine = _machine();
    const auto drift = machine - _clock->utcNow();
    // A drift of exactly 100 ms is left alone. With the machine 250 ms ahead, the line is "clock
    // +250000000" and the game's clock jumps by the same amount.
    if (drift > CLOCK_TOLERANCE || drift < -CLOCK_TOLERANCE) {
        flushRun();
        flushMove();
        const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(drift).count();
        line("clock " + std::string(ns < 0 ? "-" : "+") + std::to_string(ns < 0 ? -ns : ns));
        _clock->set(_clock->utcNow() + std::chrono::duration_cast<engine::WallTime::duration>(drift));
    }
}

void SessionRecorder::press(glm::vec2 at) {
    syncClock();
    flushRun();
    _pendingMove.reset(); // a press puts the pointer where it lands
    // Built after `syncClock`, which may have written the pending move and changed `_pointer`; the
    // short form is right only against the place last told.
    line(pointerLine("d", pixel(at), _pointer));
    _pointer = pixel(at);
}

void SessionRecorder::release(glm::vec2 at) {
    syncClock();
    flushRun();
    _pendingMove.reset();
    line(pointerLine("u", pixel(at), _pointer));
    _pointer = pixel(at);
}

// Later moves overwrite earlier ones, so at most one "m" line comes before a frame.
void SessionRecorder::move(glm::vec2 to) { _pendingMove = pixel(to); }

void SessionRecorder::typed(const std::string& field, const std::string& text) {
    inputLine("type " + field + " " + quotedText(text));
}

void SessionRecorder::backspace(const std::string& field) {
    inputLine("backspace " + field);
}

void SessionRecorder::setText(const std::string& field, const std::string& text) {
    inputLine("set-text " + field + " " + quotedText(text));
}

void SessionRecorder::unfocus(const std::string& field) {
    inputLine("unfocus " + field);
}

void SessionRecorder::appState(engine::AppState state) {
    // The moment of leaving and of coming back is what offline earnings
    // read: the clock is set right before it is reported.
    syncClock();
    flushRun();
    flushMove();
    line(state == engine::AppState::Background ? "background" : "foreground");
}

void SessionRecorder::adEnded(engine::ShowOutcome outcome, bool duringFrame) {
    // During a frame the clock and the pending move are left alone: `frame` has settled both, and
    // a move made since belongs to the next frame. That frame is already counted, so `flushRun`
    // puts it above this line.
    if (!duringFrame) syncClock();
    flushRun();
    if (!duringFrame) flushMove();
    line(std::string("ad-end ") + showOutcomeWord(outcome) + (duringFrame ? " during" : ""));
}

void SessionRecorder::bannerClicked() {
    inputLine("banner-click");
}

void SessionRecorder::remoteAnswer(bool ok, const std::string& text) {
    inputLine(std::string("remote-answer ") + (ok ? "ok " : "error ") + quotedText(text));
}

void SessionRecorder::frame(const engine::Application& app, double seconds) {
    const long long units = std::llround(seconds * FRAME_UNITS_PER_SECOND);
    if (const glm::ivec2 screen(app.screenWidth(), app.screenHeight()); screen != _screen) {
        flushRun();
        _screen = screen;
        line("screen " + pointText(screen));
    }
    if (app.networkReachable() != _network) {
        flushRun();
        _network = app.networkReachable();
        line(std::string("network ") + (_network ? "on" : "off"));
    }
    flushMove();
    // The clock moves by the frame's length as the frame begins: it is
    // compared with the machine's as it will read during the frame.
    if (_clock) {
        const auto ahead = std::chrono::duration_cast<engine::WallTime::duration>(std::chrono::duration<double>(seconds));
        // Example: the clock at 10.000 s, a frame of 0.016 s, the machine at 10.500 s. The clock
        // is put to 10.016, found 0.484 behind, set to 10.500 and taken back to 10.484, so the
        // frame's own step brings it to 10.500. Within the tolerance, adding and subtracting the
        // same `ahead` leaves it where it was.
        _clock->set(_clock->utcNow() + ahead);
        syncClock();
        _clock->set(_clock->utcNow() - ahead);
    }
    // `_runUnits` is the length of the whole open run, so the run has to be written before the
    // length changes.
    if (units != _runUnits) {
        flushRun();
        _runUnits = units;
    }
    ++_runCount;
    ++_frames;
    if (++_framesSinceFlush >= FLUSH_FRAMES) {
        _framesSinceFlush = 0;
        writeOut();
    }
}

void SessionRecorder::saved(const std::string& key, const engine::PrefValue& value) {
    if (!_begun) return;
    flushRun();
    line("s " + key + " " + savedValueText(value));
}

void SessionRecorder::event(const engine::StoredEvent& record) {
    if (!_begun) return;
    ++_events;
    flushRun();
    line("e " + quotedText(record.name));
}

void SessionRecorder::writeOut() {
    // Without a file the text stays, since `text` and `textEndingWith` hand it out.
    if (!_file || _text.empty()) return;
    // After a failed write later text is dropped, so memory does not grow, and the first reason is
    // kept for `finish` to report.
    if (_error.empty()) {
        _file->write(_text.data(), static_cast<std::streamsize>(_text.size()));
        _file->flush();
        if (!*_file) _error = _path.string() + ": the recording could not be written (" + std::strerror(errno) + ")";
    }
    _text.clear();
}

std::string SessionRecorder::endLines(const nlohmann::json& state) const {
    std::string out = _runCount > 0 ? runLine() : std::string();
    out += "end " + std::to_string(_frames) + "\n";
    for (const auto& [key, value] : sessionEndState(state, _events)) out += "state " + key + " " + value.dump() + "\n";
    return out;
}

std::string SessionRecorder::textEndingWith(const nlohmann::json& state) const { return _text + endLines(state); }

bool SessionRecorder::finish(const nlohmann::json& state) {
    if (_finished) return _error.empty();
    _text += endLines(state);
    // `endLines` has already put the open run into the text; clearing the count keeps it from
    // being written twice.
    _runCount = 0;
    _finished = true;
    writeOut();
    if (_file) _file->close();
    return _error.empty();
}

} // namespace headless
