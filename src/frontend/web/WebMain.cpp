// The web shell: the game in a browser page. The page (web/index.html)
// loads this module with the scene data preloaded under /assets; the
// shell opens the saved game in the browser's local storage, builds the
// scene and hands one frame a time to the browser's animation frames.
//
//   browser                          | game
//   animation frame                  | engine.tick(dt), dt paced by FramePacer
//   page hidden / visible            | AppStateNotifier: Background / Foreground
//   navigator.onLine                 | Application network reachability, read every frame
//   Screen Wake Lock (the page's)    | Application never-sleep, told when it changes
//   first touch (or the mouse)       | the pointer, in the game's screen points, or
//                                    | the ad and review overlays when they take it
//   canvas drawing buffer            | WebGL 2 framebuffer; the game's screen is its
//                                    | size in design pixels (frontend::ScreenMapping)
//   engine frame step 6              | frontend::FrameRenderer draws the scene
//
// Stepped mode (the page opened with the "step" query parameter, for
// tests): the animation frames advance nothing, and the page steps the game
// itself with iron_step, in fixed 1/60 s frames, so that a test waits on
// game time whatever the machine's speed. A player's page never sets it.
//
// Recording (the page opened with the "record" query parameter): the
// session is recorded in memory as the window records it (SessionRecorder.h,
// docs/recording.md): the wall clock then moves with the frames, and
// iron_recording hands the page the recording so far, ended with the state
// of the moment, for the player to download.
//
// The page reaches the game through the functions exported at the end
// (iron_state and friends); each returns JSON text owned by the shell,
// valid until the next call.

#include "frontend/FramePacing.h"
#include "frontend/FrameRenderer.h"
#include "frontend/Overlays.h"
#include "frontend/ScreenMapping.h"
#include "frontend/web/GameContext.h"
#include "frontend/web/LocalStorage.h"
#include "frontend/web/WebAudio.h"
#include "frontend/web/portable/BrowserEventStore.h"
#include "frontend/web/portable/BrowserPreferenceStore.h"
#include "frontend/web/portable/WebRemoteConfig.h"
#include "core/SavedProgress.h"
#include "game/GameAssets.h"
#include "game/GameModels.h"
#include "game/GameScene.h"
#include "headless/GameState.h"
#include "headless/SessionRecorder.h"
#include "platform/Engine.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/services/InAppReview.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UIElement.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// clang-format off
EM_JS(void, iron_page_error, (const char* title, const char* text, int canSetAside), {
    if (Module.ironPage) Module.ironPage.showError(UTF8ToString(title), UTF8ToString(text), canSetAside !== 0);
});
EM_JS(void, iron_page_event, (const char* what), {
    if (Module.ironPage) Module.ironPage.event(UTF8ToString(what));
});
// A point of the start on the page's performance timeline ("iron-idle:"
// and its name), which the web benchmark reads to say where the start goes.
EM_JS(void, iron_page_mark, (const char* what), {
    if (performance.mark) performance.mark("iron-idle:" + UTF8ToString(what));
});
EM_JS(int, iron_page_online, (), { return navigator.onLine ? 1 : 0; });
EM_JS(int, iron_page_stepped, (), { return Module.ironStepped ? 1 : 0; });
EM_JS(int, iron_page_recording, (), { return new URLSearchParams(location.search).has("record") ? 1 : 0; });
EM_JS(int, iron_page_antialias, (), { return Module.ironAntialias === false ? 0 : 1; });
// `field` names the focused field's object, so the page can lay its own
// text box over it.
EM_JS(void, iron_page_text_entry, (int on, const char* text, const char* field), {
    if (Module.ironPage) Module.ironPage.textEntry(on !== 0, UTF8ToString(text), UTF8ToString(field));
});
// Whether the game asks the screen never to sleep: the page holds a Screen
// Wake Lock while it does and the page is in front.
EM_JS(void, iron_page_never_sleep, (int on), {
    if (Module.ironPage && Module.ironPage.neverSleep) Module.ironPage.neverSleep(on !== 0);
});
// Fetches the remote configuration beside the page; answers through iron_remote_config_answer.
EM_JS(void, iron_page_fetch_config, (int request), {
    fetch("assets/remote_config.json", { cache: "no-store" })
        .then(r => r.ok ? r.text() : Promise.reject(new Error("the server answered " + r.status)))
        .then(text => Module.ccall("iron_remote_config_answer", null, ["number", "number", "string"], [request, 1, text]),
              err => Module.ccall("iron_remote_config_answer", null, ["number", "number", "string"],
                                  [request, 0, String(err && err.message || err)]));
});
// Fetches a model's geometry file (`file`, the site's path, which is also
// its path in the module's files) into the module's files; answers through
// iron_geometry_arrived, whether or not the file came.
EM_JS(void, iron_page_fetch_geometry, (const char* name, const char* file), {
    if (Module.ironPage && Module.ironPage.fetchGeometry) Module.ironPage.fetchGeometry(UTF8ToString(name), UTF8ToString(file));
});
// clang-format on

