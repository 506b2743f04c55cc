/*
 * Builds the canvas and the HUD on it, and fills in the managers' handles to the controls as they
 * are made. buildCanvas has to run first: it makes the root that buildHud adds to and the coin
 * template that buildHud completes with a landing target. buildHud then lays out a top, a middle
 * and a bottom band and anchors each to a screen edge. Positions are screen coordinates even for
 * nested controls. The sell and lift clicks are bound here, and the top band and several buttons
 * are returned to the caller.
 */
#include "core/iconMuscleFly.h"
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/GameManager.h"
#include "gameplay/HudGoals.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemConfig.h"
#include "platform/ui/UIElement.h"


namespace game {

using namespace parts;
namespace n = names;

namespace {

engine::TemplateRef gainIconTemplate(const SceneSettings& s) {
    auto t = engine::makeTemplate("GainIcon");
    Object& root = t->root();
    picture(root, {72.0f, 72.0f}, "icon_muscle");
    engine::Text& text =
        caption(root.createChild("GainIconText"), {220.0f, 72.0f}, 52, "+0", engine::TextAlignment::MiddleLeft);
    // The text is 220 wide, so its left edge falls at 150 - 110 = 40, just past the icon's edge at
    // 36.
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
    picture(t->root(), {64.0f, 64.0f}, "icon_money");
    t->root().addComponent<CoinValue>(); // told where it lands by the HUD
    t->root().setActive(false);
    return t;
}


} // namespace

// Builds a framed item card and returns the component that holds its parts. Children are placed as
// offsets from `centre`: for a card at (230, 470) the picture is at (230, 490) and the name at
// (230, 392). The caller picks whether the card is a button and whether it has a timer bar.
itemConfig& itemWidget(Object& parent, const std::string& name, vec2 centre, bool withButton, bool withTimer) {
    engine::Image& bg = image(parent, name, centre, {330.0f, 230.0f}, "item_frame", WHITE, withButton);
    Object& o = bg.object();
    if (withButton) o.addComponentWith<engine::Button>([&](engine::Button& b) { b.targetGraphic = Handle<engine::Image>(bg); });
    engine::Image& pic = image(o, name + "Image", centre + vec2(0.0f, 20.0f), {140.0f, 140.0f}, "blank");
    engine::Text& nm = label(o, name + "Name", centre + vec2(0.0f, -78.0f), {316.0f, 52.0f}, "", 38);
    engine::Text& gain = label(o, name + "Gain", centre + vec2(100.0f, 85.0f), {120.0f, 52.0f}, "", 40, GOLD);
    engine::Image* timer = nullptr;
    if (withTimer) {
        // Lies just under the frame: the frame ends 115 below the centre, and the bar, 18 high and
        // centred 125 below, starts at 116.
        timer = &image(o, name + "Timer", centre + vec2(0.0f, -125.0f), {300.0f, 18.0f}, "bar", GOLD);
        timer->setFillAmount(0.0f);
    }
    return o.addComponentWith<itemConfig>([&](itemConfig& w) {
        w._itemImage = Handle<engine::Image>(pic);
        // A card without a timer hands over an empty handle, so code using _timerImage must test
        // it first.
        w._timerImage = timer ? Handle<engine::Image>(*timer) : Handle<engine::Image>();
        w._itemName = Handle<engine::Text>(nm);
        w._textItemGain = Handle<engine::Text>(gain);
    });
}

// Creates the root of the UI and the two icon templates that the managers keep; the root's middle
// is put at half the screen, which makes (0, 0) the bottom left corner.
Object& buildCanvas(engine::Engine& e, const SceneSettings& s, vec2 screen, SceneManagers& m) {
    Object& canvasRoot = e.createObject("Canvas");
    canvasRoot.setPosition({screen * 0.5f, 0.0f});
    canvasRoot.addComponentWith<engine::UIElement>([&](engine::UIElement& u) {
        u.size = screen;
        u.raycastTarget = false;
    });
    anchor(canvasRoot, screen, MIDDLE, true);
    m.ui._uiMain = Handle<engine::UIElement>(*canvasRoot.getComponent<engine::UIElement>());
    m.ui._moneyIconTemplate = moneyIconTemplate();
    m.game._iconMuscleFly = gainIconTemplate(s);
    return canvasRoot;
}

// Works down from the top band and adds GaugeKeeper near the end, because it needs the top, the
// bottom and both gauge lines. The managers in the context must exist already, as their handles
// are filled in along the way.
Hud buildHud(ScreenContext& c) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    UIManager& ui = c.managers.ui;
    GameManager& gm = c.managers.game;
    ItemManager& im = c.managers.items;
    UpgradeManager& um = c.managers.upgrades;
    OfferController& oc = c.managers.offers;

