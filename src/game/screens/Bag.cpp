/*
 * Builds the bag screen: a template for one item cell, and the pop-up with the grid, the details
 * of the chosen item and its action button. buildBag sizes the grid from the catalogue, then hands
 * BagManager the template, the grid and the detail controls, and adds no cells itself. Inside a
 * cell, positions are local to its middle, while the pop-up's helpers take screen coordinates even
 * for nested controls.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/BagManager.h"
#include "gameplay/HudGoals.h"
#include "gameplay/itemInBag.h"
#include "platform/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace parts;
namespace n = names;

// Makes the parts of a cell first and the two components last, since their handles point at those
// parts. The root reaches 115 from its middle; the badge, at 88 with a half height of 25, ends at
// 113, just inside.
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
    // The next item to buy is ringed.
    Object& next = child(n::BagCellNext, {0.0f, 0.0f});
    picture(next, {232.0f, 232.0f}, "cell_next");
    engine::Image& icon = picture(child("BagCellIcon", {0.0f, 25.0f}), {100.0f, 100.0f}, "");
    // A locked item: its picture dark, a lock on it, and its price on top.
    engine::Image& silhouette = picture(child(n::BagCellSilhouette, {0.0f, 25.0f}), {100.0f, 100.0f}, "");
    // Same place and size as the icon and created after it, so this nearly black tint at 92%
    // opacity covers the icon.
    silhouette.color = {0.06f, 0.06f, 0.1f, 0.92f};
    engine::Image& selected = picture(child("BagCellSelected", {0.0f, 0.0f}), {240.0f, 240.0f}, "cell_selected");
    selected.object().setActive(false);
    Object& badge = child("BagCellBadge", {0.0f, 88.0f});
    picture(badge, {200.0f, 50.0f}, "badge");
    engine::Text& status = caption(badge.createChild("BagCellStatus"), {196.0f, 50.0f}, 40);
    Object& price = child(n::BagCellPrice, {0.0f, 88.0f});
    picture(price, {200.0f, 50.0f}, "badge");
    Object& coin = price.createChild("BagCellPriceIcon");
    coin.setLocalPosition({-70.0f, 0.0f, 0.0f});
    picture(coin, {44.0f, 44.0f}, "icon_money");
    Object& priceLabel = price.createChild(n::BagCellPriceText);
    priceLabel.setLocalPosition({18.0f, 0.0f, 0.0f});
    engine::Text& priceText = caption(priceLabel, {140.0f, 50.0f}, 40);
    priceText.color = GOLD;
    Object& lock = child(n::BagCellLock, {50.0f, 0.0f});
    picture(lock, {64.0f, 64.0f}, "icon_lock");
    // Two lines for the longer names.
    engine::Text& name = caption(child("BagCellName", {0.0f, -66.0f}), {226.0f, 96.0f}, 37);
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
    root.addComponentWith<LockedItemLook>([&](LockedItemLook& l) {
        // Needs itemInBag on the root already: the lookup is dereferenced at once, so the order of
        // these two additions matters.
        l.cell = Handle<itemInBag>(*root.getComponent<itemInBag>());
        l.silhouette = Handle<engine::Image>(silhouette);
        l.lock = Handle<Object>(lock);
        l.price = Handle<Object>(price);
        l.priceText = Handle<engine::Text>(priceText);
        l.next = Handle<Object>(next);
    });
    return t;
}

engine::Button& buildBag(ScreenContext& c, engine::Button& opener) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    Object& bag = popup(c.canvas, n::BagScreen, screen, "BAG", 1700.0f, 1040.0f);
    // Every cell in sight at once, without scrolling: the grid takes as many
    // columns as a square needs for the catalogue (three at least) and
    // shrinks its cells to fit between the title and the item details.
    const int items = std::max(1, static_cast<int>(c.assets.items.size()));
    // The square root gives a near-square grid: 20 items have a root of 4.47, so 5 columns; 4
    // items would give 2 and are raised to 3.
    const int columns = std::max(3, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(items)))));
    // Rounds up, so a part-filled row counts: 20 items in 5 columns give (20 + 4) / 5 = 4 rows.
    // Counting an empty catalogue as one item keeps this at 1 or more, so the height division
    // below has no zero divisor.
    const int rows = (items + columns - 1) / columns;
    constexpr float PITCH = 250.0f, WIDTH = 1000.0f, TOP = 1675.0f, BOTTOM = 690.0f;
    // Takes the tightest of full size, width and height. With 5 columns and 4 rows that is min(1,
    // 1000 / 1250, 985 / 1000) = 0.8, so the 1250 by 1000 grid is drawn 1000 by 800.
    const float fit = std::min({1.0f, WIDTH / (PITCH * columns), (TOP - BOTTOM) / (PITCH * rows)});
    Object& grid = uiObject(bag, n::BagGrid, {cx, (TOP + BOTTOM) * 0.5f},
                            {PITCH * static_cast<float>(columns), PITCH * static_cast<float>(rows)});
    // Scaling the grid object shrinks the cells and their contents together, so GridLayout can
    // keep the unscaled pitch.
    grid.setLocalScale(glm::vec3(fit, fit, 1.0f));
    grid.addComponentWith<engine::GridLayout>([&](engine::GridLayout& g) {
        g.columns = columns;
        g.cellSize = {PITCH, PITCH};
    });
    engine::Image& bagIcon = image(bag, n::BagItemImage, {cx - 250.0f, 560.0f}, {180.0f, 180.0f}, "blank");
    engine::Text& bagName =
        label(bag, n::BagItemName, {cx + 80.0f, 610.0f}, {460.0f, 60.0f}, "", 40, WHITE, engine::TextAlignment::MiddleLeft);
    engine::Text& bagGain =
        label(bag, n::BagItemGain, {cx + 80.0f, 540.0f}, {460.0f, 60.0f}, "", 36, GOLD, engine::TextAlignment::MiddleLeft);
    engine::Button& bagFunction =
        button(bag, n::BagFunctionButton, {cx - 170.0f, 380.0f}, {320.0f, 132.0f}, "button_green", "");
    engine::Text& bagFunctionText =
        label(bagFunction.object(), n::BagFunctionText, {cx - 170.0f, 380.0f}, {310.0f, 110.0f}, "", 40);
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
    // The handle is tested at click time, so a click after the bag is gone does nothing.
    onClick(opener, [b = Handle<Object>(bag)] {
        if (b) b->setActive(true);
    });
    return bagFunction;
}

} // namespace game