namespace {

constexpr const char* CANVAS = "#canvas";
// While the page drives the full-screen ads, the ad network never ends a
// show on its own; the overlay's countdown and close control end it.
constexpr double DRIVEN_SHOW_SECONDS = 1e9;
constexpr const char* ASSETS_DIR = "/assets";
// The frame of stepped mode, as the headless runner's.
constexpr double STEP_SECONDS = 1.0 / 60.0;
// Log lines kept for the state query; a page that never asks keeps the recent ones.
constexpr std::size_t MAX_CAPTURED_LOG_LINES = 1000;

class WebShell {
public:
    void start();
    void frame();
    double step(int frames, bool drawLast);
    void setVisible(bool visible);
    engine::Engine* engine() { return _engine.get(); }

    // Pointer, in CSS pixels from the canvas's top-left corner.
    void pointer(int kind, double cssX, double cssY);
    std::string state(bool consume);
    std::string recording();
    std::string frameStats() const;
    std::string controlRect(const std::string& name);
    void setFocusedText(const std::string& text);
    void endTextEntry();
    void remoteConfigAnswer(int request, bool ok, std::string text);
    void setAsideDamagedSave();
    void geometryArrived(const std::string& name);

private:
    void reportSaveHealth();
    glm::vec2 toScreen(double cssX, double cssY) const;
    engine::InputField* focusedField() const;
    bool makeContext();
    // The start's steps, run by runStart: each names the one after it (then).
    void then(void (WebShell::*step)()) { _nextStep = step; }
    void runStart();
    void handOnStart(); // runStart in a task of its own
    void openContext();
    void readGameData();
    void readModel();
    void openSave();
    void makeRenderer();
    void startScene();
    void buildScene();
    void advance(double dt);
    void fetchGeometry(const std::string& name);
    void fetchLaterGeometry(); // every model's the first frame did not draw