    Object& hud = uiObject(c.canvas, n::GamePlayUI, screen * 0.5f, screen);
    gm._uiGamePlay = Handle<Object>(hud);
    anchor(hud, screen, MIDDLE, true);
    Object& top = uiObject(hud, n::HudTop, {cx, screen.y - 100.0f}, {screen.x, 200.0f});
    anchor(top, screen, TOP);
    image(top, "MoneyIcon", {90.0f, screen.y - 90.0f}, {80.0f, 80.0f}, "icon_money");
    ui._moneyText = Handle<engine::Text>(label(top, n::MoneyText, {330.0f, screen.y - 90.0f}, {400.0f, 90.0f},
                                               "0", 64, GOLD, engine::TextAlignment::MiddleLeft));
    // The money as drawn: the game's money text stays as the game writes
    // it, transparent, and MoneyShown over it counts with a sale's coins.
    {
        engine::Text& shown = label(ui._moneyText->object(), n::MoneyShown, {330.0f, screen.y - 90.0f},
                                    {400.0f, 90.0f}, "0", 64, GOLD, engine::TextAlignment::MiddleLeft);
        // Changes the alpha alone: the text keeps its string for code that reads it, and the child
        // label has a colour of its own.
        ui._moneyText->color.a = 0.0f;
        MoneyLanding& landing = top.addComponentWith<MoneyLanding>(
            [&](MoneyLanding& l) { l.shown = Handle<engine::Text>(shown); });
        // buildCanvas made the coin template before this MoneyLanding existed, so the target is
        // filled in on the template here. Without a template or its CoinValue the step is passed
        // over and the rest of the HUD is still built.
        if (ui._moneyIconTemplate)
            if (auto* coin = ui._moneyIconTemplate->root().getComponent<CoinValue>())
                coin->landing = Handle<MoneyLanding>(landing);
    }
    image(top, "WeightIcon", {620.0f, screen.y - 90.0f}, {80.0f, 80.0f}, "icon_muscle");
    ui._weightText = Handle<engine::Text>(label(top, n::WeightText, {860.0f, screen.y - 90.0f},
                                                {400.0f, 90.0f}, "0", 64, WHITE,
                                                engine::TextAlignment::MiddleLeft));

    // Height gauge: two thin lines across the screen with their labels.
    engine::Image& line = image(hud, n::HeightLine, {cx, screen.y * 0.6f}, {screen.x, 6.0f}, "line", WHITE);
    // A child of the line, so hiding the line hides its label too. The offset of 160 and 32 is
    // repeated in GaugeKeeper's list below; change both together.
    label(line.object(), n::HeightText, {cx + 160.0f, screen.y * 0.6f + 32.0f}, {360.0f, 56.0f}, "", 36);
    engine::Image& best = image(hud, n::BestLine, {cx, screen.y * 0.6f}, {screen.x, 6.0f}, "line", GOLD);
    label(best.object(), n::BestText, {cx - 160.0f, screen.y * 0.6f + 32.0f}, {300.0f, 56.0f}, "", 36, GOLD);
    best.object().setActive(false);
    ui._line = Handle<engine::UIElement>(line);
    ui._lineMax = Handle<engine::UIElement>(best);
    ui._heighText = Handle<engine::Text>(*line.object().findChild(n::HeightText)->getComponent<engine::Text>());
    ui._heightMaxText = Handle<engine::Text>(*best.object().findChild(n::BestText)->getComponent<engine::Text>());
    // The lines go under everything else of the HUD, and stay within the
    // band between the top bar and the bottom controls (GaugeKeeper).
    line.object().setSiblingIndex(0);
    // The order of the two calls matters. The children are top, line, best before them; line to 0
    // and then best to 1 gives line, best, top. The other way round would end as line, top, best,
    // with the best line over the top bar.
    best.object().setSiblingIndex(1);

