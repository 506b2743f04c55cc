/*
 * Builds one running scene in which the core loop's managers are wired to each other through real
 * HUD objects, and drives it in fixed frames. The constructor first sets the engine's store, log,
 * random source and services, then makes the templates, camera and HUD, and last the managers,
 * whose setup functions receive handles to those HUD objects. No frame runs during construction,
 * so a test can still put saved values in the store before the managers' first frame. The
 * character is separate: player stays null until buildPlayer or startPlaying, and the helpers for
 * lifts and the animator need it.
 */
#include "CoreScene.h"
#include "support/Models.h"

#include "game/screens/Screens.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Camera.h"
#include "platform/MeshRenderer.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/CameraController.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"
#include "support/TestAds.h"
#include "support/UiParts.h"

namespace coretest {

using testsupport::addButton;
using testsupport::addImage;
using testsupport::addText;

engine::TemplateRef makeIconTemplate(float speed, float lifeTime) {
    engine::TemplateRef t = engine::makeTemplate("iconMuscleFly");
    t->root().addComponent<engine::Image>();
    t->root().createChild("label").addComponent<engine::Text>();
    iconMuscleFly& icon = t->root().addComponent<iconMuscleFly>();
    // Speed and life are set on the template's own component, so they are in place before an icon
    // is made from it. The scene uses a life of 1 s, which is why tests wait 1.1 s for icons to
    // fade.
    icon._speed = speed;
    icon._lifeTime = lifeTime;
    return t;
}

// Each call makes a new shared item, so two items with equal values are still different pointers.
// The picture's name comes from the item's name, "dumbbell" giving "dumbbell_picture".
itemDataRef makeItem(const std::string& name, float gain, float cost, const engine::TemplateRef& model) {
    auto item = std::make_shared<itemData>();
    item->name = name;
    item->muscleGain = gain;
    item->cost = cost;
    item->model = model;
    item->image = engine::makeSprite(name + "_picture");
    return item;
}

CoreScene::CoreScene() {
    // The store and log go in before any manager exists, so whatever the managers read, save or
    // log goes through the ones the tests inspect.
    engine.setPrefs(prefs);
    engine.log().setSink(log);
    // A fixed seed makes the random scatter of the gain icons the same on each run.
    engine.random().seed(7);
    // The width of 1000 is what the icon tests build on: a fifth of it is 200, their limit for the
    // sideways scatter.
    engine.app().setScreenSize(1000, 2000);
    services = engine::installLocalServices(engine);
    // With no load delay and a show of 0.5 s, a video takes about 30 frames of 1/60 s.
    services.ads->setLoadLatency(0.0);
    services.ads->setShowSeconds(0.5);

    dumbbell = engine::makeTemplate("dumbbell");
    dumbbell->root().addComponent<engine::MeshRenderer>().mesh = "dumbbell";
    iconTemplate = makeIconTemplate(300.0f, 1.0f);
    moneyIcon = engine::makeTemplate("moneyIcon");
    moneyIcon->root().addComponent<engine::Image>();

    engine::Object& rig = engine.createObject("CameraRig");
    camera = &rig.addComponent<CameraController>();
    // The camera sits on a child, so moving the rig or giving it a new parent carries the main
    // camera along.
    rig.createChild("Main Camera").addComponent<engine::Camera>().isMain = true;
    pool = &engine.createObject("ObjectPooling").addComponent<ObjectPooling>();

    // The gameplay HUD.
    uiGamePlay = &engine.createObject("UIGamePlay");
    // The middle of the 1000 by 2000 screen. The icon tests measure their offsets from this point.
    uiGamePlay->setPosition(glm::vec3(500.0f, 1000.0f, 0.0f));
    engine::UIElement& uiMain = uiGamePlay->addComponent<engine::UIElement>();
    uiMain.raycastTarget = false;
    liftListen = &uiGamePlay->createChild("LiftListen");
    hand = &uiGamePlay->createChild("Hand");
    disconnectPopUp = &engine.createObject("DisconnectPopUp");
    // Starts hidden, so a test that finds it active knows the game manager has shown it.
    disconnectPopUp->setActive(false);
    moneyText = &addText(*uiGamePlay, "Money");
    weightText = &addText(*uiGamePlay, "Weight");
    // The game's item widgets, both with a button and a timer.
    currentWidget = &game::itemWidget(*uiGamePlay, "CurrentItem", {230.0f, 470.0f}, true, true);
    nextWidget = &game::itemWidget(*uiGamePlay, "NextItem", {770.0f, 470.0f}, true, true);
    engine::Object& buyGroup = uiGamePlay->createChild("BuyGroup");
    buyItem = &addButton(buyGroup, "Buy");
    engine::Text& cost = addText(buyGroup, "Cost");
    engine::Object& freeItem = uiGamePlay->createChild("FreeItem");
    engine::Object& ratePopup = uiGamePlay->createChild("RatePopup");
    ratePopup.setActive(false);
    engine::Object& noAds = uiGamePlay->createChild("NoAds");
    noAds.setActive(false);

    engine::Object& gm = engine.createObject("GameManager");
    // The setup function captures the constructor's locals by reference, so it has to run within
    // this call. The same holds for the managers below.
    game = &gm.addComponentWith<GameManager>([&](GameManager& g) {
        g._uiGamePlay = engine::Handle<engine::Object>(uiGamePlay);
        g._liftListen = engine::Handle<engine::Object>(liftListen);
        g._disconnectPopUp = engine::Handle<engine::Object>(disconnectPopUp);
        g._hand = engine::Handle<engine::Object>(hand);
        g._cam = engine::Handle<CameraController>(camera);
        g._iconMuscleFly = iconTemplate;
    });
    ui = &engine.createObject("UIManager").addComponentWith<UIManager>([&](UIManager& u) {
        u._moneyText = engine::Handle<engine::Text>(moneyText);
        u._weightText = engine::Handle<engine::Text>(weightText);
        u._uiMain = engine::Handle<engine::UIElement>(uiMain);
        u._moneyIconTemplate = moneyIcon;
    });
    ads = &engine.createObject("AdManager").addComponentWith<AdManager>([&](AdManager& a) { testsupport::quietTestAds(a, noAds); });
    analytics = &engine.createObject("AnalyticsController").addComponent<AnalyticsController>();

    items = &engine.createObject("ItemManager").addComponentWith<ItemManager>([&](ItemManager& m) {
        // The first item is free and gains 10 per lift. The next costs 100, which is the price
        // that decides the look of the Buy control. All three share one model because the tests
        // tell items apart by their data.
        m._itemDataList = {makeItem("dumbbell", 10.0f, 0.0f, dumbbell), makeItem("kettlebell", 25.0f, 100.0f, dumbbell),
                           makeItem("barbell", 60.0f, 1000.0f, dumbbell)};
        m._currentItem = engine::Handle<itemConfig>(currentWidget);
        m._nextItem = engine::Handle<itemConfig>(nextWidget);
        m._costNextItem = engine::Handle<engine::Text>(cost);
        m._freeItemButton = engine::Handle<engine::Object>(freeItem);
        m._ratePopup = engine::Handle<engine::Object>(ratePopup);
        m._buyItem = engine::Handle<engine::Button>(buyItem);
        // The tests recognise the state of the Buy control by these sprite names, so a change here
        // has to be made there too.
        m._notAvaiable = engine::makeSprite("buy_locked");
        m._avaiable = engine::makeSprite("buy_available");
    });

    engine::Object& panel = uiGamePlay->createChild("UpgradePanel");
    panel.setActive(false);
    engine::Object& badge = uiGamePlay->createChild("Badge");
    badgeText = &addText(badge, "Count");
    engine::Object& bottom = uiGamePlay->createChild("Bottom");
    engine::Object& middle = uiGamePlay->createChild("Middle");
    // The order of the names is the order of the rows, and the upgrade manager receives them in
    // that order below.
    for (const char* name : {"LiftSpeedRow", "EarnRow", "AfkRow"}) {
        engine::Object& rowObject = panel.createChild(name);
        rows.push_back(&rowObject.addComponentWith<itemUpgrade>([&](itemUpgrade& r) {
            // Each part is created under its row at the moment its handle is filled, so a row
            // refers only to its own texts and buttons.
            r._itemText = engine::Handle<engine::Text>(addText(rowObject, "Value"));
            r._costText = engine::Handle<engine::Text>(addText(rowObject, "Cost"));
            r._buy = engine::Handle<engine::Button>(addButton(rowObject, "Buy"));
            r._free = engine::Handle<engine::Button>(addButton(rowObject, "Free"));
            r._lockUpgrade = engine::makeSprite("upgrade_locked");
            r._avaiableUpgrade = engine::makeSprite("upgrade_available");
        }));
    }
    upgrades = &engine.createObject("UpgradeManager").addComponentWith<UpgradeManager>([&](UpgradeManager& u) {
        for (itemUpgrade* row : rows) u._upgradeButton.emplace_back(row);
        u._upgrade = engine::Handle<engine::Object>(panel);
        u._uiBottom = engine::Handle<engine::Object>(bottom);
        u._uiMiddle = engine::Handle<engine::Object>(middle);
        u._notiUpgradeText = engine::Handle<engine::Text>(badgeText);
        // The second steps cost 50, 40 and 500. An amount from 40 to just under 50 therefore
        // reaches only the earnings step, and nothing below 500 reaches the last track.
        u.jsonLiftSpeedData = R"([{"value": 2, "cost": 0}, {"value": 1, "cost": 50}])";
        u.jsonEarnData = R"([{"value": 1, "cost": 0}, {"value": 3, "cost": 40}])";
        u.jsonAFKData = R"([{"value": 1, "cost": 0}, {"value": 2, "cost": 500}])";
    });

    std::vector<engine::Button*> offerButtons;
    std::vector<engine::Object*> offerPopUps;
    // A button and its pop-up are pushed in the same round, so equal positions in the two lists
    // belong to the same offer.
    for (const char* name : {"X2", "AUTO", "DUAL"}) {
        offerButtons.push_back(&addButton(*uiGamePlay, std::string("Offer") + name));
        engine::Object& popUp = uiGamePlay->createChild(std::string("PopUp") + name);
        popUp.setActive(false);
        offerPopUps.push_back(&popUp);
    }
    engine::Object& offerObject = uiGamePlay->createChild("OfferObjectPopUp");
    engine::Image& oldIcon = addImage(offerObject, "OldIcon");
    engine::Image& newIcon = addImage(offerObject, "NewIcon");
    engine::Text& oldGain = addText(offerObject, "OldGain");
    engine::Text& newGain = addText(offerObject, "NewGain");
    offerObject.setActive(false);
    engine::Object& afk = uiGamePlay->createChild("AfkPopUp");
    engine::Text& afkText = addText(afk, "Amount");
    afk.setActive(false);
    // The lists are copied into handles here. The local vectors end with the constructor, while
    // the objects they point to belong to the engine.
    offers = &engine.createObject("OfferController").addComponentWith<OfferController>([&](OfferController& o) {
        for (engine::Button* b : offerButtons) o._offerBtns.emplace_back(b);
        for (engine::Object* p : offerPopUps) o._popupOffer.emplace_back(p);
        o._offerObjectPopUp = engine::Handle<engine::Object>(offerObject);
        o._oldIcon = engine::Handle<engine::Image>(oldIcon);
        o._newIcon = engine::Handle<engine::Image>(newIcon);
        o._oldGain = engine::Handle<engine::Text>(oldGain);
        o._newGain = engine::Handle<engine::Text>(newGain);
        o._aFKpopUp = engine::Handle<engine::Object>(afk);
        o._textAfKDes = engine::Handle<engine::Text>(afkText);
    });
}

// Members are destroyed in reverse order of declaration, so the engine goes before the store and
// the log it was given.
CoreScene::~CoreScene() = default;

// Without an argument the game's own setup is built from the "male" model. Each call creates
// another "World" object and points player at the new character, so an earlier character should go
// through removePlayer first.
PlayerController& CoreScene::buildPlayer(engine::AnimatorControllerRef animation) {
    // The game's own character, as its world builder makes it.
    engine::Object& world = engine.createObject("World");
    const auto& models = *testsupport::shippedModels();
    player = &game::buildCharacter(world, "Player", models, "male",
                                   animation ? animation : CharacterAnimation::build(&models.get("male")));
    return *player;
}

PlayerController& CoreScene::startPlaying(const std::string& name) {
    PlayerController& p = buildPlayer();
    engine.tick(engine::FIXED_STEP); // first frames of the managers and the character
    // Play starts only after a frame has run, so the managers have already loaded their saved
    // values. Anything a test wants loaded on that frame has to be in the store before this call.
    game->StartGame(&p, name);
    return p;
}

void CoreScene::removePlayer() {
    // Play put the rig under the character, and destroying a parent takes its children along.
    // Detaching it first keeps the camera pointer usable for the next character.
    camera->object().setParent(nullptr, true);
    player->object().destroy();
    // The frame lets the removal finish before the pointer is cleared and a test builds another
    // character.
    engine.tick(engine::FIXED_STEP);
    player = nullptr;
}

void CoreScene::takeOffer(int id) {
    services.ads->setFill(true);
    // The outcome is queued before the offer is called, so the show that follows ends as watched
    // to the end.
    services.ads->queueOutcome(engine::ShowOutcome::Completed);
    engine::runFixedFrames(engine, 2); // the rewarded video loads
    offers->OfferCall(id);
    // The limit of 600 frames is 10 s against a show of 0.5 s, so a video that never closes cannot
    // hang the test. Reaching the limit reports nothing here, so the caller has to check that the
    // offer took effect.
    for (int i = 0; i < 600 && services.ads->showing(); ++i) engine.tick(engine::FIXED_STEP);
    // Two more frames give the reward time to reach the game after the video has closed.
    engine::runFixedFrames(engine, 2);
}

// Needs a character in the scene whose avatar carries an animator, as both pointers are used
// without a check.
engine::Animator& CoreScene::animator() { return *player->avatar()->getComponent<engine::Animator>(); }

void CoreScene::finishLift(double limit) {
    // The limit is counted on the engine's clock, so it means simulated seconds. With no lift in
    // progress the loop ends at once and the check passes.
    const double end = engine.time().time() + limit;
    while (player->isLifting() && engine.time().time() < end) engine.tick(engine::FIXED_STEP);
    // A fatal assertion in a helper leaves only the helper. The calling test is marked as failed
    // but runs on.
    ASSERT_FALSE(player->isLifting()) << "the lift did not complete within " << limit << " s";
}

std::vector<iconMuscleFly*> CoreScene::activeIcons() const {
    std::vector<iconMuscleFly*> out;
    // The false argument leaves out inactive objects, so icons that have faded and wait to be used
    // again are not counted.
    uiGamePlay->getComponentsInChildren<iconMuscleFly>(out, false);
    return out;
}

} // namespace coretest