    game::GameAssets _assets;
    std::shared_ptr<web::LocalStorage> _storage = std::make_shared<web::LocalStorage>();
    std::shared_ptr<web::BrowserPreferenceStore> _prefs;
    std::shared_ptr<web::BrowserEventStore> _events;
    std::shared_ptr<engine::CapturingLogSink> _logCapture = std::make_shared<engine::CapturingLogSink>();
    std::unique_ptr<engine::Engine> _engine;   // once the game runs: the frames, touches and calls reach it
    std::unique_ptr<engine::Engine> _starting; // the engine while its scene is built
    std::unique_ptr<game::GameSceneBuild> _sceneBuild;
    engine::LocalServices _services;
    std::shared_ptr<web::WebRemoteConfig> _remoteConfig;
    std::unique_ptr<headless::SessionRecorder> _recorder; // while the page records the session
    std::shared_ptr<engine::ManualClock> _recordedClock;  // the wall clock of a recorded session
    headless::FrameQuantizer _quantizer;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    std::optional<frontend::StartedPrograms> _programs;   // until the renderer's build takes them
    std::optional<game::GameModelReader> _modelReader;     // while the models are read
    std::unique_ptr<frontend::RendererBuild> _rendererBuild; // while the renderer is made
    void (WebShell::*_nextStep)() = nullptr;                // the start's step to run next, if any
    bool _stepTasks = false;                                // every step of the start is a task of its own
    std::unique_ptr<frontend::FrameRenderer> _renderer;
    std::unique_ptr<frontend::Overlays> _overlays;
    frontend::ScreenMapping _mapping;
    bool _overlayHasPointer = false; // the overlay took the last press and gets its release
    long long _eventsSeen = 0;
    frontend::FramePacer _pacer; // in seconds of emscripten_get_now
    bool _visible = true;
    bool _firstFrameReported = false;
    bool _refusedReported = false;
    int _framesSinceRetry = 0;
    bool _textEntry = false;
    bool _neverSleep = false; // as last told to the page
    bool _stepped = false;   // the page steps the game (iron_step); animation frames do not
    bool _draw = true;       // this frame is drawn (stepped mode draws the last of a batch)
    int _nextRequest = 1;
    std::map<int, std::function<void(web::WebRemoteConfig::Answer)>> _requests;
    std::string _answer;
    // The models' geometry that comes after the start: the lifter the first
    // frame shows is asked for as soon as the save says which, the scene
    // waits for it, and the rest is asked for after the first frame.
    std::vector<std::string> _geometryAskedFor;
    std::vector<std::string> _geometryArrived; // before the renderer was made
    std::string _firstFrameGeometry;          // the lifter the scene waits for, until it comes
    bool _sceneWaits = false;                  // the start waits for _firstFrameGeometry before its scene
};

WebShell g_shell;

// The start runs in short tasks of the browser, so that no one task holds
// the page for long (a slow phone's browser counts a task over 50 ms as
// long, and the page cannot answer a touch during it). It is a chain of
// steps, each what the start did before in one piece, in the same order:
// the context and the shaders; the game's data files; each model; the
// save; each step of the renderer (RendererBuild); the engine's services;
// each step of the game's scene (GameSceneBuild). A task runs steps until
// START_TASK_MS have passed, then hands the rest on through a zero-delay
// message (a timeout would be held back to 4 ms once several are chained):
// a fast machine starts in a few tasks, a slow one in a task a step. In
// stepped mode (tests) every step is a task of its own, so that a test
// meets every break. The animation frames, touches and the page's calls do
// nothing until the scene is built: they reach the engine only once it is
// whole (_engine, set last). The scene also waits for the geometry of the
// lifter the save shows (asked for as soon as the save is read), so that no
// frame shows the game without its lifter; the other models' geometry is
// asked for after the first frame.
constexpr double START_TASK_MS = 25.0;

void WebShell::start() {
    _stepTasks = iron_page_stepped() != 0;
    // The module's own start (its instance, its files) ran in this task
    // already: the first step alone joins it.
    openContext();
    if (_nextStep) handOnStart();
}

void WebShell::runStart() {
    const double began = emscripten_get_now();
    do {
        (this->*std::exchange(_nextStep, nullptr))();
    } while (_nextStep && !_stepTasks && emscripten_get_now() - began < START_TASK_MS);
    if (_nextStep) handOnStart();
}

void WebShell::handOnStart() {
    emscripten_set_immediate([](void* self) { static_cast<WebShell*>(self)->runStart(); }, this);
}

void WebShell::openContext() {
    // A full storage still holds the saved game: the game reads it and says
    // that its progress is not being saved. Only a blocked one stops here.
    if (web::LocalStorage::access() == web::LocalStorage::Access::Blocked) {
        iron_page_error("The game cannot keep its progress",
                        "This browser does not let the page use local storage (private browsing, or storage blocked "
                        "for this site). Allow it and reload the page.",
                        0);
        return;
    }
    iron_page_mark("main");
    // The context first, so that the shaders compile while the files are read.
    if (!makeContext()) return;
    _programs.emplace(frontend::FrameRenderer::startPrograms());
    iron_page_mark("shaders-started");
    then(&WebShell::readGameData);
}

void WebShell::readGameData() {
    // The lifters' and the items' geometry is not in the scene data: the
    // page fetches it while the game starts and runs (fetchGeometry).
    auto assets = game::loadGameData(ASSETS_DIR);
    if (!assets) {
        iron_page_error("The game data cannot be read", assets.error().message.c_str(), 0);
        return;
    }
    _assets = std::move(*assets);
    _modelReader.emplace(_assets.dir, _assets.items, game::GeometryTiming::Later);
    iron_page_mark("data-read");
    then(&WebShell::readModel);
}

void WebShell::readModel() {
    _modelReader->readNext();
    if (!_modelReader->done()) {
        then(&WebShell::readModel);
        return;
    }
    _assets.models = std::make_shared<const game::GameModels>(_modelReader->take());
    _modelReader.reset();
    // A model that cannot be used is told once; the game goes on with a box.
    for (const std::string& fault : _assets.models->faults) std::fprintf(stderr, "iron-idle: %s\n", fault.c_str());
    iron_page_mark("assets-read");
    then(&WebShell::openSave);
}

void WebShell::openSave() {
    // Only a damaged save is offered to be set aside; one the storage failed
    // to hand over may be whole.
    bool damaged = false;
    auto prefs = web::BrowserPreferenceStore::open(_storage, SavedProgress::problemWith, &damaged);
    if (!prefs) {
        iron_page_error("The saved game cannot be read", prefs.error().message.c_str(), damaged ? 1 : 0);
        return;
    }
    _prefs = std::move(*prefs);
    auto events = web::BrowserEventStore::open(_storage, &damaged);
    if (!events) {
        iron_page_error("The saved game cannot be read", events.error().message.c_str(), damaged ? 1 : 0);
        return;
    }
    _events = std::move(*events);
    iron_page_mark("save-opened");
    // The lifter the first frame shows is known now: its geometry is
    // fetched while the renderer is made, and the scene waits for it.
    const char* shown =
        SavedProgress::shownPlayerModel(_prefs->getInt(SavedProgress::PLAYER_MODEL, SavedProgress::NO_PLAYER_MODEL)) == 0
            ? "male"
            : "female";
    const auto& later = _assets.models->later;
    if (std::find(later.begin(), later.end(), shown) != later.end()) {
        _firstFrameGeometry = shown;
        fetchGeometry(shown);
    }
    _rendererBuild = std::make_unique<frontend::RendererBuild>(
        _assets.dir / frontend::UI_FONT_ATLAS_FILE, _assets.dir / frontend::UI_ICON_FILE, _assets.items, _assets.models,
        std::move(*_programs));
    _programs.reset();
    then(&WebShell::makeRenderer);
}

void WebShell::makeRenderer() {
    const std::string step = _rendererBuild->nextStep();
    if (_rendererBuild->step()) {
        iron_page_mark(("renderer " + step).c_str());
        then(&WebShell::makeRenderer);
        return;
    }
    auto made = _rendererBuild->finish();
    _rendererBuild.reset();
    if (!made) {
        iron_page_error("The game cannot draw", made.error().message.c_str(), 0);
        return;
    }
    _renderer = std::move(*made);
    int w = 1, h = 1;
    emscripten_webgl_get_drawing_buffer_size(_context, &w, &h);
    _mapping = frontend::ScreenMapping::fit({w, h}, {_assets.scene.screenWidth, _assets.scene.screenHeight});
    for (const std::string& name : _geometryArrived) geometryArrived(name);
    _geometryArrived.clear();
    iron_page_mark("renderer-made");
    if (!_firstFrameGeometry.empty()) {
        _sceneWaits = true; // geometryArrived goes on with the scene
        return;
    }
    then(&WebShell::startScene);
}

void WebShell::fetchLaterGeometry() {
    for (const std::string& name : _assets.models->later) fetchGeometry(name);
}

void WebShell::fetchGeometry(const std::string& name) {
    if (std::find(_geometryAskedFor.begin(), _geometryAskedFor.end(), name) != _geometryAskedFor.end()) return;
    _geometryAskedFor.push_back(name);
    // The module's path of the file, without its leading "/", is its path on the site.
    const std::string file = _assets.models->geometryFile(name).string();
    iron_page_fetch_geometry(name.c_str(), file.c_str() + (file.front() == '/' ? 1 : 0));
}

// The page fetched the geometry of `name` into the module's files, or could
// not: the renderer reads it (a missing or damaged file is named once, and
// the model's box is drawn from then on).
void WebShell::geometryArrived(const std::string& name) {
    if (!_renderer) {
        _geometryArrived.push_back(name);
        return;
    }
    if (auto received = _renderer->receiveGeometry(name); !received)
        std::fprintf(stderr, "iron-idle: %s\n", received.error().message.c_str());
    if (name != _firstFrameGeometry) return;
    _firstFrameGeometry.clear();
    if (_sceneWaits) {
        _sceneWaits = false;
        then(&WebShell::startScene);
        handOnStart();
    }
}

void WebShell::startScene() {
    _starting = std::make_unique<engine::Engine>();
    engine::Engine& e = *_starting;
    std::shared_ptr<engine::PreferenceStore> prefsPlayed = _prefs;
    std::shared_ptr<engine::EventStore> eventsPlayed = _events;
    if (iron_page_recording() != 0) {
        headless::RecordingHeader header;
        header.source = headless::RecordingSource::Page;
        header.seed = engine::Random::DEFAULT_SEED;
        header.effects = _assets.effects;
        header.clockStart = std::chrono::system_clock::now();
        header.screenWidth = _mapping.screen.x;
        header.screenHeight = _mapping.screen.y;
        header.network = iron_page_online() != 0;
        _recorder = std::make_unique<headless::SessionRecorder>(header);
        _recordedClock = std::make_shared<engine::ManualClock>(header.clockStart);
        _recorder->attachClock(_recordedClock.get());
        e.setClock(_recordedClock);
        prefsPlayed = _recorder->watchSave(prefsPlayed);
        eventsPlayed = _recorder->watchEvents(eventsPlayed);
    }
    e.setPrefs(prefsPlayed);
    e.log().setSink(std::make_shared<engine::TeeLogSink>(std::make_shared<engine::StderrLogSink>(), _logCapture));
    e.app().setScreenSize(_mapping.screen.x, _mapping.screen.y);
    e.app().setNetworkReachable(iron_page_online() != 0);

    engine::LocalServicesOptions options;
    options.eventStore = eventsPlayed;
    _services = engine::installLocalServices(e, options);
    engine::Engine* raw = &e;
    _remoteConfig = std::make_shared<web::WebRemoteConfig>(
        [this](std::function<void(web::WebRemoteConfig::Answer)> done) {
            const int request = _nextRequest++;
            _requests[request] = std::move(done);
            iron_page_fetch_config(request);
        },
        _services.queue, [raw] { return raw->clock().utcNow(); });
    e.services().set<engine::RemoteConfigService>(_remoteConfig);
    game::applyLocalAdBehaviour(*_services.ads, _assets.localAds);
    _services.ads->setShowSeconds(DRIVEN_SHOW_SECONDS);
    _overlays = std::make_unique<frontend::Overlays>(_assets.localAds.showSeconds, true);
    if (_recorder)
        _overlays->setPlayerActions({
            [this](engine::ShowOutcome outcome) { _recorder->adEnded(outcome, _engine->inFrame()); },
            [this] { _recorder->bannerClicked(); },
        });
    // The overlays step with every frame (they end the ads they drive);
    // only the drawing may be left out.
    e.setDrawCallback([this] {
        _overlays->update(*_engine, _engine->time().time());
        if (_draw) _renderer->drawFrame(*_engine, _mapping, _overlays.get(), _engine->time().time());
    });
    e.services().set<engine::InAppReviewService>(std::make_shared<engine::LocalInAppReview>(e.time()));
    _sceneBuild = std::make_unique<game::GameSceneBuild>(e, _assets);
    iron_page_mark("services-made");
    then(&WebShell::buildScene);
}

void WebShell::buildScene() {
    const std::string step = _sceneBuild->nextStep();
    if (_sceneBuild->step()) {
        iron_page_mark(("scene " + step).c_str());
        then(&WebShell::buildScene);
        return;
    }
    const auto built = _sceneBuild->result();
    _sceneBuild.reset();
    if (!built) {
        iron_page_error("The game cannot start", built.error().message.c_str(), 0);
        _starting.reset();
        return;
    }
    // From here on the frames, touches and the page's calls reach the game.
    _engine = std::move(_starting);

    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden)
        setVisible(false);
    _pacer.restart(emscripten_get_now() / 1000.0);
    _stepped = iron_page_stepped() != 0;
    iron_page_mark("scene-built");
    iron_page_event("started");
}

