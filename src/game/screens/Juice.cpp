// The feedback of every action: looks that watch the game and never change
// it. Built last, over the finished canvas, so that it reaches every button
// and every screen, and so that the game without it (assets.effects off) is
// the same scene less these objects.
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/ActionFeedback.h"
#include "gameplay/BagManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemConfig.h"
#include "gameplay/itemUpgrade.h"
#include "screens/CameraController.h"
#include "screens/CameraShake.h"
#include "screens/CoinFlight.h"
#include "screens/EffectBursts.h"
#include "screens/JuiceTuning.h"
#include "screens/UiSpring.h"

#include <algorithm>
#include <string>
#include <vector>

namespace game {

using namespace parts;
namespace n = names;

namespace {

// A spring on `o`; an object that takes the pointer also gets the press
// area that keeps its rest rectangle while it springs (see UiSpring.h).
UiSpring& addSpring(Object& o) {
    if (auto* s = o.getComponent<UiSpring>()) return *s;
    UiSpring& spring = o.addComponent<UiSpring>();
    const auto* own = o.getComponent<engine::UIElement>();
    if (own && own->raycastTarget) {
        Object& area = o.createChild(n::PressArea);
        auto& e = area.addComponentWith<engine::UIElement>([&](engine::UIElement& u) {
            u.size = own->size;
            u.pivot = own->pivot;
            u.raycastTarget = true;
        });
        area.setActive(false);
        spring.pressArea = Handle<engine::UIElement>(e);
    }
    return spring;
}

engine::TemplateRef pieceTemplate(const std::string& name, vec2 size, const std::string& spriteName) {
    auto t = engine::makeTemplate(name);
    picture(t->root(), size, spriteName);
    t->root().setActive(false);
    return t;
}

engine::TemplateRef gainTemplate() {
    auto t = engine::makeTemplate(n::GainPop);
    caption(t->root(), {360.0f, 90.0f}, juice::GAIN_FONT_SIZE, "+0");
    t->root().setActive(false);
    return t;
}

} // namespace

void buildJuice(ScreenContext& c, const Hud& hud) {
    if (!c.assets.effects) return;
    Object& canvas = c.canvas;
    SceneManagers& m = c.managers;

    // What play throws goes under the pop-ups, right after the HUD. The
    // celebrations go over the two panels they are thrown from (the upgrade
    // panel and the bag) and under every other pop-up and its dim (the
    // rating prompt a purchase may open, the offers).
    Object& low = canvas.createChild(n::Effects);
    for (std::size_t i = 0; i < canvas.childCount(); ++i)
        if (canvas.child(i).name() == n::GamePlayUI) low.setSiblingIndex(static_cast<int>(i) + 1);
    Object& high = canvas.createChild(n::EffectsOverlay);
    int overPanels = 0;
    for (std::size_t i = 0; i < canvas.childCount(); ++i)
        if (const std::string& name = canvas.child(i).name(); name == n::UpgradePanel || name == n::BagScreen)
            overPanels = std::max(overPanels, static_cast<int>(i) + 1);
    if (overPanels > 0) high.setSiblingIndex(overPanels);

    // Every button of the canvas squashes and springs back, the bag's cells
    // (made when the bag first opens) too.
    std::vector<engine::Button*> buttons;
    canvas.getComponentsInChildren<engine::Button>(buttons, true);
    for (engine::Button* b : buttons) addSpring(b->object());
    Object* bagScreen = canvas.findChild(n::BagScreen);
    if (BagManager* bag = bagScreen ? bagScreen->getComponent<BagManager>() : nullptr; bag && bag->_itemInBagTemplate)
        addSpring(bag->_itemInBagTemplate->root());

    // What bumps: the money counter and its icon, the item cards, the
    // upgrade rows' values.
    UiSpring* moneyText = m.ui._moneyText ? &addSpring(m.ui._moneyText->object()) : nullptr;
    Object* moneyIcon = hud.top.findChild("MoneyIcon");
    UiSpring* moneyIconSpring = moneyIcon ? &addSpring(*moneyIcon) : nullptr;
    if (m.items._nextItem) addSpring(m.items._nextItem->object());
    for (const auto& row : m.upgrades._upgradeButton)
        if (row && row->_itemText) addSpring(row->_itemText->object());
    Object* bagPicture = bagScreen ? bagScreen->findChild(n::BagItemImage) : nullptr;
    if (bagPicture) addSpring(*bagPicture);

    EffectBursts& bursts = low.addComponentWith<EffectBursts>([&](EffectBursts& b) {
        b.textTemplate = gainTemplate();
        b.sparkTemplate = pieceTemplate(n::Spark, vec2(juice::SPARK_SIZE), "bar");
        b.confettiTemplate = pieceTemplate(n::Confetti, juice::CONFETTI_SIZE, "blank");
        b.lowLayer = Handle<Object>(low);
        b.highLayer = Handle<Object>(high);
    });
    CameraShake* shake = nullptr;
    if (m.game._cam)
        if (Object* camera = m.game._cam->object().findChild("MainCamera")) shake = &camera->addComponent<CameraShake>();

    low.addComponent<ButtonPressWatcher>();
    ActionFeedback& feedback = low.addComponentWith<ActionFeedback>([&](ActionFeedback& f) {
        f.bursts = Handle<EffectBursts>(bursts);
        if (moneyText) f.moneyText = Handle<UiSpring>(*moneyText);
        if (moneyIconSpring) f.moneyIcon = Handle<UiSpring>(*moneyIconSpring);
        if (shake) f.shake = Handle<CameraShake>(*shake);
        if (bagScreen) f.bag = Handle<Object>(*bagScreen);
        if (bagPicture) f.bagPicture = Handle<Object>(*bagPicture);
        f.upgradeOpener = Handle<Object>(hud.upgradeButton.object());
    });

    // The money icons of a sale spin as they fly and bump the counter as
    // they arrive.
    if (m.ui._moneyIconTemplate)
        m.ui._moneyIconTemplate->root().addComponentWith<CoinFlight>([&](CoinFlight& coin) {
            coin.flightSeconds = UIManager::ICON_FLIGHT_SECONDS;
            coin.onArrive = [f = Handle<ActionFeedback>(feedback)] {
                if (f) f->coinArrived();
            };
        });
}

} // namespace game
