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

itemUpgrade& upgradeRow(Object& panel, const std::string& name, const std::string& title, float y, float cx) {
    Object& row = uiObject(panel, name, {cx, y}, {900.0f, 200.0f});
    label(row, name + "Title", {cx - 260.0f, y + 45.0f}, {360.0f, 60.0f}, title, 40, WHITE,
          engine::TextAlignment::MiddleLeft);
    engine::Text& value = label(row, name + "Value", {cx - 260.0f, y - 30.0f}, {360.0f, 60.0f}, "", 44, GOLD,
                                engine::TextAlignment::MiddleLeft);
    engine::Button& buy = button(row, name + "Buy", {cx + 130.0f, y}, {240.0f, 132.0f}, "button_green", "");
    engine::Text& cost = label(buy.object(), name + "Cost", {cx + 130.0f, y}, {230.0f, 110.0f}, "", 44);
    engine::Button& free = button(row, name + "Free", {cx + 350.0f, y}, {170.0f, 132.0f}, "button_video", "FREE", 36);
    // The cost is in money: a coin beside it.
    image(buy.object(), name + "CostIcon", {cx + 40.0f, y}, {44.0f, 44.0f}, "icon_money");
    cost.object().setPosition({cx + 150.0f, y, 0.0f});
    cost.object().getComponent<engine::UIElement>()->size = {180.0f, 110.0f};
    // The level and what the next one brings.
    engine::Text& level = label(row, name + "Level", {cx - 60.0f, y + 45.0f}, {120.0f, 56.0f}, "", 40,
                                vec4(0.75f, 0.8f, 0.9f, 1.0f), engine::TextAlignment::MiddleRight);
    engine::Text& next = label(row, name + "Next", {cx - 160.0f, y - 30.0f}, {200.0f, 56.0f}, "", 40,
                               vec4(0.55f, 0.9f, 0.55f, 1.0f), engine::TextAlignment::MiddleLeft);
    glowBehind(row, buy, name + "Glow", "button_green");
    itemUpgrade& upgrade = row.addComponentWith<itemUpgrade>([&](itemUpgrade& u) {
        u._itemText = Handle<engine::Text>(value);
        u._costText = Handle<engine::Text>(cost);
        u._buy = Handle<engine::Button>(buy);
        u._free = Handle<engine::Button>(free);
        u._lockUpgrade = sprite("button_grey");
        u._avaiableUpgrade = sprite("button_green");
    });
    row.addComponentWith<UpgradeRowDetails>([&](UpgradeRowDetails& d) {
        d.row = Handle<itemUpgrade>(upgrade);
        d.level = Handle<engine::Text>(level);
        d.next = Handle<engine::Text>(next);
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
    const float extra = ROW_STEP * 0.5f * (static_cast<float>(UPGRADE_TRACK_COUNT) - 3.0f);
    Object& upgradePanel = popup(c.canvas, n::UpgradePanel, screen, "UPGRADES", 1100.0f + 2.0f * extra);
    um._upgrade = Handle<Object>(upgradePanel);
    um._upgradeButton.clear();
    for (std::size_t t = 0; t < UPGRADE_TRACK_COUNT; ++t) {
        const UpgradeTrack& track = UPGRADE_TRACKS[t];
        const float y = 1180.0f + extra - ROW_STEP * static_cast<float>(t);
        um._upgradeButton.emplace_back(
            upgradeRow(upgradePanel, std::string(track.rowName), std::string(track.title), y, cx));
    }
    engine::Button& upClose = button(upgradePanel, n::UpgradeCloseButton, {cx, 500.0f - extra}, {320.0f, 132.0f},
                                     "button_grey", "CLOSE");
    onClick(opener, [] { UpgradeManager::Instant()->ShowUpgrade(true); });
    onClick(upClose, [] { UpgradeManager::Instant()->ShowUpgrade(false); });
}

} // namespace game