bool WebShell::makeContext() {
    // The page decides multisampling: where it is cheap and shows (a screen
    // of low pixel density), none where the pixels are small enough to hide
    // the steps and there are four times as many of them.
    _context = createGameContext(CANVAS, iron_page_antialias() != 0);
    if (_context <= 0) {
        iron_page_error("This browser cannot show Iron Idle",
                        "A WebGL 2 context cannot be made on the page's canvas (WebGL 2 is missing or turned off).",
                        0);
        return false;
    }
    return true;
}

void WebShell::frame() {
    if (!_engine || _stepped) return;
    _draw = true;
    advance(_quantizer.next(_pacer.next(emscripten_get_now() / 1000.0)));
}

// Runs `frames` fixed frames and answers the game time reached, or -1 when
// the page is not in stepped mode or the game does not run.
double WebShell::step(int frames, bool drawLast) {
    if (!_engine || !_stepped) return -1.0;
    for (int i = 0; i < frames; ++i) {
        _draw = drawLast && i == frames - 1;
        advance(STEP_SECONDS);
    }
    return _engine->time().time();
}

void WebShell::advance(double dt) {
    engine::Engine& e = *_engine;
    // The page resizes the drawing buffer with the window (iron-idle-page.js).
    int w = 1, h = 1;
    emscripten_webgl_get_drawing_buffer_size(_context, &w, &h);
    _mapping = frontend::ScreenMapping::fit({w, h}, {_assets.scene.screenWidth, _assets.scene.screenHeight});
    e.app().setScreenSize(_mapping.screen.x, _mapping.screen.y);
    e.app().setNetworkReachable(iron_page_online() != 0);
    if (_recorder) {
        // The recorded clock moves with the frame, as the headless runner's.
        _recorder->frame(e.app(), dt);
        _recordedClock->advance(std::chrono::duration<double>(dt));
    }
    e.tick(dt);
    if (_logCapture->lines().size() > MAX_CAPTURED_LOG_LINES) _logCapture->dropOldest(MAX_CAPTURED_LOG_LINES / 2);

    // A focused name field asks the page for the phone's keyboard.
    engine::InputField* field = focusedField();
    if ((field != nullptr) != _textEntry) {
        _textEntry = field != nullptr;
        iron_page_text_entry(_textEntry, field ? field->text().c_str() : "", field ? field->object().name().c_str() : "");
    }
    reportSaveHealth();
    if (e.app().neverSleep() != _neverSleep) {
        _neverSleep = e.app().neverSleep();
        iron_page_never_sleep(_neverSleep ? 1 : 0);
    }
    if (!_firstFrameReported) {
        _firstFrameReported = true;
        // The page then fetches the sounds and opens the sound device
        // (iron_open_audio, WebAudio.h), and the geometry that the first
        // frame did not draw is asked for, each in a task after this one.
        iron_page_event("first-frame");
        emscripten_set_immediate([](void* self) { static_cast<WebShell*>(self)->fetchLaterGeometry(); }, this);
    } else {
        // The frame after the first draws the item pictures (the cards' and
        // the bag's; once drawn this does nothing), which a new player's
        // first frame does not show; a frame that shows one draws them itself.
        _renderer->drawItemPictures();
    }
}

