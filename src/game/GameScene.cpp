#include "game/GameScene.h"

#include "core/AnimController.h"
#include "core/CharacterAnimation.h"
#include "core/GameManager.h"
#include "core/ObjectPooling.h"
#include "core/PlayerController.h"
#include "core/iconMuscleFly.h"
#include "core/itemConfig.h"
#include "game/SceneNames.h"
#include "game/screens/SettingsPanel.h"
#include "platform/Animator.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/MeshRenderer.h"
#include "platform/SkinnedMeshRenderer.h"
#include "platform/UIOpenCloseAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnchor.h"
#include "platform/ui/UIElement.h"
#include "progression/BagManager.h"
#include "progression/ItemManager.h"
#include "progression/OfferController.h"
#include "progression/UpgradeManager.h"
#include "progression/itemInBag.h"
#include "progression/itemUpgrade.h"
#include "screens/CameraController.h"
#include "screens/RateController.h"
#include "screens/SelectPlayerController.h"
#include "screens/TutorialController.h"
#include "screens/TweenAutoStart.h"
#include "screens/UIManager.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"

#include <map>

namespace game {

using engine::Handle;
using engine::Object;
using glm::vec2;
using glm::vec3;
using glm::vec4;
namespace n = names;

namespace {

// ---- Look --------------------------------------------------------------------
// Sprites are named; the renderer resolves the names. Colours are RGBA.
const vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const vec4 GOLD{1.0f, 0.85f, 0.25f, 1.0f};
const vec4 DARK{0.08f, 0.09f, 0.12f, 0.88f};
const vec4 DIM{0.0f, 0.0f, 0.0f, 0.55f};

engine::SpriteRef sprite(const std::string& name) {
    static std::map<std::string, engine::SpriteRef> cache;
    auto& s = cache[name];
    if (!s) s = engine::makeSprite(name);
    return s;
}

// ---- UI building blocks --------------------------------------------------------
// Every UI object is placed by its centre, in screen pixels.

Object& uiObject(Object& parent, const std::string& name, vec2 centre, vec2 size, bool blocksPointer = false) {
    Object& o = parent.createChild(name);
    o.setPosition({centre, 0.0f});
    o.addComponentWith<engine::UIElement>([&](engine::UIElement& e) {
        e.size = size;
        e.raycastTarget = blocksPointer;
    });
    return o;
}

engine::Text& label(Object& parent, const std::string& name, vec2 centre, vec2 size, const std::string& text,
                    int fontSize, vec4 colour = WHITE,
                    engine::TextAlignment align = engine::TextAlignment::MiddleCenter) {
    Object& o = parent.createChild(name);
    o.setPosition({centre, 0.0f});
    return o.addComponentWith<engine::Text>([&](engine::Text& t) {
        t.size = size;
        t.raycastTarget = false;
        t.text = text;
        t.fontSize = fontSize;
        t.color = colour;
        t.alignment = align;
    });
}

engine::Image& image(Object& parent, const std::string& name, vec2 centre, vec2 size, const std::string& spriteName,
                     vec4 colour = WHITE, bool blocksPointer = false) {
    Object& o = parent.createChild(name);
    o.setPosition({centre, 0.0f});
    return o.addComponentWith<engine::Image>([&](engine::Image& i) {
        i.size = size;
        i.raycastTarget = blocksPointer;
        i.sprite = sprite(spriteName);
        i.color = colour;
    });
}

// A button: an image that takes the pointer, a Button, and a label child
// named <name>Label.
engine::Button& button(Object& parent, const std::string& name, vec2 centre, vec2 size, const std::string& spriteName,
                       const std::string& text, int fontSize = 44) {
    engine::Image& img = image(parent, name, centre, size, spriteName, WHITE, true);
    engine::Button& b = img.object().addComponentWith<engine::Button>(
        [&](engine::Button& btn) { btn.targetGraphic = Handle<engine::Image>(img); });
    if (!text.empty()) label(img.object(), name + "Label", centre, size, text, fontSize);
    return b;
}

// Keeps `o` at its distance from an edge or the centre of the screen when
// the screen is not the layout's size (see UIAnchor).
void anchor(Object& o, vec2 designScreen, engine::UIAnchor::Edge vertical, bool stretch = false) {
    o.addComponentWith<engine::UIAnchor>([&](engine::UIAnchor& a) {
        a.designScreen = designScreen;
        a.horizontal = engine::UIAnchor::Edge::Center;
        a.vertical = vertical;
        a.stretch = stretch;
    });
}

constexpr auto BOTTOM = engine::UIAnchor::Edge::Start;
constexpr auto MIDDLE = engine::UIAnchor::Edge::Center;
constexpr auto TOP = engine::UIAnchor::Edge::End;

template <class F>
void onClick(engine::Button& b, F&& fn) {
    b.onClick().addListener(std::forward<F>(fn));
}

// A pop-up: a dimmed full-screen blocker with a panel, hidden at start, with
// the opening animation each time it is shown.
Object& popup(Object& canvas, const std::string& name, vec2 screen, const std::string& title, float panelHeight) {
    Object& blocker = uiObject(canvas, name, screen * 0.5f, screen, true);
    blocker.addComponentWith<engine::Image>([&](engine::Image& i) {
        i.size = screen;
        i.sprite = sprite("blank");
        i.color = DIM;
    });
    blocker.getComponent<engine::UIElement>()->raycastTarget = false; // the image blocks
    anchor(blocker, screen, MIDDLE, true);
    Object& panel = image(blocker, name + "Panel", screen * 0.5f, {900.0f, panelHeight}, "panel", DARK, true).object();
    panel.addComponent<engine::UIOpenCloseAnimation>();
    panel.addComponentWith<TweenAutoStart>([](TweenAutoStart& t) { t.startOnEnanble = true; });
    label(panel, name + "Title", {screen.x * 0.5f, screen.y * 0.5f + panelHeight * 0.5f - 80.0f}, {820.0f, 90.0f},
          title, 56, GOLD);
    blocker.setActive(false);
    return blocker;
}

Object& closer(Object& popupRoot, const std::string& name, vec2 centre, const std::string& text = "CLOSE") {
    engine::Button& b = button(popupRoot, name, centre, {320.0f, 110.0f}, "button_grey", text);
    onClick(b, [p = Handle<Object>(popupRoot)] {
        if (p) p->setActive(false);
    });
    return b.object();
}

// ---- Templates -------------------------------------------------------------------

engine::TemplateRef itemModel(const std::string& kind) {
    auto t = engine::makeTemplate("Item_" + kind);
    auto& r = t->root().addComponent<engine::MeshRenderer>();
    r.mesh = kind;
    r.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, {0.2f, 0.1f, 0.1f}};
    return t;
}

engine::TemplateRef gainIconTemplate(const SceneSettings& s) {
    auto t = engine::makeTemplate("GainIcon");
    Object& root = t->root();
    root.addComponentWith<engine::Image>([](engine::Image& i) {
        i.size = {72.0f, 72.0f};
        i.raycastTarget = false;
        i.sprite = sprite("icon_muscle");
    });
    engine::Text& text = root.createChild("GainIconText").addComponentWith<engine::Text>([](engine::Text& tx) {
        tx.size = {220.0f, 72.0f};
        tx.raycastTarget = false;
        tx.fontSize = 52;
        tx.text = "+0";
        tx.alignment = engine::TextAlignment::MiddleLeft;
    });
    text.object().setLocalPosition({150.0f, 0.0f, 0.0f});
    root.addComponentWith<iconMuscleFly>([&](iconMuscleFly& f) {
        f._speed = s.iconSpeed;
        f._lifeTime = s.iconLifeTime;
    });
    root.setActive(false);
    return t;
}

engine::TemplateRef moneyIconTemplate() {
    auto t = engine::makeTemplate("MoneyIcon");
    t->root().addComponentWith<engine::Image>([](engine::Image& i) {
        i.size = {64.0f, 64.0f};
        i.raycastTarget = false;
        i.sprite = sprite("icon_money");
    });
    t->root().setActive(false);
    return t;
}

engine::TemplateRef bagCellTemplate() {
    auto t = engine::makeTemplate("BagCell");
    Object& root = t->root();
    engine::Image& bg = root.addComponentWith<engine::Image>([](engine::Image& i) {
        i.size = {230.0f, 230.0f};
        i.sprite = sprite("cell_lock");
    });
    root.addComponent<engine::Button>();
    auto child = [&](const std::string& name, vec2 at) -> Object& {
        Object& o = root.createChild(name);
        o.setLocalPosition({at, 0.0f});
        return o;
    };
    engine::Image& icon = child("BagCellIcon", {0.0f, 15.0f}).addComponentWith<engine::Image>([](engine::Image& i) {
        i.size = {150.0f, 150.0f};
        i.raycastTarget = false;
    });
    engine::Image& selected =
        child("BagCellSelected", {0.0f, 0.0f}).addComponentWith<engine::Image>([](engine::Image& i) {
            i.size = {240.0f, 240.0f};
            i.raycastTarget = false;
            i.sprite = sprite("cell_selected");
        });
    selected.object().setActive(false);
    Object& badge = child("BagCellBadge", {0.0f, 90.0f});
    badge.addComponentWith<engine::Image>([](engine::Image& i) {
        i.size = {170.0f, 44.0f};
        i.raycastTarget = false;
        i.sprite = sprite("badge");
    });
    engine::Text& status = badge.createChild("BagCellStatus").addComponentWith<engine::Text>([](engine::Text& tx) {
        tx.size = {170.0f, 44.0f};
        tx.raycastTarget = false;
        tx.fontSize = 26;
    });
    engine::Text& name = child("BagCellName", {0.0f, -90.0f}).addComponentWith<engine::Text>([](engine::Text& tx) {
        tx.size = {230.0f, 44.0f};
        tx.raycastTarget = false;
        tx.fontSize = 26;
    });
    root.addComponentWith<itemInBag>([&](itemInBag& c) {
        c._bgItem = Handle<engine::Image>(bg);
        c._iconItem = Handle<engine::Image>(icon);
        c._selectedItem = Handle<engine::Image>(selected);
        c._statusText = Handle<engine::Text>(status);
        c._nameText = Handle<engine::Text>(name);
        c._ownedSprite = sprite("cell_owned");
        c._equipedSprite = sprite("cell_equipped");
        c._lockSprite = sprite("cell_lock");
    });
    return t;
}

// ---- The characters -------------------------------------------------------------

struct BodyShape {
    const char* prefix; // mesh kind prefix: "male" or "female"
    float shoulder;     // half the shoulder width
    float height;       // overall height of the model at scale 1
};

PlayerController& buildCharacter(engine::Engine& e, Object& parent, const std::string& name, const BodyShape& shape,
                                 const engine::AnimatorControllerRef& animation) {
    Object& root = parent.createChild(name);
    Object& avatar = root.createChild("Avatar");
    const float h = shape.height;
    avatar.addComponentWith<engine::BoxCollider>([&](engine::BoxCollider& c) {
        c.center = {0.0f, h * 0.5f, 0.0f};
        c.size = {shape.shoulder * 2.0f + 0.3f, h, 0.45f};
    });
    avatar.addComponentWith<engine::Animator>([&](engine::Animator& a) { a.setController(animation); });
    avatar.addComponent<AnimController>();

    auto mesh = [&](Object& at, const std::string& objName, const std::string& kind, vec3 pos, vec3 halfSize,
                    bool skinned) -> engine::Renderer& {
        Object& o = at.createChild(objName);
        o.setLocalPosition(pos);
        if (skinned) {
            auto& r = o.addComponent<engine::SkinnedMeshRenderer>();
            r.mesh = std::string(shape.prefix) + "_" + kind;
            r.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, halfSize};
            r.setBlendShapeCount(1);
            return r;
        }
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.mesh = std::string(shape.prefix) + "_" + kind;
        r.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, halfSize};
        return r;
    };
    auto& torso = static_cast<engine::SkinnedMeshRenderer&>(
        mesh(avatar, "Torso", "torso", {0.0f, h * 0.6f, 0.0f}, {shape.shoulder, h * 0.17f, 0.14f}, true));
    auto& legs = static_cast<engine::SkinnedMeshRenderer&>(
        mesh(avatar, "Legs", "legs", {0.0f, h * 0.24f, 0.0f}, {shape.shoulder * 0.8f, h * 0.24f, 0.12f}, true));
    engine::Renderer& head = mesh(avatar, "Head", "head", {0.0f, h * 0.9f, 0.0f}, {0.12f, h * 0.08f, 0.13f}, false);

    // The arm chain the lift clips pose: Spine > UpperArm > LowerArm > Hand.
    Object& spine = avatar.createChild(CharacterAnimation::SPINE);
    spine.setLocalPosition({0.0f, h * 0.76f, 0.0f});
    Object* hands[2] = {nullptr, nullptr};
    const std::string upper[2] = {CharacterAnimation::UPPER_ARM_L, CharacterAnimation::UPPER_ARM_R};
    const std::string lower[2] = {CharacterAnimation::LOWER_ARM_L, CharacterAnimation::LOWER_ARM_R};
    for (int side = 0; side < 2; ++side) {
        // The character faces the camera, so its left side is on the +X side.
        const float x = side == 0 ? shape.shoulder : -shape.shoulder;
        Object& up = spine.createChild(upper[side]);
        up.setLocalPosition({x, 0.0f, 0.0f});
        mesh(up, upper[side] + "Mesh", "upper_arm", {0.0f, -h * 0.09f, 0.0f}, {0.06f, h * 0.09f, 0.06f}, false);
        Object& low = up.createChild(lower[side]);
        low.setLocalPosition({0.0f, -h * 0.18f, 0.0f});
        mesh(low, lower[side] + "Mesh", "forearm", {0.0f, -h * 0.08f, 0.0f}, {0.05f, h * 0.08f, 0.05f}, false);
        Object& hand = low.createChild(side == 0 ? "Hand_L" : "Hand_R");
        hand.setLocalPosition({0.0f, -h * 0.17f, 0.0f});
        mesh(hand, side == 0 ? "HandMesh_L" : "HandMesh_R", "hand", {0.0f, 0.0f, 0.0f}, {0.05f, 0.05f, 0.05f}, false);
        hands[side] = &hand;
    }

    (void)e;
    return root.addComponentWith<PlayerController>([&](PlayerController& p) {
        p._avatar = Handle<Object>(avatar);
        p._leftHand = Handle<Object>(*hands[0]);
        p._rightHand = Handle<Object>(*hands[1]);
        p._playerHead = Handle<engine::Renderer>(head);
        p._blendShapes = {Handle<engine::SkinnedMeshRenderer>(torso), Handle<engine::SkinnedMeshRenderer>(legs)};
    });
}

