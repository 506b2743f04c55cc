#pragma once
// The headless runner: the real game scene, a fixed step of 1/60 s, a
// seeded random source and a wall clock that moves with game time (and
// when a script moves it). It runs scripts and the bot, and restarts a run
// on the same data folder as if the app had been killed.

#include "game/GameAssets.h"
#include "headless/ProgramOptions.h"
#include "headless/Script.h"
#include "platform/Engine.h"
#include "platform/FolderLock.h"
#include "platform/services/InAppReview.h"
#include "platform/services/LocalServices.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>

namespace headless {

class Runner {
public:
    explicit Runner(ProgramOptions options);
    ~Runner();

    // Loads the scene data, opens the saved game and starts a run.
    engine::Result<void> start();
    // Ends the run without any further step (as a killed process would)
    // and starts a new one on the same data folder.
    engine::Result<void> restart();
    // The same with the scene data of `assetsDir` (a new version of the game
    // over the old save), kept for later restarts. Scene data that cannot be
    // loaded or built is reported, and a run on the scene data of before
    // takes the place of the one ended.
    engine::Result<void> restart(const std::filesystem::path& assetsDir);

    void step();                       // one frame of 1/60 s
    void frame(double dt);             // one frame of `dt` seconds (a window's real frame time)
    void advance(double seconds);      // frames until that much game time has passed
    // Runs one command; a fault is reported as "SOURCE:LINE: ...".
    // `failedExpect` is set when an `expect` did not hold.
    engine::Result<void> execute(const Command& c, const std::string& source, std::ostream& out, bool& failedExpect);

    // The state of the game as one JSON object (see docs/scripting.md). Its
    // events and log lines are those since the previous consuming call
    // (`dump` consumes, `expect` only looks).
    nlohmann::json state(bool consume = true);

    // While writes of the save fail: what the player is told, with the cause.
    std::optional<std::string> saveNotice() const;
    // At the end of a run: the waiting writes are tried once more; an error
    // when some write never reached the save.
    engine::Result<void> finishSaving();

    // Before `start`: what the run reads and writes its saved game and its
    // events through, made from the stores as they are opened (a recorder
    // and a replay watch them; a replay fills the save first).
    using SaveWrapper = std::function<std::shared_ptr<engine::PreferenceStore>(std::shared_ptr<engine::PreferenceStore>)>;
    using EventsWrapper = std::function<std::shared_ptr<engine::EventStore>(std::shared_ptr<engine::EventStore>)>;
    void wrapStores(SaveWrapper save, EventsWrapper events);
    // Before `start` or between runs: what the remote configuration serves
    // and how review requests and launches end, as the script commands
    // `remote` and `review` set them.
    void serveRemote(const std::string& key, const std::string& text);
    void setReviewOutcomes(engine::ReviewErrorCode request, engine::ReviewErrorCode launch);
    // Called in every run once its services are installed, just before the
    // scene is built: a replay gives the run what a window or a page had
    // (the screen, the network, the page's remote configuration).
    using RunPreparer = std::function<void(engine::Engine&, engine::LocalServices&)>;
    // How many frames a run plays as it starts (two: what a player first
    // sees; none for a page's session, whose shell plays every frame).
    void setStartFrames(int frames) { _startFrames = frames; }
    void prepareRuns(RunPreparer prepare) { _prepareRun = std::move(prepare); }

    engine::Engine& engine() { return *_engine; }
    // The wall clock that moves with game time (unless the run reads the
    // machine's clock, `realClock`).
    engine::ManualClock& gameClock() { return *_clock; }
    const game::GameAssets& assets() const { return _assets; }
    double gameTime() const;

    // Log lines kept between two dumps: a run that does not dump keeps the
    // newest (at least half of these) and forgets the older ones.
    static constexpr std::size_t MAX_CAPTURED_LOG_LINES = 1000;

private:
    engine::Result<void> openSave();
    // The event store, then the save, in a data folder that exists and is
    // held.
    engine::Result<void> openStores();
    engine::Result<void> startRun();
    engine::Result<void> driveServices(const Command& c);

    ProgramOptions _options;
    SaveWrapper _wrapSave;
    EventsWrapper _wrapEvents;
    RunPreparer _prepareRun;
    int _startFrames = 2;
    std::unique_ptr<engine::FolderLock> _folderLock; // held for the whole run, restarts included
    game::GameAssets _assets;
    std::shared_ptr<engine::ManualClock> _clock;
    std::shared_ptr<engine::PreferenceStore> _prefs;
    std::shared_ptr<engine::CapturingLogSink> _logCapture;
    std::shared_ptr<engine::EventStore> _events;
    long long _eventsSeen = 0; // id of the last event a state dump reported
    std::unique_ptr<engine::Engine> _engine;
    engine::LocalServices _services;
    std::shared_ptr<engine::LocalInAppReview> _review;
    double _timeBeforeRun = 0.0; // game time of earlier runs (restart)
    long long _framesSinceRetry = 0; // frames since the waiting writes of the save were last tried
    // What scripts told the services; a restarted run's services get it again,
    // as a phone's would still see the same server and review service.
    std::map<std::string, std::string> _remoteServed;
    engine::ReviewErrorCode _reviewRequestOutcome = engine::ReviewErrorCode::NoError;
    engine::ReviewErrorCode _reviewLaunchOutcome = engine::ReviewErrorCode::NoError;
};

// Runs the program headless as the options say; returns the exit code.
int runProgram(const ProgramOptions& options);

} // namespace headless
