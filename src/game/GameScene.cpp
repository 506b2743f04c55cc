#include "game/GameScene.h"

#include "game/GameSounds.h"
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "game/screens/SettingsPanel.h"
#include "gameplay/UpgradeManager.h"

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

const std::vector<std::string>& popupCloseControls() {
    static const std::vector<std::string> names = {
        std::string(n::PopupX2) + "Close", std::string(n::PopupAuto) + "Close", std::string(n::PopupDual) + "Close",
        std::string(n::NextItemPopup) + "Close", n::RateCloseButton, n::NoVideoCloseButton, n::NoInternetCloseButton,
        n::FreeItemPopupClose};
    return names;
}

engine::Result<void> buildGameScene(engine::Engine& engine, const GameAssets& assets) {
    // The tables are checked before anything of the scene exists, so a bad
    // table stops start-up with its message instead of a half-built scene.
    UpgradeManager::TrackTexts files;
    for (std::size_t t = 0; t < files.size(); ++t) files[t] = levelTablePath(assets.dir, t).string();
    if (auto tables = UpgradeManager::parseLevelTables(assets.levelTables, files); !tables) return tables.error();

    const SceneSettings& s = assets.scene;
    engine.app().setScreenSize(s.screenWidth, s.screenHeight);

    // Scene order is frame order: the managers' first-frame steps run before
    // those of the screens, and later canvas children draw over earlier ones.
    installGameAudio(engine, assets);
    engine.loadScene([&](engine::Engine& e) {
        const glm::vec2 screen{static_cast<float>(s.screenWidth), static_cast<float>(s.screenHeight)};
        SceneManagers managers = buildManagers(e, assets);
        const Characters characters = buildWorld(e, assets, managers.game);

        engine::Object& canvas = buildCanvas(e, s, screen, managers);
        ScreenContext c{e, assets, managers, canvas, screen, screen.x * 0.5f, screen.y * 0.5f};
        const Hud hud = buildHud(c);
        buildUpgradePanel(c, hud.upgradeButton);
        engine::Button& bagFunction = buildBag(c, hud.bagButton);
        buildOfferPopups(c, hud.freeItemButton);
        buildOfflinePopup(c);
        buildNoticePopups(c);
        buildRateSheet(c);
        buildTutorial(c, hud.buyButton, hud.sellButton, bagFunction);
        buildCreation(c, characters);

        parts::gatherPopupContents(canvas);
        // The first run's hints point at the HUD's controls: they draw with
        // the HUD, under every pop-up's dim (scene order is draw order).
        if (engine::Object* hints = canvas.findChild(names::Tutorial))
            if (engine::Object* hudRoot = canvas.findChild(names::GamePlayUI))
                hints->setSiblingIndex(hudRoot->siblingIndex() + 1);
        buildItemCatalogue(assets, managers.items);
        buildSettingsPanel(e, canvas, hud.top, screen, assets);
        buildJuice(c, hud);
        addGameAudio(e, canvas);
    });
    return {};
}

} // namespace game