// ---- An item widget ------------------------------------------------------------

itemConfig& itemWidget(Object& parent, const std::string& name, vec2 centre, bool withButton, bool withTimer) {
    engine::Image& bg = image(parent, name, centre, {300.0f, 230.0f}, "item_frame", WHITE, withButton);
    Object& o = bg.object();
    if (withButton) o.addComponentWith<engine::Button>([&](engine::Button& b) { b.targetGraphic = Handle<engine::Image>(bg); });
    engine::Image& pic = image(o, name + "Image", centre + vec2(0.0f, 20.0f), {140.0f, 140.0f}, "blank");
    engine::Text& nm = label(o, name + "Name", centre + vec2(0.0f, -75.0f), {290.0f, 44.0f}, "", 28);
    engine::Text& gain = label(o, name + "Gain", centre + vec2(95.0f, 85.0f), {120.0f, 44.0f}, "", 32, GOLD);
    engine::Image* timer = nullptr;
    if (withTimer) {
        timer = &image(o, name + "Timer", centre + vec2(0.0f, -125.0f), {280.0f, 18.0f}, "bar", GOLD);
        timer->setFillAmount(0.0f);
    }
    return o.addComponentWith<itemConfig>([&](itemConfig& w) {
        w._itemImage = Handle<engine::Image>(pic);
        w._timerImage = timer ? Handle<engine::Image>(*timer) : Handle<engine::Image>();
        w._itemName = Handle<engine::Text>(nm);
        w._textItemGain = Handle<engine::Text>(gain);
    });
}