// A refused write is tried again every half second of frames; the page is
// told once when saving stops working, with the cause.
void WebShell::reportSaveHealth() {
    if (_prefs->saveHealth().pendingWrites > 0 && ++_framesSinceRetry >= 30) {
        _framesSinceRetry = 0;
        _prefs->retryPendingWrites();
    }
    const engine::SaveHealth health = _prefs->saveHealth();
    if (!_refusedReported && health.failing) {
        _refusedReported = true;
        const std::string text = "The browser refused to store the saved game: " + health.cause +
                                 ". The game goes on, but what happens from now on is lost when the page closes.";
        iron_page_error("Progress is not being saved", text.c_str(), 0);
    }
}

void WebShell::setVisible(bool visible) {
    if (!_engine || visible == _visible) return;
    _visible = visible;
    if (visible) _pacer.restart(emscripten_get_now() / 1000.0);
    const engine::AppState state = visible ? engine::AppState::Foreground : engine::AppState::Background;
    if (_recorder) _recorder->appState(state);
    if (auto* notifier = _engine->services().get<engine::AppStateNotifier>()) notifier->report(state);
}

glm::vec2 WebShell::toScreen(double cssX, double cssY) const {
    double cssW = 1.0;
    double cssH = 1.0;
    emscripten_get_element_css_size(CANVAS, &cssW, &cssH);
    // Whole screen pixels, as the window gives them: a recording holds the
    // very points the game was given.
    return glm::round(_mapping.windowToScreen({static_cast<float>(cssX), static_cast<float>(cssY)},
                                              {static_cast<int>(std::lround(cssW)), static_cast<int>(std::lround(cssH))}));
}

