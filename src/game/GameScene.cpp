/*
 * Builds the game's scene from the loaded assets, either in one go with buildGameScene or one step
 * at a time with GameSceneBuild. Both check the level tables first, then set the screen size and
 * install the audio, and then run the same Parts sequence while the engine is loading a scene.
 * Parts keeps what each stage made, since later stages are wired to earlier ones: the screens need
 * the HUD's buttons, and the HUD needs the managers. Changing the order therefore changes both
 * what is available and what draws on top.
 */
#include "game/GameScene.h"

#include "game/GameSounds.h"
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "game/screens/SettingsPanel.h"
#include "gameplay/UpgradeManager.h"

#include <array>
#include <optional>

namespace game {

namespace n = names;

void applyLocalAdBehaviour(engine::LocalAdNetwork& ads, const LocalAdBehaviour& b) {
    ads.setFill(b.fill);
    ads.setLoadLatency(b.loadLatencySeconds);
    ads.setShowSeconds(b.showSeconds);
    ads.setNetworkName(b.networkName);
    ads.setRevenue(engine::AdFormat::Banner, b.bannerUsd);
    ads.setRevenue(engine::AdFormat::Interstitial, b.interstitialUsd);
    ads.setRevenue(engine::AdFormat::Rewarded, b.rewardedUsd);
    ads.setAppOpenValue(b.appOpenValueMicros);
}

const std::vector<std::string>& panelNames() {
    static const std::vector<std::string> names = {
        n::CreationScreen, n::GamePlayUI,    n::UpgradePanel,    n::BagScreen,   n::PopupX2,
        n::PopupAuto,      n::PopupDual,     n::NextItemPopup,   n::OfflinePopup, n::NoInternetPopup,
        n::NoVideoPopup,   n::RatePopup,     n::Tutorial,        n::SellHint,    n::BuyHint,
        n::HandHint,       n::TapHint,       n::OfferX2Button,   n::OfferAutoButton, n::OfferDualButton,
        n::NextItem,       n::BuyGroup,      n::FreeItemButton,  n::UpgradeBadge, n::BestLine,
        n::SettingsPanel,  n::FreeItemPopup};
    return names;
}

// The pop-ups without a close name of their own use the panel's name with "Close" added, so
// renaming such a panel renames its control here too.
const std::vector<std::string>& popupCloseControls() {
    static const std::vector<std::string> names = {
        std::string(n::PopupX2) + "Close", std::string(n::PopupAuto) + "Close", std::string(n::PopupDual) + "Close",
        std::string(n::NextItemPopup) + "Close", n::RateCloseButton, n::NoVideoCloseButton, n::NoInternetCloseButton,
        n::FreeItemPopupClose};
    return names;
}

namespace {

// The tables are checked before anything of the scene exists, so a bad
// table stops start-up with its message instead of a half-built scene.
engine::Result<void> checkLevelTables(const GameAssets& assets) {
    // The paths stand in the same track order as the texts, so that a message can name the file a
    // bad table came from.
    UpgradeManager::TrackTexts files;
    for (std::size_t t = 0; t < files.size(); ++t) files[t] = levelTablePath(assets.dir, t).string();
    // Only success or failure is used; the parsed tables are dropped.
    if (auto tables = UpgradeManager::parseLevelTables(assets.levelTables, files); !tables) return tables.error();
    return {};
}

} // namespace

// The scene's parts, made one after the other into an engine that is
// loading a scene. Scene order is frame order: the managers' first-frame
// steps run before those of the screens, and later canvas children draw
// over earlier ones.
class GameSceneBuild::Parts {
public:
    // Each name belongs to the case of the same index in buildNext, and the array's size decides
    // when done() is true. A new stage needs both a name and a case.
    static constexpr std::array<const char*, 5> NAMES = {"managers", "world", "hud", "screens", "catalogue"};

    Parts(engine::Engine& e, const GameAssets& assets)
        : _e(e), _assets(assets),
          _screen(static_cast<float>(assets.scene.screenWidth), static_cast<float>(assets.scene.screenHeight)) {}
    bool done() const { return _next == NAMES.size(); }
    const char* next() const { return NAMES[_next]; }

