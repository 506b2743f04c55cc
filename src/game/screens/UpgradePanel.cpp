/*
 * Builds the upgrade pop-up: a card per entry of UPGRADE_TRACKS, a close button, and the clicks
 * that open and close it. Each card's texts and buttons go by handle to an itemUpgrade, and a
 * second component, UpgradeRowDetails, takes the level, next value and MAX sign. The cards are
 * stored in the UpgradeManager in track order, so an index there is the track's index. The panel's
 * height, first row and close button derive from the track count and must change together.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/HudGoals.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"

namespace game {

using namespace parts;
namespace n = names;

namespace {

constexpr float ROW_WIDTH = 940.0f;

// One track's row, a card across the panel with room on both sides:
//
//   [icon]  TITLE             LV n   [coin  cost]  [video]
//           value  »  next                         [ FREE ]
//
// At the track's last level the two buttons give way to MAX.
itemUpgrade& upgradeRow(Object& panel, const std::string& name, const std::string& title, const std::string& icon,
                        float y, float cx) {
    // Coordinates are screen pixels, for the children too, so each child repeats `cx` and `y`.
    Object& row = uiObject(panel, name, {cx, y}, {ROW_WIDTH, 200.0f});
    image(row, name + "Back", {cx, y}, {ROW_WIDTH, 196.0f}, "row_back");
    image(row, name + "Icon", {cx - 385.0f, y}, {112.0f, 112.0f}, icon);
    const float textLeft = cx - 310.0f;
    // A left-aligned box starts at `textLeft` when its centre is half its width further right: 170
    // for a width of 340.
    label(row, name + "Title", {textLeft + 170.0f, y + 42.0f}, {340.0f, 60.0f}, title, 40, WHITE,
          engine::TextAlignment::MiddleLeft);
    engine::Text& level = label(row, name + "Level", {cx + 25.0f, y + 42.0f}, {110.0f, 60.0f}, "", 38,
                                vec4(0.75f, 0.8f, 0.9f, 1.0f), engine::TextAlignment::MiddleRight);
    // The value now, right-aligned to the arrow, and the next one after it.
    engine::Text& value = label(row, name + "Value", {textLeft + 65.0f, y - 36.0f}, {130.0f, 66.0f}, "", 46, GOLD,
                                engine::TextAlignment::MiddleRight);
    label(row, name + "Arrow", {textLeft + 158.0f, y - 36.0f}, {50.0f, 66.0f}, "\xC2\xBB", 44,
          vec4(0.75f, 0.8f, 0.9f, 1.0f));
    engine::Text& next = label(row, name + "Next", {textLeft + 305.0f, y - 36.0f}, {230.0f, 66.0f}, "", 46,
                               vec4(0.55f, 0.9f, 0.55f, 1.0f), engine::TextAlignment::MiddleLeft);
    // With empty text the button gets no <name>Label child; the coin and cost below take its
    // place.
    engine::Button& buy = button(row, name + "Buy", {cx + 200.0f, y}, {220.0f, 132.0f}, "button_green", "");
    // The cost is in money: a coin beside it.
    image(buy.object(), name + "CostIcon", {cx + 125.0f, y + 6.0f}, {52.0f, 52.0f}, "icon_money");
    engine::Text& cost = label(buy.object(), name + "Cost", {cx + 225.0f, y + 6.0f}, {140.0f, 100.0f}, "", 44);
    engine::Button& free = button(row, name + "Free", {cx + 387.0f, y}, {140.0f, 132.0f}, "button_video", "FREE", 36);
    // Needs the label that "FREE" gave the button, since it moves that label beside the icon.
    buttonIcon(free, "icon_video", IconPlace::Above);
    engine::Text& max = label(row, name + "Max", {cx + 290.0f, y}, {360.0f, 120.0f}, "MAX", 64, GOLD);
    // Hidden from the start; the row's details component holds it by handle.
    max.object().setActive(false);
    // The sprite name must match `_avaiableUpgrade` below, or the glow would not pulse when the
    // button turns green.
    glowBehind(row, buy, name + "Glow", "button_green");
    itemUpgrade& upgrade = row.addComponentWith<itemUpgrade>([&](itemUpgrade& u) {
        u._itemText = Handle<engine::Text>(value);
        u._costText = Handle<engine::Text>(cost);
        u._buy = Handle<engine::Button>(buy);
        u._free = Handle<engine::Button>(free);
        u._lockUpgrade = sprite("button_grey");
        u._avaiableUpgrade = sprite("button_green");
    });
    // Added after the itemUpgrade because it keeps a handle to it.
    row.addComponentWith<UpgradeRowDetails>([&](UpgradeRowDetails& d) {
        d.row = Handle<itemUpgrade>(upgrade);
        d.level = Handle<engine::Text>(level);
        d.next = Handle<engine::Text>(next);
        d.max = Handle<Object>(max.object());
    });
    return upgrade;
}

} // namespace

void buildUpgradePanel(ScreenContext& c, engine::Button& opener) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    UpgradeManager& um = c.managers.upgrades;
    // One row per track, 220 apart; the panel grows with them about the
    // middle of the screen, the close button below the last.
    constexpr float ROW_STEP = 220.0f;
    // Half the height gained over three rows. Three tracks give 0: height 1100, first row at 1190,
    // close button at 500. Four give 110: height 1320, first row at 1300, last at 640, close
    // button at 390. Either way the close button is 250 below the last row.
    const float extra = ROW_STEP * 0.5f * (static_cast<float>(UPGRADE_TRACK_COUNT) - 3.0f);
    Object& upgradePanel =
        popup(c.canvas, n::UpgradePanel, screen, "UPGRADES", 1100.0f + 2.0f * extra, ROW_WIDTH + 40.0f);
    um._upgrade = Handle<Object>(upgradePanel);
    // Drops handles from an earlier build, so the indices start at track 0 again.
    um._upgradeButton.clear();
    for (std::size_t t = 0; t < UPGRADE_TRACK_COUNT; ++t) {
        const UpgradeTrack& track = UPGRADE_TRACKS[t];
        const float y = 1190.0f + extra - ROW_STEP * static_cast<float>(t);
        um._upgradeButton.emplace_back(upgradeRow(upgradePanel, std::string(track.rowName), std::string(track.title),
                                                  std::string(track.icon), y, cx));
    }
    engine::Button& upClose = button(upgradePanel, n::UpgradeCloseButton, {cx, 500.0f - extra}, {320.0f, 132.0f},
                                     "button_grey", "CLOSE");
    // Both clicks look the manager up when they run, so they hold no reference to `c`.
    onClick(opener, [] { UpgradeManager::Instant()->ShowUpgrade(true); });
    onClick(upClose, [] { UpgradeManager::Instant()->ShowUpgrade(false); });
}

} // namespace game