// kind: 0 press, 1 move, 2 release. A press the overlay takes (an ad's
// close control, the review sheet) is the overlay's with its release; the
// game sees neither.
void WebShell::pointer(int kind, double cssX, double cssY) {
    if (!_engine) return;
    const glm::vec2 at = toScreen(cssX, cssY);
    const glm::vec2 screen(_mapping.screen);
    engine::Input& input = _engine->input();
    headless::SessionRecorder* rec = _recorder.get();
    if (kind == 0) {
        _overlayHasPointer = _overlays->press(*_engine, at, screen);
        if (_overlayHasPointer) return;
        if (rec) rec->press(at);
        input.press(at);
    } else if (kind == 1) {
        if (rec) rec->move(at);
        input.moveTo(at);
    } else if (_overlayHasPointer) {
        _overlayHasPointer = false;
        _overlays->release(*_engine, at, screen);
    } else {
        if (rec) rec->release(at);
        input.release(at);
    }
}

engine::InputField* WebShell::focusedField() const {
    auto* events = _engine->findObjectOfType<engine::EventSystem>();
    return events ? events->focusedField() : nullptr;
}

std::string WebShell::state(bool consume) {
    if (!_engine) return "null";
    return headless::gameState({*_engine, _engine->time().time(), *_events, _eventsSeen, *_logCapture}, consume)
        .dump();
}