    void buildNext() {
        // The index moves on before the stage runs, so next() already names the following stage
        // while this one is being built. Calling this after done() would run the last case again.
        switch (_next++) {
        case 0: _managers.emplace(buildManagers(_e, _assets)); break;
        case 1: _characters.emplace(buildWorld(_e, _assets, _managers->game)); break;
        case 2: {
            engine::Object& canvas = buildCanvas(_e, _assets.scene, _screen, *_managers);
            // The last two values are half the screen: 1080 by 1920 gives 540 and 960.
            _c.emplace(ScreenContext{_e, _assets, *_managers, canvas, _screen, _screen.x * 0.5f, _screen.y * 0.5f});
            _hud.emplace(buildHud(*_c));
            buildUpgradePanel(*_c, _hud->upgradeButton);
            // The address is kept because the tutorial, built in the next stage, needs this
            // button.
            _bagFunction = &buildBag(*_c, _hud->bagButton);
            break;
        }
        case 3:
            buildOfferPopups(*_c, _hud->freeItemButton);
            buildOfflinePopup(*_c);
            buildNoticePopups(*_c);
            buildRateSheet(*_c);
            buildTutorial(*_c, _hud->buyButton, _hud->sellButton, *_bagFunction);
            buildCreation(*_c, *_characters);
            break;
        default: {
            engine::Object& canvas = _c->canvas;
            // Runs after the earlier stages have put their pop-ups on the canvas; one built later
            // is not covered by this call.
            parts::gatherPopupContents(canvas);
            // The first run's hints point at the HUD's controls: they draw with
            // the HUD, under every pop-up's dim (scene order is draw order).
            if (engine::Object* hints = canvas.findChild(names::Tutorial))
                if (engine::Object* hudRoot = canvas.findChild(names::GamePlayUI))
                    hints->setSiblingIndex(hudRoot->siblingIndex() + 1);
            buildItemCatalogue(_assets, _managers->items);
            buildSettingsPanel(_e, canvas, _hud->top, _screen, _assets);
            buildJuice(*_c, *_hud);
            addGameAudio(_e, canvas);
            break;
        }
        }
    }

private:
    engine::Engine& _e;
    const GameAssets& _assets;
    const glm::vec2 _screen;
    std::size_t _next = 0;
    std::optional<SceneManagers> _managers;
    std::optional<Characters> _characters;
    std::optional<ScreenContext> _c;
    std::optional<Hud> _hud;
    engine::Button* _bagFunction = nullptr;
};

// With a bad table it returns before the engine is touched, so a scene already running stays as it
// is. When the load is put off to the frame's end, success means that the tables passed, not that
// the scene is there yet.
engine::Result<void> buildGameScene(engine::Engine& engine, const GameAssets& assets) {
    if (auto tables = checkLevelTables(assets); !tables) return tables;
    engine.app().setScreenSize(assets.scene.screenWidth, assets.scene.screenHeight);
    installGameAudio(engine, assets);
    // During a frame (a new game from the settings) the load waits for the
    // frame's end, with the assets the caller keeps.
    engine.loadScene([&assets](engine::Engine& e) {
        GameSceneBuild::Parts parts(e, assets);
        while (!parts.done()) parts.buildNext();
    });
    return {};
}

GameSceneBuild::GameSceneBuild(engine::Engine& engine, const GameAssets& assets) : _engine(engine), _assets(assets) {}

// Defined here, where Parts is a complete type, as destroying the pointer to it requires.
GameSceneBuild::~GameSceneBuild() = default;

// Names the step that the next step() call will do: "tables", the five stages from "managers" to
// "catalogue", then "hooks", and an empty text after the end or a failure. step() and its callers
// take the empty text as the sign to stop.
std::string GameSceneBuild::nextStep() const {
    if (_failed) return "";
    if (!_parts) return _ended ? "" : "tables";
    return _parts->done() ? "hooks" : _parts->next();
}

// Does one step and returns whether another remains, so a full build takes seven calls and the
// seventh returns false. False also follows a failure, so result() must be asked which it was.
bool GameSceneBuild::step() {
    if (nextStep().empty()) return false;
    if (!_parts) {
        if (auto tables = checkLevelTables(_assets); !tables) {
            // A failure is final: nextStep() stays empty, and no scene load has begun that would
            // need ending.
            _failed = tables.error();
            return false;
        }
        _engine.app().setScreenSize(_assets.scene.screenWidth, _assets.scene.screenHeight);
        installGameAudio(_engine, _assets);
        // The load stays open across calls until the "hooks" step closes it, so the caller has to
        // keep stepping to the end.
        _engine.beginSceneLoad();
        _parts = std::make_unique<Parts>(_engine, _assets);
    } else if (!_parts->done()) {
        _parts->buildNext();
    } else {
        // The parts are released and the end is marked before the load is closed, so nextStep() is
        // already empty while endSceneLoad runs.
        _parts.reset();
        _ended = true;
        _engine.endSceneLoad();
    }
    return !nextStep().empty();
}

// Until the last step is done this is an error too, so asking early is not mistaken for success.
engine::Result<void> GameSceneBuild::result() const {
    if (_failed) return *_failed;
    if (!_ended) return engine::Error{"the scene is not built yet"};
    return {};
}

} // namespace game
