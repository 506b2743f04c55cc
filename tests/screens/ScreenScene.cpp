/*
 * Builds a small but complete game scene in its constructor and can then put one of its two
 * characters into play. Construction runs from the things referred to towards those that refer to
 * them: HUD elements, camera rig and characters come first, then the managers, whose setup
 * functions receive handles to them. The engine owns the objects, and the scene keeps plain
 * pointers for tests to use. No frame runs during construction, so a test can still change saved
 * preferences or add objects before the managers see their first frame.
 */
#include "ScreenScene.h"
#include "support/Models.h"

#include "core/CharacterAnimation.h"
#include "core/ObjectPooling.h"
#include "core/itemData.h"
#include "game/screens/Screens.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Camera.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"
#include "screens/CameraController.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"

namespace {

// The id also goes into the item's name and its model template's name, so id 2 gives "item 2" and
// "dumbbell 2" and a test can tell the items apart.
itemDataRef makeItem(int id, float gain, float cost) {
    auto item = std::make_shared<itemData>();
    item->ID = id;
    item->muscleGain = gain;
    item->cost = cost;
    item->name = "item " + std::to_string(id);
    item->model = engine::makeTemplate("dumbbell " + std::to_string(id));
    return item;
}

// Makes an object with one component and returns that component. A null parent gives a top-level
// object. The reference stays valid only while the engine keeps the object.
template <class T>
T& uiObject(engine::Engine& e, engine::Object* parent, const std::string& name) {
    engine::Object& o = parent ? parent->createChild(name) : e.createObject(name);
    return o.addComponent<T>();
}

} // namespace

ScreenScene::ScreenScene() {
    engine.log().setSink(log);

    engine::Object& ui = engine.createObject("hud layer");
    ui.setPosition(glm::vec3(540.0f, 960.0f, 0.0f));
    uiMain = &ui.addComponent<engine::UIElement>();
    uiMain->raycastTarget = false; // the layer itself does not block the 3D view
    moneyText = &uiObject<engine::Text>(engine, &ui, "money");
    moneyText->object().setPosition(glm::vec3(900.0f, 1800.0f, 0.0f));
    weightText = &uiObject<engine::Text>(engine, &ui, "weight");
    heighText = &uiObject<engine::Text>(engine, &ui, "height");
    heightMaxText = &uiObject<engine::Text>(engine, &ui, "best height");
    line = &uiObject<engine::UIElement>(engine, &ui, "line");
    lineMax = &uiObject<engine::UIElement>(engine, &ui, "best line");
    lineMax->object().setActive(false);
    // The casts give the list a single element type, as it mixes text and plain element pointers.
    // Like the layer above, these elements must not catch touches meant for the 3D view.
    for (engine::UIElement* e : {static_cast<engine::UIElement*>(moneyText), static_cast<engine::UIElement*>(weightText),
                                 static_cast<engine::UIElement*>(heighText),
                                 static_cast<engine::UIElement*>(heightMaxText), line, lineMax})
        e->raycastTarget = false;

    moneyIcon = engine::makeTemplate("money icon");
    moneyIcon->root().addComponent<engine::UIElement>().raycastTarget = false;
    moneyIcon->root().setActive(false);

    engine::Object& rigObject = engine.createObject("camera rig");
    rig = &rigObject.addComponent<CameraController>();
    // The camera is a child of the rig, so it follows wherever the rig controller moves.
    engine::Object& cameraObject = rigObject.createChild("main camera");
    camera = &cameraObject.addComponent<engine::Camera>();
    camera->isMain = true;

    // The index is the model's identity throughout the tests: 0 is male and 1 is female, and the
    // saved player model uses the same numbers.
    models[0] = &makeCharacter("male", true);
    models[1] = &makeCharacter("female", false);

    engine::Object& managers = engine.createObject("managers");
    game = &managers.addComponentWith<GameManager>([&](GameManager& g) { g._cam = engine::Handle<CameraController>(rig); });
    // One level per track: a lift interval long enough that no automatic
    // lift comes during a test, earnings x1.
    std::vector<engine::Handle<itemUpgrade>> rows;
    // The order matches the three tracks set below: lift speed, earnings, then afk.
    for (const char* name : {"lift speed row", "earn row", "afk row"})
        rows.emplace_back(managers.createChild(name).addComponent<itemUpgrade>());
    managers.addComponentWith<UpgradeManager>([&](UpgradeManager& u) {
        u._upgradeButton = rows;
        u.jsonLiftSpeedData = R"([{"value": 1000, "cost": 10}])";
        u.jsonEarnData = R"([{"value": 1, "cost": 10}])";
        u.jsonAFKData = R"([{"value": 1, "cost": 10}])";
    });
    managers.addComponent<OfferController>();
    // Ids equal list positions. The costs are 0, 50 and 400, and the middle one comes from the
    // shared constant so tests can refer to it without repeating the number.
    items = &managers.addComponentWith<ItemManager>([](ItemManager& m) {
        m._itemDataList = {makeItem(0, 1.0f, 0.0f), makeItem(1, 2.0f, ITEM_1_COST), makeItem(2, 5.0f, 400.0f)};
    });
    pool = &managers.addComponent<ObjectPooling>();
    managers.addComponent<AdManager>();
    managers.addComponent<AnalyticsController>();
    // Each handle set here points to something built earlier in this constructor, so this block
    // cannot move above the HUD elements or the icon template.
    hud = &managers.addComponentWith<UIManager>([&](UIManager& h) {
        h._moneyText = engine::Handle<engine::Text>(moneyText);
        h._weightText = engine::Handle<engine::Text>(weightText);
        h._uiMain = engine::Handle<engine::UIElement>(uiMain);
        h._moneyIconTemplate = moneyIcon;
        h._line = engine::Handle<engine::UIElement>(line);
        h._lineMax = engine::Handle<engine::UIElement>(lineMax);
        h._heighText = engine::Handle<engine::Text>(heighText);
        h._heightMaxText = engine::Handle<engine::Text>(heightMaxText);
    });
}

// The game's own character, as its world builder makes it, 10 m in front
// of the camera rig.
PlayerController& ScreenScene::makeCharacter(const std::string& name, bool active) {
    // Runs once per character, so the scene holds two separate objects called "World", each with
    // one character under it.
    engine::Object& world = engine.createObject("World");
    const auto& models = *testsupport::shippedModels();
    PlayerController& player =
        game::buildCharacter(world, name, models, name, CharacterAnimation::build(&models.get(name)));
    player.object().setPosition(glm::vec3(0.0f, 0.0f, 10.0f));
    player.object().setActive(active);
    return player;
}

// Goes straight to the game manager without a creation screen. The index must be 0 or 1, because
// the other model is found as 1 - index: starting with 1 hides model 0. The models are switched
// first, so the chosen one is active when play starts.
PlayerController& ScreenScene::startPlay(int index, const std::string& name) {
    PlayerController& p = *models[index];
    models[index]->object().setActive(true);
    models[1 - index]->object().setActive(false);
    game->StartGame(&p, name);
    return p;
}