std::string WebShell::recording() {
    if (!_engine || !_recorder) return "";
    return _recorder->textEndingWith(
        headless::gameState({*_engine, _engine->time().time(), *_events, _eventsSeen, *_logCapture}, false));
}

std::string WebShell::frameStats() const {
    if (!_renderer) return "null";
    const frontend::FrameRenderer::FrameStats& f = _renderer->lastFrameStats();
    return nlohmann::json{{"drawCalls", f.drawCalls}, {"triangles", f.triangles}, {"modelTriangles", f.modelTriangles}}.dump();
}

std::string WebShell::controlRect(const std::string& name) {
    if (!_engine) return "null";
    engine::Rect r;
    const glm::vec2 screen(_mapping.screen);
    if (name == "@close") {
        if (!_overlays->adOnScreen(*_engine)) return "null";
        r = frontend::Overlays::closeRect(screen);
    } else if (name == "@reviewOk") {
        if (!_overlays->reviewOnScreen()) return "null";
        r = frontend::Overlays::reviewOkRect(screen);
    } else {
        engine::Object* o = _engine->find(name);
        auto* ui = o ? o->getComponent<engine::UIElement>() : nullptr;
        if (!ui) return "null";
        r = ui->screenRect();
    }
    return nlohmann::json{{"minX", r.min.x},
                          {"minY", r.min.y},
                          {"maxX", r.max.x},
                          {"maxY", r.max.y},
                          {"screenWidth", _engine->app().screenWidth()},
                          {"screenHeight", _engine->app().screenHeight()}}
        .dump();
}

void WebShell::setFocusedText(const std::string& text) {
    if (engine::InputField* f = _engine ? focusedField() : nullptr) {
        if (_recorder) _recorder->setText(f->object().name(), text);
        f->setText("");
        f->type(text);
    }
}

void WebShell::endTextEntry() {
    if (engine::InputField* f = _engine ? focusedField() : nullptr) {
        if (_recorder) _recorder->unfocus(f->object().name());
        f->unfocus();
    }
}

void WebShell::remoteConfigAnswer(int request, bool ok, std::string text) {
    auto it = _requests.find(request);
    if (it == _requests.end()) return;
    auto done = std::move(it->second);
    _requests.erase(it);
    if (_recorder) _recorder->remoteAnswer(ok, text);
    web::WebRemoteConfig::Answer answer;
    answer.ok = ok;
    (ok ? answer.body : answer.error) = std::move(text);
    done(std::move(answer));
}

void WebShell::setAsideDamagedSave() {
    // A kept copy is never overwritten: a name already in use gets -2, -3, ...
    const std::string base = "iron-idle.damaged-" + std::to_string(static_cast<long long>(emscripten_date_now()));
    std::string aside = base;
    for (int n = 2; !_storage->keysWithPrefix(aside + ".").empty(); ++n) aside = base + "-" + std::to_string(n);
    web::moveEntries(*_storage, web::BrowserPreferenceStore::PREFIX, aside + ".pref.");
    web::moveEntries(*_storage, web::BrowserEventStore::PREFIX, aside + ".event.");
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    g_shell.setVisible(!event->hidden);
    return EM_FALSE;
}