// ---- Upgrade rows --------------------------------------------------------------

itemUpgrade& upgradeRow(Object& panel, const std::string& name, const std::string& title, float y, float cx) {
    Object& row = uiObject(panel, name, {cx, y}, {900.0f, 200.0f});
    label(row, name + "Title", {cx - 260.0f, y + 45.0f}, {360.0f, 60.0f}, title, 40, WHITE,
          engine::TextAlignment::MiddleLeft);
    engine::Text& value = label(row, name + "Value", {cx - 260.0f, y - 30.0f}, {360.0f, 60.0f}, "", 44, GOLD,
                                engine::TextAlignment::MiddleLeft);
    engine::Button& buy = button(row, name + "Buy", {cx + 130.0f, y}, {240.0f, 120.0f}, "button_green", "");
    engine::Text& cost = label(buy.object(), name + "Cost", {cx + 130.0f, y}, {230.0f, 110.0f}, "", 44);
    engine::Button& free = button(row, name + "Free", {cx + 350.0f, y}, {170.0f, 120.0f}, "button_video", "FREE", 36);
    return row.addComponentWith<itemUpgrade>([&](itemUpgrade& u) {
        u._itemText = Handle<engine::Text>(value);
        u._costText = Handle<engine::Text>(cost);
        u._buy = Handle<engine::Button>(buy);
        u._free = Handle<engine::Button>(free);
        u._lockUpgrade = sprite("button_grey");
        u._avaiableUpgrade = sprite("button_green");
    });
}