    // Middle: offer buttons on the left, upgrades and bag on the right.
    // On a taller phone they stay under the top bar, where the wall would
    // be bare, and leave the middle to the character.
    Object& middle = uiObject(hud, n::HudMiddle, {cx, screen.y * 0.55f}, {screen.x, 600.0f});
    anchor(middle, screen, TOP);
    // The three offers stand in a column 160 apart; at 140 high that leaves gaps of 20. Upgrade
    // and bag use the two upper heights on the right.
    engine::Button& x2 = button(middle, n::OfferX2Button, {110.0f, 1430.0f}, {180.0f, 140.0f}, "offer_x2", "x2", 48);
    engine::Button& autoTap =
        button(middle, n::OfferAutoButton, {110.0f, 1270.0f}, {180.0f, 140.0f}, "offer_auto", "AUTO", 40);
    engine::Button& dual =
        button(middle, n::OfferDualButton, {110.0f, 1110.0f}, {180.0f, 140.0f}, "offer_dual", "2 HANDS", 38);
    buttonIcon(x2, "icon_x2", IconPlace::Above);
    buttonIcon(autoTap, "icon_auto", IconPlace::Above);
    buttonIcon(dual, "icon_dual", IconPlace::Above);
    oc._offerBtns = {Handle<engine::Button>(x2), Handle<engine::Button>(autoTap), Handle<engine::Button>(dual)};
    // While an offer runs its button is hidden; in its place the offer's
    // icon in a ring that runs out with its time, and the time left.
    {
        struct Running {
            engine::Button* button;
            OfferController::ID_BTN id;
            const char* group;
            const char* countdown;
            const char* icon;
        };
        const Running offers[] = {
            {&x2, OfferController::ID_BTN::X2, n::OfferX2Running, n::OfferX2Countdown, "icon_x2"},
            {&autoTap, OfferController::ID_BTN::AUTO, n::OfferAutoRunning, n::OfferAutoCountdown, "icon_auto"},
            {&dual, OfferController::ID_BTN::DUAL, n::OfferDualRunning, n::OfferDualCountdown, "icon_dual"}};
        for (const Running& offer : offers) {
            const vec2 at{offer.button->object().position()};
            Object& group = uiObject(middle, offer.group, at, {150.0f, 150.0f});
            image(group, std::string(offer.group) + "Back", at, {150.0f, 150.0f}, "badge_dark");
            // The same ring at 18% opacity stays whole beneath the gold one, so the spent part of
            // the time remains visible.
            image(group, std::string(offer.group) + "Track", at, {150.0f, 150.0f}, "ring", vec4(1.0f, 1.0f, 1.0f, 0.18f));
            engine::Image& ring = image(group, std::string(offer.group) + "Ring", at, {150.0f, 150.0f}, "ring", GOLD);
            image(group, std::string(offer.group) + "Icon", at + vec2(0.0f, 20.0f), {62.0f, 62.0f}, offer.icon);
            engine::Text& left = label(group, offer.countdown, at + vec2(0.0f, -30.0f), {104.0f, 48.0f}, "0:00", 36, GOLD);
            group.setActive(false);
            // The component goes on the middle band, not on the hidden group it is given, so the
            // group's being inactive does not switch it off. The band ends up with three of them,
            // told apart by `offer`.
            middle.addComponentWith<OfferCountdown>([&](OfferCountdown& d) {
                d.offer = offer.id;
                d.text = Handle<engine::Text>(left);
                d.group = Handle<Object>(group);
                d.ring = Handle<engine::Image>(ring);
            });
        }
    }
    engine::Button& upgradeBtn =
        button(middle, n::UpgradeButton, {screen.x - 110.0f, 1430.0f}, {180.0f, 140.0f}, "button_blue", "UP", 48);
    buttonIcon(upgradeBtn, "icon_upgrade", IconPlace::Above);
    engine::Image& badge =
        image(upgradeBtn.object(), n::UpgradeBadge, {screen.x - 40.0f, 1490.0f}, {64.0f, 64.0f}, "badge_red");
    um._notiUpgradeText = Handle<engine::Text>(
        label(badge.object(), n::UpgradeBadgeText, {screen.x - 40.0f, 1490.0f}, {64.0f, 64.0f}, "0", 36));
    badge.object().setActive(false);
    engine::Button& bagBtn =
        button(middle, n::BagButton, {screen.x - 110.0f, 1270.0f}, {180.0f, 140.0f}, "button_blue", "BAG", 44);
    buttonIcon(bagBtn, "icon_bag", IconPlace::Above);

