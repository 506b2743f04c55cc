#include "core/ObjectPooling.h"
#include "game/screens/Screens.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "platform/ui/EventSystem.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"

namespace game {

// The HUD has reset its texts when the game manager loads the money, and
// the item indices are loaded before character creation starts a returning
// player's game: the managers' order below is the order of those steps.
SceneManagers buildManagers(engine::Engine& e, const GameAssets& assets) {
    const SceneSettings& s = assets.scene;
    engine::Object& managers = e.createObject("Managers");
    UIManager& ui = managers.createChild("UIManager").addComponent<UIManager>();
    GameManager& gm = managers.createChild("GameManager").addComponentWith<GameManager>([&](GameManager& g) {
        g.BlendShapeConfig = s.BlendShapeConfig;
        g.isGainMuscle = s.isGainMuscle;
    });
    ItemManager& im = managers.createChild("ItemManager").addComponent<ItemManager>();
    UpgradeManager& um = managers.createChild("UpgradeManager").addComponentWith<UpgradeManager>([&](UpgradeManager& u) {
        for (std::size_t t = 0; t < assets.levelTables.size(); ++t)
            u.levelTableText(UpgradeManager::track(t)) = assets.levelTables[t];
    });
    OfferController& oc = managers.createChild("OfferController").addComponentWith<OfferController>(
        [&](OfferController& o) { o._timeOffer = s.timeOffer; });
    managers.createChild("ObjectPooling").addComponent<ObjectPooling>();
    AdManager& ads = managers.createChild("AdManager").addComponentWith<AdManager>([&](AdManager& a) {
        a.adsBanner = s.adsBanner;
        a.adsOpen = s.adsOpen;
        a.interTimerMax = s.interTimerMax;
        if (assets.services) a.applySettings(*assets.services);
    });
    managers.createChild("AnalyticsController").addComponent<AnalyticsController>();
    e.createObject("EventSystem").addComponent<engine::EventSystem>();
    return {ui, gm, im, um, oc, ads};
}

} // namespace game