std::shared_ptr<itemData> makeItem(const ItemEntry& e, std::map<std::string, engine::TemplateRef>& models) {
    auto d = std::make_shared<itemData>();
    d->ID = e.id;
    d->muscleGain = e.muscleGain;
    d->liftSpeed = e.liftSpeed;
    auto& m = models[e.model];
    if (!m) m = itemModel(e.model);
    d->model = m;
    d->image = sprite(e.image);
    d->name = e.name;
    d->cost = e.cost;
    return d;
}

} // namespace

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
        n::SettingsPanel};
    return names;
}

const std::vector<std::string>& popupCloseControls() {
    static const std::vector<std::string> names = {
        std::string(n::PopupX2) + "Close", std::string(n::PopupAuto) + "Close", std::string(n::PopupDual) + "Close",
        std::string(n::NextItemPopup) + "Close", n::RateCloseButton, n::NoVideoCloseButton, n::NoInternetCloseButton};
    return names;
}

engine::Result<void> buildGameScene(engine::Engine& engine, const GameAssets& assets) {
    // The tables are checked before anything of the scene exists, so a bad
    // table stops start-up with its message instead of a half-built scene.
    if (auto tables = UpgradeManager::parseLevelTables(assets.liftSpeedTable, assets.earnTable, assets.afkTable,
                                                       {(assets.dir / "levels" / "lift_speed.json").string(),
                                                        (assets.dir / "levels" / "earn.json").string(),
                                                        (assets.dir / "levels" / "afk.json").string()});
        !tables)
        return tables.error();

    const SceneSettings& s = assets.scene;
    engine.app().setScreenSize(s.screenWidth, s.screenHeight);

    engine.loadScene([&](engine::Engine& e) {
        const vec2 screen{static_cast<float>(s.screenWidth), static_cast<float>(s.screenHeight)};
        const float cx = screen.x * 0.5f;

        // Managers come first in scene order, so their first-frame steps run
        // before those of the screens: the HUD has reset its texts when the
        // game manager loads the money, and the item indices are loaded
        // before character creation starts a returning player's game.
        Object& managers = e.createObject("Managers");
        UIManager& ui = managers.createChild("UIManager").addComponent<UIManager>();
        GameManager& gm = managers.createChild("GameManager").addComponentWith<GameManager>([&](GameManager& g) {
            g.BlendShapeConfig = s.BlendShapeConfig;
            g.isGainMuscle = s.isGainMuscle;
        });
        ItemManager& im = managers.createChild("ItemManager").addComponent<ItemManager>();
        UpgradeManager& um = managers.createChild("UpgradeManager").addComponentWith<UpgradeManager>([&](UpgradeManager& u) {
            u.jsonLiftSpeedData = assets.liftSpeedTable;
            u.jsonEarnData = assets.earnTable;
            u.jsonAFKData = assets.afkTable;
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

        // ---- World: the gym, the camera rig and the two characters ----
        Object& world = e.createObject("World");
        Object& gym = world.createChild("Gym");
        auto& floor = gym.createChild("Floor").addComponent<engine::MeshRenderer>();
        floor.mesh = "gym_floor";
        floor.localBounds = engine::Bounds{{0.0f, -0.05f, 0.0f}, {6.0f, 0.05f, 6.0f}};
        Object& wall = gym.createChild("Backdrop");
        wall.setLocalPosition({0.0f, 3.0f, 4.0f});
        auto& wallMesh = wall.addComponent<engine::MeshRenderer>();
        wallMesh.mesh = "gym_wall";
        wallMesh.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, {8.0f, 3.0f, 0.1f}};

        CameraController& rig = world.createChild("CameraRig").addComponentWith<CameraController>([&](CameraController& c) {
            c._senstivity = s.senstivity;
            c.cameraDistance = s.cameraDistance;
        });
        Object& camObj = rig.object().createChild("MainCamera");
        camObj.setLocalPosition({0.0f, 1.2f, -5.0f});
        camObj.rotateLocal({1.0f, 0.0f, 0.0f}, 8.0f);
        camObj.addComponentWith<engine::Camera>([](engine::Camera& c) {
            c.isMain = true;
            c.fieldOfView = 60.0f;
        });
        gm._cam = Handle<CameraController>(rig);

        const auto animation = CharacterAnimation::build();
        PlayerController& male = buildCharacter(e, world, n::PlayerMale, {"male", 0.26f, 1.8f}, animation);
        PlayerController& female = buildCharacter(e, world, n::PlayerFemale, {"female", 0.22f, 1.7f}, animation);
        female.object().setActive(false); // the creation screen shows model 0 first

        // ---- Canvas: the HUD, panels and pop-ups ----
        // The UI layer: a root whose position is the screen's centre, in pixels.
        Object& canvasRoot = e.createObject("Canvas");
        canvasRoot.setPosition({screen * 0.5f, 0.0f});
        canvasRoot.addComponentWith<engine::UIElement>([&](engine::UIElement& u) {
            u.size = screen;
            u.raycastTarget = false;
        });
        anchor(canvasRoot, screen, MIDDLE, true);
        ui._uiMain = Handle<engine::UIElement>(*canvasRoot.getComponent<engine::UIElement>());
        ui._moneyIconTemplate = moneyIconTemplate();
        gm._iconMuscleFly = gainIconTemplate(s);

        Object& hud = uiObject(canvasRoot, n::GamePlayUI, screen * 0.5f, screen);
        gm._uiGamePlay = Handle<Object>(hud);
        anchor(hud, screen, MIDDLE, true);
        Object& top = uiObject(hud, n::HudTop, {cx, screen.y - 100.0f}, {screen.x, 200.0f});
        anchor(top, screen, TOP);
        image(top, "MoneyIcon", {90.0f, screen.y - 90.0f}, {80.0f, 80.0f}, "icon_money");
        ui._moneyText = Handle<engine::Text>(label(top, n::MoneyText, {330.0f, screen.y - 90.0f}, {400.0f, 90.0f},
                                                   "0", 64, GOLD, engine::TextAlignment::MiddleLeft));
        image(top, "WeightIcon", {620.0f, screen.y - 90.0f}, {80.0f, 80.0f}, "icon_muscle");
        ui._weightText = Handle<engine::Text>(label(top, n::WeightText, {860.0f, screen.y - 90.0f},
                                                    {400.0f, 90.0f}, "0", 64, WHITE,
                                                    engine::TextAlignment::MiddleLeft));

        // Height gauge: two thin lines across the screen with their labels.
        engine::Image& line = image(hud, n::HeightLine, {cx, screen.y * 0.6f}, {screen.x, 6.0f}, "line", WHITE);
        label(line.object(), n::HeightText, {cx + 160.0f, screen.y * 0.6f + 32.0f}, {360.0f, 56.0f}, "", 36);
        engine::Image& best = image(hud, n::BestLine, {cx, screen.y * 0.6f}, {screen.x, 6.0f}, "line", GOLD);
        label(best.object(), n::BestText, {cx - 160.0f, screen.y * 0.6f + 32.0f}, {300.0f, 56.0f}, "", 36, GOLD);
        best.object().setActive(false);
        ui._line = Handle<engine::UIElement>(line);
        ui._lineMax = Handle<engine::UIElement>(best);
        ui._heighText = Handle<engine::Text>(*line.object().findChild(n::HeightText)->getComponent<engine::Text>());
        ui._heightMaxText = Handle<engine::Text>(*best.object().findChild(n::BestText)->getComponent<engine::Text>());

        // Middle: offer buttons on the left, upgrades and bag on the right.
        Object& middle = uiObject(hud, n::HudMiddle, {cx, screen.y * 0.55f}, {screen.x, 600.0f});
        anchor(middle, screen, MIDDLE);
        engine::Button& x2 = button(middle, n::OfferX2Button, {110.0f, 1250.0f}, {180.0f, 140.0f}, "offer_x2", "x2", 48);
        engine::Button& autoTap =
            button(middle, n::OfferAutoButton, {110.0f, 1090.0f}, {180.0f, 140.0f}, "offer_auto", "AUTO", 40);
        engine::Button& dual =
            button(middle, n::OfferDualButton, {110.0f, 930.0f}, {180.0f, 140.0f}, "offer_dual", "2 HANDS", 34);
        oc._offerBtns = {Handle<engine::Button>(x2), Handle<engine::Button>(autoTap), Handle<engine::Button>(dual)};
        engine::Button& upgradeBtn =
            button(middle, n::UpgradeButton, {screen.x - 110.0f, 1250.0f}, {180.0f, 140.0f}, "button_blue", "UP", 48);
        engine::Image& badge =
            image(upgradeBtn.object(), n::UpgradeBadge, {screen.x - 40.0f, 1310.0f}, {64.0f, 64.0f}, "badge_red");
        um._notiUpgradeText = Handle<engine::Text>(
            label(badge.object(), n::UpgradeBadgeText, {screen.x - 40.0f, 1310.0f}, {64.0f, 64.0f}, "0", 34));
        badge.object().setActive(false);
        engine::Button& bagBtn =
            button(middle, n::BagButton, {screen.x - 110.0f, 1090.0f}, {180.0f, 140.0f}, "button_blue", "BAG", 44);

        // Bottom: the item widgets, buy, sell and lift controls.
        Object& bottom = uiObject(hud, n::HudBottom, {cx, 300.0f}, {screen.x, 600.0f});
        anchor(bottom, screen, BOTTOM);
        itemConfig& current = itemWidget(bottom, n::CurrentItem, {230.0f, 470.0f}, true, true);
        itemConfig& next = itemWidget(bottom, n::NextItem, {screen.x - 230.0f, 470.0f}, false, false);
        im._currentItem = Handle<itemConfig>(current);
        im._nextItem = Handle<itemConfig>(next);
        Object& buyGroup = uiObject(bottom, n::BuyGroup, {screen.x - 230.0f, 230.0f}, {300.0f, 120.0f});
        engine::Button& buy = button(buyGroup, n::BuyButton, {screen.x - 230.0f, 230.0f}, {300.0f, 120.0f},
                                     "button_grey", "");
        im._costNextItem = Handle<engine::Text>(
            label(buyGroup, n::BuyCostText, {screen.x - 230.0f, 230.0f}, {290.0f, 110.0f}, "", 44));
        im._buyItem = Handle<engine::Button>(buy);
        im._avaiable = sprite("button_green");
        im._notAvaiable = sprite("button_grey");
        engine::Button& freeItem = button(bottom, n::FreeItemButton, {screen.x - 230.0f, 100.0f}, {300.0f, 100.0f},
                                          "button_video", "FREE ITEM", 36);
        im._freeItemButton = Handle<Object>(freeItem.object());
        onClick(freeItem, [] { ItemManager::Instant()->setCurrentItem(true); });
        engine::Button& sell = button(bottom, n::SellButton, {230.0f, 200.0f}, {300.0f, 130.0f}, "button_orange",
                                      "SELL", 56);
        onClick(sell, [] { GameManager::Instant()->SellMuscle(); });
        engine::Button& lift = button(bottom, n::LiftButton, {cx, 260.0f}, {260.0f, 260.0f}, "button_lift", "LIFT", 64);
        onClick(lift, [] { GameManager::Instant()->playerLift(); });
        engine::Text& tapHint = label(hud, n::TapHint, {cx, 640.0f}, {600.0f, 80.0f}, "TAP TO LIFT!", 52, GOLD);
        gm._liftListen = Handle<Object>(tapHint.object());
        anchor(tapHint.object(), screen, BOTTOM);
        engine::Image& hand = image(hud, n::HandHint, {cx + 90.0f, 170.0f}, {140.0f, 140.0f}, "hand");
        gm._hand = Handle<Object>(hand.object());
        anchor(hand.object(), screen, BOTTOM);

        um._uiBottom = Handle<Object>(bottom);
        um._uiMiddle = Handle<Object>(middle);

        // ---- Upgrade panel ----
        Object& upgradePanel = popup(canvasRoot, n::UpgradePanel, screen, "UPGRADES", 1100.0f);
        um._upgrade = Handle<Object>(upgradePanel);
        um._upgradeButton = {
            Handle<itemUpgrade>(upgradeRow(upgradePanel, n::LiftSpeedRow, "Lift speed (s)", 1180.0f, cx)),
            Handle<itemUpgrade>(upgradeRow(upgradePanel, n::EarnRow, "Earnings (x)", 960.0f, cx)),
            Handle<itemUpgrade>(upgradeRow(upgradePanel, n::AfkRow, "Offline (x)", 740.0f, cx))};
        engine::Button& upClose = button(upgradePanel, n::UpgradeCloseButton, {cx, 500.0f}, {320.0f, 110.0f},
                                         "button_grey", "CLOSE");
        onClick(upgradeBtn, [] { UpgradeManager::Instant()->ShowUpgrade(true); });
        onClick(upClose, [] { UpgradeManager::Instant()->ShowUpgrade(false); });

        // ---- Bag ----
        Object& bag = popup(canvasRoot, n::BagScreen, screen, "BAG", 1500.0f);
        Object& grid = uiObject(bag, n::BagGrid, {cx, 1200.0f}, {750.0f, 750.0f});
        grid.addComponentWith<engine::GridLayout>([](engine::GridLayout& g) {
            g.columns = 3;
            g.cellSize = {250.0f, 250.0f};
        });
        engine::Image& bagIcon = image(bag, n::BagItemImage, {cx - 250.0f, 560.0f}, {180.0f, 180.0f}, "blank");
        engine::Text& bagName =
            label(bag, n::BagItemName, {cx + 80.0f, 610.0f}, {460.0f, 60.0f}, "", 40, WHITE, engine::TextAlignment::MiddleLeft);
        engine::Text& bagGain =
            label(bag, n::BagItemGain, {cx + 80.0f, 540.0f}, {460.0f, 60.0f}, "", 36, GOLD, engine::TextAlignment::MiddleLeft);
        engine::Button& bagFunction =
            button(bag, n::BagFunctionButton, {cx - 170.0f, 380.0f}, {320.0f, 120.0f}, "button_green", "");
        engine::Text& bagFunctionText =
            label(bagFunction.object(), n::BagFunctionText, {cx - 170.0f, 380.0f}, {310.0f, 110.0f}, "", 34);
        closer(bag, n::BagCloseButton, {cx + 190.0f, 380.0f});
        bag.addComponentWith<BagManager>([&](BagManager& b) {
            b._itemInBagTemplate = bagCellTemplate();
            b._itemListManager = Handle<Object>(grid);
            b._selectedSprite = sprite("button_blue");
            b._buySprite = sprite("button_green");
            b._equippedSprite = sprite("button_grey");
            b._iconSelectedItem = Handle<engine::Image>(bagIcon);
            b._buttonFunction = Handle<engine::Button>(bagFunction);
            b._buttonFuncText = Handle<engine::Text>(bagFunctionText);
            b._nameItem = Handle<engine::Text>(bagName);
            b._gainText = Handle<engine::Text>(bagGain);
        });
        onClick(bagBtn, [b = Handle<Object>(bag)] {
            if (b) b->setActive(true);
        });

        // ---- Offer pop-ups ----
        const char* offerPopups[3] = {n::PopupX2, n::PopupAuto, n::PopupDual};
        const char* offerTexts[3] = {"DOUBLE MUSCLE\nfor 30 seconds", "AUTO LIFT\nfor 30 seconds",
                                     "LIFT WITH BOTH HANDS\nfor 30 seconds"};
        for (int id = 0; id < 3; ++id) {
            Object& p = popup(canvasRoot, offerPopups[id], screen, "OFFER", 700.0f);
            label(p, std::string(offerPopups[id]) + "Text", {cx, screen.y * 0.5f + 40.0f}, {800.0f, 200.0f},
                  offerTexts[id], 44);
            engine::Button& watch = button(p, std::string(offerPopups[id]) + "Watch", {cx - 180.0f, screen.y * 0.5f - 200.0f},
                                           {320.0f, 110.0f}, "button_video", "WATCH");
            onClick(watch, [id, h = Handle<Object>(p)] {
                OfferController::Instant()->OfferCall(id);
                if (h) h->setActive(false);
            });
            closer(p, std::string(offerPopups[id]) + "Close", {cx + 180.0f, screen.y * 0.5f - 200.0f});
            oc._popupOffer.push_back(Handle<Object>(p));
        }

        // ---- Next-item pop-up ----
        Object& nextPopup = popup(canvasRoot, n::NextItemPopup, screen, "BETTER WEIGHT", 800.0f);
        const float py = screen.y * 0.5f;
        oc._oldIcon = Handle<engine::Image>(image(nextPopup, "NextItemOldIcon", {cx - 220.0f, py + 60.0f}, {180.0f, 180.0f}, "blank"));
        oc._newIcon = Handle<engine::Image>(image(nextPopup, "NextItemNewIcon", {cx + 220.0f, py + 60.0f}, {180.0f, 180.0f}, "blank"));
        label(nextPopup, "NextItemArrow", {cx, py + 60.0f}, {120.0f, 80.0f}, ">", 72, GOLD);
        oc._oldGain = Handle<engine::Text>(label(nextPopup, "NextItemOldGain", {cx - 220.0f, py - 70.0f}, {260.0f, 60.0f}, "", 40));
        oc._newGain = Handle<engine::Text>(label(nextPopup, "NextItemNewGain", {cx + 220.0f, py - 70.0f}, {260.0f, 60.0f}, "", 40, GOLD));
        engine::Button& nextWatch =
            button(nextPopup, "NextItemPopupWatch", {cx - 180.0f, py - 250.0f}, {320.0f, 110.0f}, "button_video", "WATCH");
        onClick(nextWatch, [h = Handle<Object>(nextPopup)] {
            ItemManager::Instant()->setCurrentItem(true);
            if (h) h->setActive(false);
        });
        closer(nextPopup, "NextItemPopupClose", {cx + 180.0f, py - 250.0f});
        oc._offerObjectPopUp = Handle<Object>(nextPopup);

        // ---- Offline earnings pop-up ----
        Object& offline = popup(canvasRoot, n::OfflinePopup, screen, "WELCOME BACK", 800.0f);
        label(offline, "OfflineText", {cx, py + 120.0f}, {800.0f, 70.0f}, "While you were away you gained", 38);
        oc._textAfKDes = Handle<engine::Text>(label(offline, n::OfflineAmountText, {cx, py}, {800.0f, 100.0f}, "", 64, GOLD));
        engine::Button& claim = button(offline, n::OfflineClaimButton, {cx - 180.0f, py - 220.0f}, {320.0f, 110.0f},
                                       "button_green", "CLAIM");
        engine::Button& claimX = button(offline, n::OfflineClaimX3Button, {cx + 180.0f, py - 220.0f}, {320.0f, 110.0f},
                                        "button_video", "CLAIM x" + std::to_string(s.afkMultiplier));
        onClick(claim, [] { OfferController::Instant()->ClaimAfk(1); });
        onClick(claimX, [m = s.afkMultiplier] { OfferController::Instant()->ClaimAfk(m); });
        oc._aFKpopUp = Handle<Object>(offline);

        // ---- No internet, no video ----
        Object& noNet = popup(canvasRoot, n::NoInternetPopup, screen, "NO INTERNET", 600.0f);
        label(noNet, "NoInternetText", {cx, py}, {800.0f, 120.0f}, "Check your connection.", 40);
        closer(noNet, n::NoInternetCloseButton, {cx, py - 180.0f});
        gm._disconnectPopUp = Handle<Object>(noNet);
        Object& noVideo = popup(canvasRoot, n::NoVideoPopup, screen, "NO VIDEO", 600.0f);
        label(noVideo, "NoVideoText", {cx, py}, {800.0f, 120.0f}, "No video is available now.\nTry again later.", 40);
        closer(noVideo, n::NoVideoCloseButton, {cx, py - 180.0f});
        ads._popupNoAds = Handle<Object>(noVideo);

        // ---- Rating prompt ----
        Object& rate = popup(canvasRoot, n::RatePopup, screen, "ENJOYING IRON IDLE?", 700.0f);
        Object& stars = uiObject(rate, "RateStars", {cx, py + 40.0f}, {750.0f, 150.0f});
        RateController& rc = rate.addComponentWith<RateController>(
            [&](RateController& r) { r._starManTrans = Handle<engine::UIElement>(*stars.getComponent<engine::UIElement>()); });
        for (int i = 0; i < 5; ++i) {
            const vec2 at{cx - 300.0f + 150.0f * static_cast<float>(i), py + 40.0f};
            engine::Button& slot = button(stars, "Star" + std::to_string(i + 1), at, {130.0f, 130.0f}, "star_off", "");
            // The slot's first child is its lit star; the label comes after it.
            Object& lit = slot.object().createChild("Star" + std::to_string(i + 1) + "Lit");
            lit.setSiblingIndex(0);
            lit.setPosition({at, 0.0f});
            lit.addComponentWith<engine::Image>([](engine::Image& img) {
                img.size = {130.0f, 130.0f};
                img.raycastTarget = false;
                img.sprite = sprite("star_on");
            });
            onClick(slot, [r = Handle<RateController>(rc), el = Handle<engine::UIElement>(*slot.object().getComponent<engine::UIElement>())] {
                if (r && el) r->ClickChoose(el.get());
            });
        }
        engine::Button& submit =
            button(rate, n::RateSubmitButton, {cx - 180.0f, py - 200.0f}, {320.0f, 110.0f}, "button_green", "RATE");
        onClick(submit, [r = Handle<RateController>(rc)] {
            if (r) r->submitRate();
        });
        closer(rate, n::RateCloseButton, {cx + 180.0f, py - 200.0f}, "LATER");
        im._ratePopup = Handle<Object>(rate);

        // ---- Tutorial ----
        Object& tutorial = uiObject(canvasRoot, n::Tutorial, screen * 0.5f, screen);
        anchor(tutorial, screen, BOTTOM);
        Object& sellHint = label(tutorial, n::SellHint, {230.0f, 310.0f}, {300.0f, 60.0f}, "SELL!", 48, GOLD).object();
        Object& buyHint = label(tutorial, n::BuyHint, {screen.x - 230.0f, 310.0f}, {300.0f, 60.0f}, "BUY!", 48, GOLD).object();
        sellHint.setActive(false);
        buyHint.setActive(false);
        tutorial.addComponentWith<TutorialController>([&](TutorialController& t) {
            t._tutorialObjects = {Handle<Object>(sellHint), Handle<Object>(buyHint)};
            t._buyBtns = {Handle<engine::Button>(buy), Handle<engine::Button>(bagFunction)};
            t._sellMuscle = Handle<engine::Button>(sell);
        });

        // ---- Character creation ----
        Object& creation = uiObject(canvasRoot, n::CreationScreen, screen * 0.5f, screen);
        anchor(creation, screen, MIDDLE, true);
        label(creation, "CreationTitle", {cx, screen.y - 220.0f}, {900.0f, 120.0f}, "CREATE YOUR LIFTER", 72, GOLD);
        engine::Image& field = image(creation, n::NameInput, {cx, screen.y - 400.0f}, {700.0f, 110.0f}, "field", WHITE, true);
        engine::Text& fieldText = label(field.object(), "NameInputText", {cx, screen.y - 400.0f}, {660.0f, 100.0f}, "", 48,
                                        {0.1f, 0.1f, 0.1f, 1.0f});
        engine::InputField& input = field.object().addComponentWith<engine::InputField>([&](engine::InputField& f) {
            f.placeholder = "Your name";
            f.characterLimit = 16;
            f.textComponent = Handle<engine::Text>(fieldText);
        });
        engine::Button& maleBtn = button(creation, n::MaleButton, {cx - 200.0f, 420.0f}, {320.0f, 120.0f}, "button_blue", "MALE");
        engine::Button& femaleBtn =
            button(creation, n::FemaleButton, {cx + 200.0f, 420.0f}, {320.0f, 120.0f}, "button_pink", "FEMALE");
        engine::Button& startBtn = button(creation, n::StartButton, {cx, 230.0f}, {460.0f, 140.0f}, "button_green", "START", 64);
        SelectPlayerController& select = creation.addComponentWith<SelectPlayerController>([&](SelectPlayerController& c) {
            c._inputName = Handle<engine::InputField>(input);
            c._maleBtn = Handle<engine::Button>(maleBtn);
            c._femaleBtn = Handle<engine::Button>(femaleBtn);
            c._modelPlayer = {Handle<PlayerController>(male), Handle<PlayerController>(female)};
        });
        onClick(startBtn, [c = Handle<SelectPlayerController>(select)] {
            if (c) c->StartGame();
        });

        // ---- The item catalogue ----
        std::map<std::string, engine::TemplateRef> models;
        for (const ItemEntry& entry : assets.items) im._itemDataList.push_back(makeItem(entry, models));

        buildSettingsPanel(e, canvasRoot, top, screen, assets);
    });
    return {};
}

} // namespace game
