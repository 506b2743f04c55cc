#include "headless/Runner.h"

#include "game/GameModels.h"
#include "game/GameScene.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerController.h"
#include "core/SavedProgress.h"
#include "headless/Bot.h"
#include "headless/EconomyTrace.h"
#include "headless/GameState.h"
#include "headless/StateQuery.h"
#include "headless/UiDriver.h"
#include "platform/SqliteFiles.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/services/InAppReview.h"
#include "platform/ui/Text.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace headless {

namespace {

// The wall clock of a headless run starts at the machine's time rounded
// down to a multiple of 1024 seconds, so moments stored in 32-bit floats
// (128-second steps at present-day values) are exact and a script's
// offline amounts do not depend on the second it was started.
engine::WallTime headlessStartTime() {
    using namespace std::chrono;
    const auto now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    return engine::WallTime{seconds{now - now % 1024}};
}

constexpr long long RETRY_FRAMES = 30;

std::string stamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// save.db.damaged-<UTC time>, with -2, -3, ... when a copy of that second
// is already kept: a kept copy is never overwritten.
std::string asideName(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + stamp();
    std::error_code ec;
    auto taken = [&](const std::string& name) {
        for (const char* suffix : {"", "-wal", "-shm"})
            if (std::filesystem::exists(name + suffix, ec)) return true;
        return false;
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

} // namespace

Runner::Runner(ProgramOptions options)
    : _options(std::move(options)),
      _clock(std::make_shared<engine::ManualClock>(_options.clockStart.value_or(headlessStartTime()))) {}

Runner::~Runner() = default;

double Runner::gameTime() const { return _timeBeforeRun + (_engine ? _engine->time().time() : 0.0); }

engine::Result<void> Runner::openSave() {
    if (_options.memoryStore) {
        _prefs = std::make_shared<engine::MemoryPreferenceStore>();
        _events = std::make_shared<engine::MemoryEventStore>();
        return {};
    }
    std::error_code ec;
    const bool folderExisted = std::filesystem::exists(_options.dataDir, ec);
    std::filesystem::create_directories(_options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(_options.dataDir))
        return engine::Error{_options.dataDir.string() + ": the data folder cannot be created" +
                             (ec ? " (" + ec.message() + ")" : std::string(" (a file of that name is in the way)"))};
    // One game per save: a second game on this folder would mix its writes
    // with ours.
    auto lock = engine::FolderLock::acquire(_options.dataDir);
    if (!lock) return lock.error();
    _folderLock = std::move(*lock);
    // A start refused by either file leaves the folder as it found it: no
    // new event store beside a save that cannot be read, no new folder.
    engine::Result<void> opened;
    {
        engine::sqlite_files::NewFiles newEvents(_options.dataDir / "events.db"), newSave(_options.dataDir / "save.db");
        opened = openStores();
        if (opened) {
            newEvents.keep();
            newSave.keep();
        } else {
            _events.reset();
            _prefs.reset();
        }
    }
    if (!opened) {
        _folderLock.reset();
        if (!folderExisted) std::filesystem::remove(_options.dataDir, ec); // only while empty
    }
    return opened;
}

engine::Result<void> Runner::openStores() {
    std::error_code ec;
    // Analytics events and revenue records are kept beside the save; a
    // damaged event store stops start-up like a damaged save.
    auto events = engine::SqliteEventStore::open(_options.dataDir / "events.db");
    if (!events) return events.error();
    _events = std::move(*events);
    const auto file = _options.dataDir / "save.db";
    auto store = engine::SqlitePreferenceStore::open(file, SavedProgress::problemWith);
    if (store) {
        _prefs = std::move(*store);
        return {};
    }
    if (!_options.resetDamagedSave)
        return engine::Error{store.error().message +
                             "\nThe saved game was left as it is. To keep it aside and start a new game, run again "
                             "with --reset-damaged-save."};
    if (std::filesystem::is_directory(file, ec) || !std::filesystem::exists(file, ec)) return store.error();
    const auto aside = asideName(file);
    std::filesystem::rename(file, aside, ec);
    if (ec) return engine::Error{store.error().message + "\nIt could not be moved aside: " + ec.message()};
    for (const char* extra : {"-wal", "-shm"}) std::filesystem::rename(file.string() + extra, aside + extra, ec);
    std::cerr << "iron-idle: the saved game could not be read and was kept as " << aside
              << "; a new game starts.\n";
    auto fresh = engine::SqlitePreferenceStore::open(file);
    if (!fresh) return fresh.error();
    _prefs = std::move(*fresh);
    return {};
}

engine::Result<void> Runner::start() {
    auto assets = game::loadGameAssets(_options.assetsDir);
    if (!assets) return assets.error();
    _assets = std::move(*assets);
    _assets.effects = _options.effects;
    // A model that cannot be used is told once; the game goes on with a box.
    for (const std::string& fault : _assets.models->faults) std::cerr << "iron-idle: " << fault << "\n";
    if (auto r = openSave(); !r) return r;
    if (_wrapSave) _prefs = _wrapSave(std::move(_prefs));
    if (_wrapEvents) _events = _wrapEvents(std::move(_events));
    return startRun();
}

void Runner::wrapStores(SaveWrapper save, EventsWrapper events) {
    _wrapSave = std::move(save);
    _wrapEvents = std::move(events);
}

void Runner::serveRemote(const std::string& key, const std::string& text) {
    _remoteServed[key] = text;
    if (_services.remoteConfig) _services.remoteConfig->serve(key, text);
}

void Runner::setReviewOutcomes(engine::ReviewErrorCode request, engine::ReviewErrorCode launch) {
    _reviewRequestOutcome = request;
    _reviewLaunchOutcome = launch;
    if (_review) {
        _review->setRequestOutcome(request);
        _review->setLaunchOutcome(launch);
    }
}

engine::Result<void> Runner::startRun() {
    _engine.reset();
    _engine = std::make_unique<engine::Engine>();
    engine::Engine& e = *_engine;
    if (_options.realClock)
        e.setClock(std::make_shared<engine::SystemClock>());
    else
        e.setClock(_clock);
    e.setPrefs(_prefs);
    e.random().seed(_options.seed);
    _logCapture = std::make_shared<engine::CapturingLogSink>();
    if (_options.verbose)
        e.log().setSink(std::make_shared<engine::TeeLogSink>(std::make_shared<engine::StderrLogSink>(), _logCapture));
    else
        e.log().setSink(_logCapture);
    e.app().setScreenSize(_assets.scene.screenWidth, _assets.scene.screenHeight);
    engine::LocalServicesOptions services;
    services.eventStore = _events;
    services.remoteConfigFile = _assets.dir / "remote_config.json";
    _services = engine::installLocalServices(e, services);
    game::applyLocalAdBehaviour(*_services.ads, _assets.localAds);
    for (const auto& [key, text] : _remoteServed) _services.remoteConfig->serve(key, text);
    _review = std::make_shared<engine::LocalInAppReview>(e.time());
    _review->setRequestOutcome(_reviewRequestOutcome);
    _review->setLaunchOutcome(_reviewLaunchOutcome);
    e.services().set<engine::InAppReviewService>(_review);
    if (_prepareRun) _prepareRun(e, _services);
    if (auto built = game::buildGameScene(e, _assets); !built) return built;
    // A script starts from what a player first sees: the first two frames
    // have run (a returning character loads its weight on its own first
    // frame, one frame after character creation has shown it, and its body
    // is restored on the next).
    for (int i = 0; i < _startFrames; ++i) step();
    return {};
}

engine::Result<void> Runner::restart() {
    _timeBeforeRun += _engine ? _engine->time().time() : 0.0;
    // A killed process runs nothing more: the engine goes without hooks.
    return startRun();
}

engine::Result<void> Runner::restart(const std::filesystem::path& assetsDir) {
    auto assets = game::loadGameAssets(assetsDir);
    if (!assets) return assets.error();
    game::GameAssets previous = std::move(_assets);
    _assets = std::move(*assets);
    _assets.effects = _options.effects;
    if (auto r = restart(); !r) {
        // A version that cannot start (a table the scene refuses): the game
        // starts again as it was, and the caller hears why.
        _assets = std::move(previous);
        if (auto back = restart(); !back) return engine::Error{r.error().message + "\n" + back.error().message};
        return r;
    }
    _options.assetsDir = assetsDir;
    return {};
}

void Runner::step() { frame(engine::FIXED_STEP); }

void Runner::frame(double dt) {
    _clock->advance(std::chrono::duration<double>(dt));
    // A fetch of the remote configuration reads its file on a worker thread;
    // waiting for that read here makes its completion arrive on the frame
    // after the fetch began, so a seeded run repeats exactly.
    if (_services.remoteConfig) _services.remoteConfig->waitForFetches();
    _engine->tick(dt);
    // Writes locked out of the save are tried again every half second of
    // frames: each try may wait briefly for the lock, so not every frame.
    if (_prefs->saveHealth().pendingWrites > 0 && ++_framesSinceRetry >= RETRY_FRAMES) {
        _framesSinceRetry = 0;
        _prefs->retryPendingWrites();
    }
    // A long run without dumps (the bot) keeps only the recent lines.
    if (_logCapture->lines().size() > MAX_CAPTURED_LOG_LINES) _logCapture->dropOldest(MAX_CAPTURED_LOG_LINES / 2);
}

std::optional<std::string> Runner::saveNotice() const {
    if (!_prefs) return std::nullopt;
    const engine::SaveHealth h = _prefs->saveHealth();
    if (!h.failing) return std::nullopt;
    return "Progress is not being saved: " + h.cause;
}

engine::Result<void> Runner::finishSaving() {
    if (!_prefs) return {};
    _prefs->retryPendingWrites();
    const engine::SaveHealth h = _prefs->saveHealth();
    const int lost = h.lostWrites + h.pendingWrites;
    if (lost == 0) return {};
    return engine::Error{(_options.dataDir / "save.db").string() + ": " + std::to_string(lost) +
                         (lost == 1 ? " write" : " writes") + " of the saved game could not be made (" +
                         (h.cause.empty() ? std::string("see the message above") : h.cause) +
                         "); the progress they held is lost."};
}

void Runner::advance(double seconds) {
    const double end = gameTime() + seconds - 1e-9;
    while (gameTime() < end) step();
}

engine::Result<void> Runner::execute(const Command& c, const std::string& source, std::ostream& out,
                                     bool& failedExpect) {
    const std::string where = source + ":" + std::to_string(c.line) + ": ";
    engine::Engine& e = *_engine;
    UiDriver ui(e, [this] { step(); });
    switch (c.kind) {
    case CommandKind::Wait:
        advance(c.number);
        break;
    case CommandKind::Frames:
        for (long long i = 0; i < c.count; ++i) step();
        break;
    case CommandKind::Tap:
        if (auto r = ui.tap(c.name); !r) return engine::Error{where + r.error().message};
        break;
    case CommandKind::Press:
        e.input().press({static_cast<float>(c.number), static_cast<float>(c.number2)});
        step();
        break;
    case CommandKind::Release:
        e.input().release({static_cast<float>(c.number), static_cast<float>(c.number2)});
        step();
        break;
    case CommandKind::Move:
        e.input().moveTo({static_cast<float>(c.number), static_cast<float>(c.number2)});
        step();
        break;
    case CommandKind::Drag:
        if (auto r = ui.drag(static_cast<float>(c.number), c.count); !r)
            return engine::Error{where + r.error().message};
        break;
    case CommandKind::Type:
        if (auto r = ui.type(c.name, c.text); !r) return engine::Error{where + r.error().message};
        break;
    case CommandKind::Background:
    case CommandKind::Foreground:
        e.services().get<engine::AppStateNotifier>()->report(
            c.kind == CommandKind::Background ? engine::AppState::Background : engine::AppState::Foreground);
        break;
    case CommandKind::Clock:
        _clock->advance(std::chrono::duration<double>(c.number));
        break;
    case CommandKind::Network:
        e.app().setNetworkReachable(c.flag);
        break;
    case CommandKind::AdsReady:
    case CommandKind::AdsOutcome:
    case CommandKind::Remote:
    case CommandKind::RemoteFetch:
    case CommandKind::Review:
        if (auto r = driveServices(c); !r) return engine::Error{where + r.error().message};
        break;
    case CommandKind::Restart: {
        // A relative folder is the script's neighbour, wherever it is run from.
        std::filesystem::path dir(c.text);
        if (!c.text.empty() && dir.is_relative()) dir = std::filesystem::path(source).parent_path() / dir;
        if (auto r = c.text.empty() ? restart() : restart(dir); !r) return engine::Error{where + r.error().message};
        break;
    }
    case CommandKind::ClosePopups:
        // Until none is left: closing one may reveal another under it.
        for (bool closed = true; closed;) {
            closed = false;
            for (const std::string& control : game::popupCloseControls())
                if (ui.canTap(control)) {
                    if (auto r = ui.tap(control); !r) return engine::Error{where + r.error().message};
                    closed = true;
                }
        }
        break;
    case CommandKind::Dump:
        out << state(true).dump() << "\n";
        break;
    case CommandKind::Expect: {
        const nlohmann::json s = state(false);
        std::string why;
        auto found = lookUp(s, c.name, why);
        if (!found) return engine::Error{where + "expect " + c.name + ": " + why};
        if (!matches(*found, c.text)) {
            failedExpect = true;
            std::cerr << where << "expected " << c.name << " to be " << c.text << ", found " << found->dump()
                      << "\n";
        }
        break;
    }
    }
    return {};
}

engine::Result<void> Runner::driveServices(const Command& c) {
    switch (c.kind) {
    case CommandKind::AdsReady:
        // "empty" drops what is loaded too; "ready" loads the full-screen
        // formats again at once instead of waiting for the retry back-off.
        _services.ads->setFill(c.flag);
        if (!c.flag) {
            _services.ads->expireLoaded();
        } else if (AdManager* ads = AdManager::Instant()) {
            ads->LoadInterstitial();
            ads->LoadRewardedAd();
            ads->LoadAd();
        }
        break;
    case CommandKind::AdsOutcome:
        _services.ads->queueOutcome(c.outcome == AdOutcome::Watched  ? engine::ShowOutcome::Completed
                                    : c.outcome == AdOutcome::Closed ? engine::ShowOutcome::ClosedEarly
                                                                     : engine::ShowOutcome::DisplayFailed);
        break;
    case CommandKind::Remote:
        // Served from the next fetch on, as a server's new value would be.
        serveRemote(c.name, c.text);
        break;
    case CommandKind::RemoteFetch:
        // The game's own fetch, as a control of the scene would start it; its
        // answer arrives in the frame that follows, which runs here.
        if (AnalyticsController* analytics = AnalyticsController::instance()) analytics->FetchRemoteConfig();
        step();
        break;
    case CommandKind::Review:
        if (c.reviewStep == ReviewStep::Request)
            setReviewOutcomes(static_cast<engine::ReviewErrorCode>(c.reviewCode), _reviewLaunchOutcome);
        else
            setReviewOutcomes(_reviewRequestOutcome, static_cast<engine::ReviewErrorCode>(c.reviewCode));
        break;
    default:
        break;
    }
    return {};
}

int runProgram(const ProgramOptions& options) {
    Runner runner(options);
    if (auto r = runner.start(); !r) {
        std::cerr << "iron-idle: " << r.error().message << "\n";
        return 1;
    }
    // A run whose progress did not all reach the save ends with status 3,
    // whatever else it did.
    auto finish = [&](int code) {
        if (auto saved = runner.finishSaving(); !saved) {
            std::cerr << "iron-idle: " << saved.error().message << "\n";
            return 3;
        }
        return code;
    };
    if (options.bot) return finish(runBotProgram(runner, options, std::cout));

    const std::filesystem::path script = options.script ? *options.script : options.assetsDir / "demo.script";
    // The demo plays a new game from the character creation on; a save that
    // has a character already has no creation screen to play it on.
    if (!options.script && runner.engine().prefs().getInt(SavedProgress::PLAYER_MODEL, SavedProgress::NO_PLAYER_MODEL) !=
                               SavedProgress::NO_PLAYER_MODEL) {
        std::cerr << "iron-idle: the demo (" << script.string() << ") plays a new game, and the saved game in "
                  << options.dataDir.string() << " has one already. Watch the demo with --memory, or play this save "
                  << "with --bot or --script FILE.\n";
        return 2;
    }
    auto text = game::readTextFile(script);
    if (!text) {
        std::cerr << "iron-idle: " << text.error().message << "\n";
        return 2;
    }
    auto commands = parseScript(*text, script.string());
    if (!commands) {
        std::cerr << "iron-idle: " << commands.error().message << "\n";
        return 2;
    }
    for (const Command& c : *commands) {
        bool failedExpect = false;
        if (auto r = runner.execute(c, script.string(), std::cout, failedExpect); !r) {
            std::cerr << "iron-idle: " << r.error().message << "\n";
            return finish(2);
        }
        if (failedExpect) return finish(1);
    }
    return finish(0);
}

} // namespace headless

namespace headless {

nlohmann::json Runner::state(bool consume) {
    return gameState({*_engine, gameTime(), *_events, _eventsSeen, *_logCapture}, consume);
}

} // namespace headless