    // Bottom: the item widgets, buy, sell and lift controls.
    Object& bottom = uiObject(hud, n::HudBottom, {cx, 300.0f}, {screen.x, 600.0f});
    anchor(bottom, screen, BOTTOM);
    itemConfig& current = itemWidget(bottom, n::CurrentItem, {230.0f, 470.0f}, true, true);
    itemConfig& next = itemWidget(bottom, n::NextItem, {screen.x - 230.0f, 470.0f}, false, false);
    im._currentItem = Handle<itemConfig>(current);
    im._nextItem = Handle<itemConfig>(next);
    // How close the next item is: a bar under its card, filled to money / cost.
    {
        // The same offset as the timer bar in itemWidget; the next item's card is built without a
        // timer, so the place is free.
        const vec2 at = vec2(next.object().position()) + vec2(0.0f, -125.0f);
        image(next.object(), n::NextItemProgressBack, at, {300.0f, 18.0f}, "bar", vec4(0.1f, 0.1f, 0.12f, 0.8f));
        engine::Image& fill = image(next.object(), n::NextItemProgress, at, {300.0f, 18.0f}, "bar",
                                    vec4(0.35f, 0.85f, 0.4f, 1.0f));
        fill.setFillAmount(0.0f);
        next.object().addComponentWith<NextItemProgress>([&](NextItemProgress& p) { p.fill = Handle<engine::Image>(fill); });
    }
    Object& buyGroup = uiObject(bottom, n::BuyGroup, {screen.x - 230.0f, 250.0f}, {300.0f, 132.0f});
    engine::Button& buy = button(buyGroup, n::BuyButton, {screen.x - 230.0f, 250.0f}, {300.0f, 132.0f},
                                 "button_grey", "");
    // A coin, BUY and the price; the control greys while the money is short.
    {
        const float bx = screen.x - 230.0f, by = 250.0f + 6.0f; // the face, clear of the lip
        image(buy.object(), n::BuyCoinIcon, {bx - 100.0f, by}, {64.0f, 64.0f}, "icon_money");
        label(buy.object(), n::BuyLabel, {bx + 30.0f, by + 27.0f}, {200.0f, 48.0f}, "BUY", 36);
        // A child of the group and created after the button, so the price is a sibling drawn over
        // the face rather than part of the button.
        im._costNextItem = Handle<engine::Text>(
            label(buyGroup, n::BuyCostText, {bx + 30.0f, by - 22.0f}, {200.0f, 60.0f}, "", 46, GOLD));
    }
    im._buyItem = Handle<engine::Button>(buy);
    glowBehind(buyGroup, buy, n::BuyGlow, "button_green");
    im._avaiable = sprite("button_green");
    im._notAvaiable = sprite("button_grey");
    // Clear of the banner, which takes the bottom centre (440 wide, 76 high).
    engine::Button& freeItem = button(bottom, n::FreeItemButton, {screen.x - 165.0f, 106.0f}, {270.0f, 132.0f},
                                      "button_video", "FREE ITEM", 36);
    buttonIcon(freeItem, "icon_free", IconPlace::Left);
    im._freeItemButton = Handle<Object>(freeItem.object());
    engine::Button& sell = button(bottom, n::SellButton, {230.0f, 200.0f}, {300.0f, 136.0f}, "button_orange",
                                  "SELL", 56);
    buttonIcon(sell, "icon_sell", IconPlace::Left);
    // Asks for the manager at each click rather than holding a reference to it, so a GameManager
    // must exist whenever the control can be pressed.
    onClick(sell, [] { GameManager::Instant()->SellMuscle(); });
    engine::Button& lift = button(bottom, n::LiftButton, {cx, 260.0f}, {260.0f, 260.0f}, "button_lift", "LIFT", 64);
    onClick(lift, [] { GameManager::Instant()->playerLift(); });
    // Placed in the HUD rather than in the bottom band, so hiding that band leaves it alone; it
    // therefore needs an anchor of its own.
    engine::Text& tapHint = label(hud, n::TapHint, {cx, 640.0f}, {600.0f, 80.0f}, "TAP TO LIFT!", 52, GOLD);
    gm._liftListen = Handle<Object>(tapHint.object());
    anchor(tapHint.object(), screen, BOTTOM);
    // The hand points at the lift control, so it hides with the bottom
    // controls (while the upgrade panel is open) and moves with them.
    // Its fingertip (the icon's bottom centre) taps the control's face.
    engine::Image& hand = image(bottom, n::HandHint, {cx + 85.0f, 335.0f}, {150.0f, 150.0f}, "icon_hand");
    hand.object().addComponent<TapHint>();
    gm._hand = Handle<Object>(hand.object());

    hud.addComponentWith<GaugeKeeper>([&](GaugeKeeper& g) {
        // Each entry joins a line, its label and the label's offset from the line's middle: to the
        // right for the height, to the left for the best.
        g.lines = {{Handle<engine::Image>(line), ui._heighText, {160.0f, 32.0f}},
                   {Handle<engine::Image>(best), ui._heightMaxText, {-160.0f, 32.0f}}};
        g.top = Handle<engine::UIElement>(*top.getComponent<engine::UIElement>());
        g.bottom = Handle<engine::UIElement>(*bottom.getComponent<engine::UIElement>());
    });

    um._uiBottom = Handle<Object>(bottom);
    um._uiMiddle = Handle<Object>(middle);

    // The five buttons have the same type, so swapping two would still compile; keep them in the
    // order of Hud's members.
    return {top, upgradeBtn, bagBtn, buy, sell, freeItem};
}

} // namespace game