// The first finger is the pointer; other fingers are ignored until it lifts.
long g_primaryTouch = -1;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void*) {
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && g_primaryTouch < 0) {
            g_primaryTouch = t.identifier;
            g_shell.pointer(0, t.targetX, t.targetY);
        } else if (t.identifier == g_primaryTouch) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                g_shell.pointer(1, t.targetX, t.targetY);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                g_shell.pointer(2, t.targetX, t.targetY);
                g_primaryTouch = -1;
            }
        }
    }
    return EM_TRUE; // no emulated mouse events, no scrolling or zooming of the page
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void*) {
    if (g_primaryTouch >= 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && event->button == 0)
        g_shell.pointer(0, event->targetX, event->targetY);
    else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
        g_shell.pointer(1, event->targetX, event->targetY);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP && event->button == 0)
        g_shell.pointer(2, event->targetX, event->targetY);
    return EM_TRUE;
}

void runFrame() { g_shell.frame(); }

} // namespace

extern "C" {

// The state of the game, as the headless `dump` prints it. `consume` 1:
// the events and log lines are handed over (the next call reports the
// newer ones only); 0: only looked at.
EMSCRIPTEN_KEEPALIVE const char* iron_state(int consume) {
    static std::string text;
    text = g_shell.state(consume != 0);
    return text.c_str();
}

// The recording of the session so far, ended with the state of now (the
// page opened with "record"), or "" when the page does not record.
EMSCRIPTEN_KEEPALIVE const char* iron_recording() {
    static std::string text;
    text = g_shell.recording();
    return text.c_str();
}

// What the last drawn frame sent to the graphics library: {"drawCalls",
// "triangles", "modelTriangles"}, or "null" before the renderer is made.
EMSCRIPTEN_KEEPALIVE const char* iron_frame_stats() {
    static std::string text;
    text = g_shell.frameStats();
    return text.c_str();
}

// The screen rectangle of the active UI object `name` in the game's
// screen points (origin bottom-left) with the screen size, or "null".
// "@close" and "@reviewOk" name the close control of a full-screen ad and
// the OK control of the review sheet while they are on screen.
EMSCRIPTEN_KEEPALIVE const char* iron_control_rect(const char* name) {
    static std::string text;
    text = g_shell.controlRect(name ? name : "");
    return text.c_str();
}

// Stepped mode only: runs `frames` frames of 1/60 s, drawing the last one
// when `drawLast` is 1, and answers the game time reached (-1 otherwise).
EMSCRIPTEN_KEEPALIVE double iron_step(int frames, int drawLast) { return g_shell.step(frames, drawLast != 0); }

EMSCRIPTEN_KEEPALIVE void iron_set_focused_text(const char* text) { g_shell.setFocusedText(text ? text : ""); }
EMSCRIPTEN_KEEPALIVE void iron_end_text_entry() { g_shell.endTextEntry(); }
EMSCRIPTEN_KEEPALIVE void iron_remote_config_answer(int request, int ok, const char* text) {
    g_shell.remoteConfigAnswer(request, ok != 0, text ? text : "");
}
// The sounds are in /assets/sounds (the page fetched them after the first
// frame, or gave up on them): the sound device opens and decodes them.
EMSCRIPTEN_KEEPALIVE void iron_open_audio() { frontend::openWebAudio(); }
// The page fetched the geometry of model `name` into the module's files (or
// could not; the renderer names the file then).
EMSCRIPTEN_KEEPALIVE void iron_geometry_arrived(const char* name) { g_shell.geometryArrived(name ? name : ""); }
// Moves the saved game that could not be read aside (it stays in local
// storage under a "damaged" name); the page then reloads for a new game.
EMSCRIPTEN_KEEPALIVE void iron_set_aside_damaged_save() { g_shell.setAsideDamagedSave(); }

} // extern "C"

int main() {
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_touchstart_callback(CANVAS, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(CANVAS, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(CANVAS, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(CANVAS, nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(CANVAS, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    frontend::installWebAudio();
    g_shell.start();
    // 0 frames per second: the browser's animation frames drive the loop.
    emscripten_set_main_loop(runFrame, 0, false);
    return 0;
}
