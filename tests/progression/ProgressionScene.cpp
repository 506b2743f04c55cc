/*
 * Builds a small but complete game in memory for the progression tests and gives them simple
 * controls over money, videos and time. The constructor prepares the engine with a preference
 * store, log, clock and local services; build() then creates the HUD and the managers and wires
 * them together; startPlay() adds a character and starts the game. Saved values have to be in the
 * store before build(). Two scenes given the same store behave like two launches of one
 * installation, while the engine, clock and log stay separate. The remaining functions steer the
 * simulated ads or read back events and sprites.
 */
#include "ProgressionScene.h"

#include "game/screens/Screens.h"
#include "gameplay/BagManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemConfig.h"
#include "gameplay/itemInBag.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Camera.h"
#include "platform/MeshRenderer.h"
#include "platform/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/CameraController.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"
#include "support/TestAds.h"
#include "support/UiParts.h"

#include <gtest/gtest.h>

#include <cassert>
#include <sstream>

namespace progressiontest {

using testsupport::addButton;
using testsupport::addImage;
using testsupport::addText;

namespace {

// The template is built on the first call and then shared by the catalogue items of all scenes in
// the process. Changing it in one test would affect the others.
const engine::TemplateRef& heldModelTemplate() {
    static const engine::TemplateRef model = [] {
        engine::TemplateRef t = engine::makeTemplate("dumbbell");
        t->root().addComponent<engine::MeshRenderer>().mesh = "dumbbell";
        return t;
    }();
    return model;
}

} // namespace

// Tests rely on these exact numbers. The gain is the index plus one. Costs for items 0 to 3 come
// from the table, and from item 4 on they rise by 500: item 4 costs 2000, item 5 costs 2500 and
// item 11 costs 5500. The list is new on each call, so scenes do not share item objects.
std::vector<itemDataRef> testCatalogue() {
    std::vector<itemDataRef> list;
    for (int i = 0; i < 12; ++i) {
        auto item = std::make_shared<itemData>();
        item->ID = i;
        item->name = "Item " + std::to_string(i);
        item->muscleGain = static_cast<float>(i + 1);
        item->image = engine::makeSprite("item_" + std::to_string(i));
        item->model = heldModelTemplate();
        static constexpr float FIRST_COSTS[] = {0.0f, 100.0f, 250.0f, 1500.0f};
        // The index test keeps the table from being read past its four entries and makes the
        // formula start at 2000 for item 4.
        item->cost = i < 4 ? FIRST_COSTS[i] : 2000.0f + 500.0f * static_cast<float>(i - 4);
        list.push_back(std::move(item));
    }
    return list;
}

// A null store means a fresh install, so an empty one is created. Passing another scene's store
// keeps its saved values, which is how the restart tests work.
ProgressionScene::ProgressionScene(std::shared_ptr<engine::MemoryPreferenceStore> store)
    : prefs(store ? std::move(store) : std::make_shared<engine::MemoryPreferenceStore>()),
      log(std::make_shared<engine::CapturingLogSink>()),
      clock(std::make_shared<engine::ManualClock>()) {
    // Store, log and clock are replaced before the services are installed and before build()
    // creates a component, so the code that starts later works with the test versions.
    engine.setPrefs(prefs);
    engine.log().setSink(log);
    engine.setClock(clock);
    // A fixed seed makes random waits and draws the same on each execution. Tests may seed again.
    engine.random().seed(20260101);
    services = engine::installLocalServices(engine);
    // Videos are loaded without delay but stay on screen for one second. That second lets a test
    // act while a video is showing, as the late free unlock does.
    services.ads->setLoadLatency(0.0);
    services.ads->setShowSeconds(1.0);
}

ProgressionScene::~ProgressionScene() = default;

// Creates the parts in order of dependence: widgets first, then the managers that hold handles to
// them. The character is left out on purpose, so tests can check behaviour without one or choose
// when it arrives. Call it once for each scene, after saving the preferences.
void ProgressionScene::build(const UpgradeTables& tables) {
    // Camera rig with the main camera under it.
    engine::Object& rig = engine.createObject("CameraRig");
    cam = &rig.addComponent<CameraController>();
    rig.createChild("Main Camera").addComponent<engine::Camera>().isMain = true;

    // The gameplay HUD.
    engine::Object& hud = engine.createObject("HUD");
    engine::Object& current = hud.createChild("CurrentItem");
    current.addComponent<engine::Button>();
    currentWidget = &current.addComponent<itemConfig>();
    engine::Object& next = hud.createChild("NextItem");
    nextWidget = &next.addComponent<itemConfig>();
    buyGroup = &hud.createChild("BuyGroup");
    buyItem = &addButton(*buyGroup, "Buy");
    costNextItem = &addText(*buyGroup, "Cost");
    freeItemButton = &hud.createChild("FreeItem");
    ratePopup = &hud.createChild("RatePopup");
    // Pop-ups and panels start closed, so an active one in a test was opened by the code under
    // test.
    ratePopup->setActive(false);
    noAdsPopUp = &hud.createChild("NoAds");
    noAdsPopUp->setActive(false);

    engine::Object& gameObject = engine.createObject("GameManager");
    game = &gameObject.addComponentWith<GameManager>([&](GameManager& g) {
        g._cam = engine::Handle<CameraController>(cam);
        g._uiGamePlay = engine::Handle<engine::Object>(hud);
    });
    ui = &engine.createObject("UIManager").addComponent<UIManager>();
    // The notice for a missing video was created with the HUD above, because the ad manager is
    // handed a reference to it here.
    ads = &engine.createObject("AdManager").addComponentWith<AdManager>([&](AdManager& a) { testsupport::quietTestAds(a, *noAdsPopUp); });
    analytics = &engine.createObject("AnalyticsController").addComponent<AnalyticsController>();

    items = &engine.createObject("ItemManager").addComponentWith<ItemManager>([&](ItemManager& m) {
        m._itemDataList = testCatalogue();
        m._currentItem = engine::Handle<itemConfig>(currentWidget);
        m._nextItem = engine::Handle<itemConfig>(nextWidget);
        m._costNextItem = engine::Handle<engine::Text>(costNextItem);
        m._freeItemButton = engine::Handle<engine::Object>(freeItemButton);
        m._ratePopup = engine::Handle<engine::Object>(ratePopup);
        m._buyItem = engine::Handle<engine::Button>(buyItem);
        m._notAvaiable = engine::makeSprite("buy_locked");
        m._avaiable = engine::makeSprite("buy_available");
    });

    // Upgrade panel: three rows, a badge with its count.
    uiBottom = &hud.createChild("Bottom");
    uiMiddle = &hud.createChild("Middle");
    upgradePanel = &hud.createChild("UpgradePanel");
    upgradePanel->setActive(false);
    badge = &hud.createChild("Badge");
    badgeText = &addText(*badge, "Count");
    // Starts from an empty list so that the positions match the three rows created next.
    rows.clear();
    // The order lift speed, earn, offline is also the order in which the rows reach the upgrade
    // manager, so it has to match the manager's use of them.
    for (const char* name : {"LiftSpeedRow", "EarnRow", "AfkRow"}) {
        engine::Object& rowObject = upgradePanel->createChild(name);
        itemUpgrade& row = rowObject.addComponentWith<itemUpgrade>([&](itemUpgrade& r) {
            r._itemText = engine::Handle<engine::Text>(addText(rowObject, "Value"));
            r._costText = engine::Handle<engine::Text>(addText(rowObject, "Cost"));
            r._buy = engine::Handle<engine::Button>(addButton(rowObject, "Buy"));
            r._free = engine::Handle<engine::Button>(addButton(rowObject, "Free"));
            r._lockUpgrade = engine::makeSprite("upgrade_locked");
            r._avaiableUpgrade = engine::makeSprite("upgrade_available");
        });
        rows.push_back(&row);
    }
    upgrades = &engine.createObject("UpgradeManager").addComponentWith<UpgradeManager>([&](UpgradeManager& u) {
        for (itemUpgrade* row : rows) u._upgradeButton.emplace_back(row);
        u._upgrade = engine::Handle<engine::Object>(upgradePanel);
        u._uiBottom = engine::Handle<engine::Object>(uiBottom);
        u._uiMiddle = engine::Handle<engine::Object>(uiMiddle);
        u._notiUpgradeText = engine::Handle<engine::Text>(badgeText);
        // The three tables come from the caller, so a test can supply its own upgrade data without
        // touching the wiring.
        u.jsonLiftSpeedData = tables.liftSpeed;
        u.jsonEarnData = tables.earn;
        u.jsonAFKData = tables.afk;
    });

    // Offers: HUD buttons, the pop-ups (closed), the next-item and offline pop-ups.
    offerButtons.clear();
    offerPopUps.clear();
    // The order has to match the values of OfferController::ID_BTN, because the tests and the
    // controller's lists go by position. The names only label the objects.
    for (const char* name : {"X2", "AUTO", "DUAL"}) {
        offerButtons.push_back(&addButton(hud, std::string("Offer") + name));
        engine::Object& popUp = hud.createChild(std::string("PopUp") + name);
        popUp.setActive(false);
        offerPopUps.push_back(&popUp);
    }
    offerObjectPopUp = &hud.createChild("OfferObjectPopUp");
    engine::Image& oldIcon = addImage(*offerObjectPopUp, "OldIcon");
    engine::Image& newIcon = addImage(*offerObjectPopUp, "NewIcon");
    oldGain = &addText(*offerObjectPopUp, "OldGain");
    newGain = &addText(*offerObjectPopUp, "NewGain");
    offerObjectPopUp->setActive(false);
    afkPopUp = &hud.createChild("AfkPopUp");
    afkText = &addText(*afkPopUp, "Amount");
    afkPopUp->setActive(false);
    // The lists are passed on in creation order, so a position means the same offer in the scene
    // and in the controller.
    offers = &engine.createObject("OfferController").addComponentWith<OfferController>([&](OfferController& o) {
        for (engine::Button* b : offerButtons) o._offerBtns.emplace_back(b);
        for (engine::Object* p : offerPopUps) o._popupOffer.emplace_back(p);
        o._offerObjectPopUp = engine::Handle<engine::Object>(offerObjectPopUp);
        o._oldIcon = engine::Handle<engine::Image>(oldIcon);
        o._newIcon = engine::Handle<engine::Image>(newIcon);
        o._oldGain = engine::Handle<engine::Text>(oldGain);
        o._newGain = engine::Handle<engine::Text>(newGain);
        o._aFKpopUp = engine::Handle<engine::Object>(afkPopUp);
        o._textAfKDes = engine::Handle<engine::Text>(afkText);
    });

    // The bag: a closed screen, its grid and details, and the game's own
    // cell template.
    _cellTemplate = game::bagCellTemplate();
    bagScreen = &hud.createChild("Bag");
    // Closed before the bag component is added below, so the bag first comes to life when a test
    // opens the screen and not during build().
    bagScreen->setActive(false);
    bagGrid = &bagScreen->createChild("Grid");
    engine::Image& bagIcon = addImage(*bagScreen, "SelectedIcon");
    bagFunction = &addButton(*bagScreen, "Function");
    bagFunctionText = &addText(bagFunction->object(), "Label");
    bagName = &addText(*bagScreen, "Name");
    bagGain = &addText(*bagScreen, "Gain");
    // The component sits on the screen object itself, so activating that object is what opens the
    // bag. Its grid is a child and closes with it.
    bag = &bagScreen->addComponentWith<BagManager>([&](BagManager& b) {
        b._itemInBagTemplate = _cellTemplate;
        b._itemListManager = engine::Handle<engine::Object>(bagGrid);
        // The three sprites carry different names so that a test can tell the button's state from
        // spriteOf alone.
        b._selectedSprite = engine::makeSprite("function_equip");
        b._buySprite = engine::makeSprite("function_buy");
        b._equippedSprite = engine::makeSprite("function_equipped");
        b._iconSelectedItem = engine::Handle<engine::Image>(bagIcon);
        b._buttonFunction = engine::Handle<engine::Button>(bagFunction);
        b._buttonFuncText = engine::Handle<engine::Text>(bagFunctionText);
        b._nameItem = engine::Handle<engine::Text>(bagName);
        b._gainText = engine::Handle<engine::Text>(bagGain);
    });
}

// Makes the smallest character the controller can work with: an avatar, two body meshes, two hands
// and a head. It is separate from build() because the start functions differ in when it appears.
void ProgressionScene::buildCharacter() {
    engine::Object& root = engine.createObject("Player");
    engine::Object& avatar = root.createChild("Avatar");
    engine::Object& body0 = avatar.createChild("Body0");
    engine::Object& body1 = avatar.createChild("Body1");
    engine::Object& leftHand = avatar.createChild("LeftHand");
    engine::Object& rightHand = avatar.createChild("RightHand");
    engine::Object& head = avatar.createChild("Head");
    auto& mesh0 = body0.addComponent<engine::SkinnedMeshRenderer>();
    auto& mesh1 = body1.addComponent<engine::SkinnedMeshRenderer>();
    // Each mesh gets one blend shape before the controller receives it, so there is a weight to
    // set when muscle is gained.
    mesh0.setBlendShapeCount(1);
    mesh1.setBlendShapeCount(1);
    auto& headRenderer = head.addComponent<engine::MeshRenderer>();
    player = &root.addComponentWith<PlayerController>([&](PlayerController& p) {
        p._avatar = engine::Handle<engine::Object>(avatar);
        p._leftHand = engine::Handle<engine::Object>(leftHand);
        p._rightHand = engine::Handle<engine::Object>(rightHand);
        // The controller holds the head as a general renderer, so the pointer is converted to the
        // base type before the handle is made from it.
        p._playerHead = engine::Handle<engine::Renderer>(static_cast<engine::Renderer*>(&headRenderer));
        p._blendShapes.emplace_back(&mesh0);
        p._blendShapes.emplace_back(&mesh1);
    });
}

// The first frame lets the managers finish their start, and the second does the same for the new
// character. Only then does the game start, the usual order for a player who waits at the menu. It
// needs build() to have run.
void ProgressionScene::startPlay() {
    engine::runFixedFrames(engine, 1);
    buildCharacter();
    engine::runFixedFrames(engine, 1);
    game->StartGame(player, "Tester");
}

// The same start without a single frame, so neither the managers nor the character have had their
// first-frame step when StartGame is called.
void ProgressionScene::startPlayBeforeFirstFrame() {
    buildCharacter();
    game->StartGame(player, "Tester");
}

// Goes through the game manager and not straight to the preferences, so whatever reacts to a money
// change, such as the buy button's picture, is updated as in play.
void ProgressionScene::setMoney(float value) { game->currentMoney(value); }
float ProgressionScene::money() const { return game->currentMoney(); }

// Prepares the next video only, so call it before the action that requests one. It does not make
// the network reachable again after noVideoReady.
void ProgressionScene::nextVideoWatched() {
    services.ads->setFill(true);
    services.ads->queueOutcome(engine::ShowOutcome::Completed);
}

// An ad is available and is shown, but it ends without a reward. This differs from noVideoReady,
// where nothing is shown at all.
void ProgressionScene::nextVideoClosedEarly() {
    services.ads->setFill(true);
    services.ads->queueOutcome(engine::ShowOutcome::ClosedEarly);
}

// Offline, the network has no video ready, whatever it had loaded.
void ProgressionScene::noVideoReady() { engine.app().setNetworkReachable(false); }

// Runs frames until the video has left the screen, then two more so that the reward and what
// follows from it can be handled. The limit of 600 frames keeps a video that never ends from
// hanging the test. With no video showing, only the two extra frames run.
void ProgressionScene::finishVideo() {
    for (int i = 0; i < 600 && services.ads->showing(); ++i) engine::runFixedFrames(engine, 1);
    engine::runFixedFrames(engine, 2);
}

// Names come back in the order of sending, which lets tests take the count before an action and
// look up the new events by position.
std::vector<std::string> ProgressionScene::eventNames() const { return services.events->eventNames(); }

// Reads a parameter of the most recent event with the given name. An empty result can mean that
// the event was not sent or that it lacks the parameter, so compare with a text that is not empty.
// A number is printed with the stream's default format, so 10.0 becomes "10".
std::string ProgressionScene::lastEventParameter(const std::string& event, const std::string& name) const {
    // The events are kept in a local copy because the value pointer found below points into it and
    // must stay valid until the text is made.
    const std::vector<engine::StoredEvent> all = services.events->all();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->name != event) continue;
        const engine::EventParameterValue* value = it->find(name);
        // The search stops at the newest match even when the parameter is missing there, so an
        // older event cannot supply a stale value.
        if (!value) return "";
        if (const auto* text = std::get_if<std::string>(value)) return *text;
        std::ostringstream out;
        // The value has to be a double if it is not text. Another type would make std::get throw
        // and fail the test.
        out << std::get<double>(*value);
        return out.str();
    }
    return "";
}

// Gives an empty name when the button has no graphic or the graphic has no sprite, so a missing
// picture shows up as a failed comparison and not as a crash.
std::string ProgressionScene::spriteOf(const engine::Button& button) {
    const engine::Image* image = button.targetGraphic.get();
    return image && image->sprite ? image->sprite->name : "";
}

} // namespace progressiontest
