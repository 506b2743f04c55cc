/*
 * Builds the rating pop-up: a row of five star buttons, a submit button and a button to put it
 * off. Taps go to a RateController on the pop-up's root, which holds the row of stars, and the
 * ItemManager gets the handle to the pop-up.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/ItemManager.h"
#include "platform/ui/UIElement.h"
#include "screens/RateController.h"

#include <string>

namespace game {

using namespace parts;
namespace n = names;

void buildRateSheet(ScreenContext& c) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    const float py = c.cy;
    Object& rate = popup(c.canvas, n::RatePopup, screen, "ENJOYING IRON IDLE?", 700.0f);
    Object& stars = uiObject(rate, "RateStars", {cx, py + 40.0f}, {750.0f, 150.0f});
    RateController& rc = rate.addComponentWith<RateController>(
        [&](RateController& r) { r._starManTrans = Handle<engine::UIElement>(*stars.getComponent<engine::UIElement>()); });
    for (int i = 0; i < 5; ++i) {
        // The centres run from cx - 300 to cx + 300 in steps of 150. Stars 136 wide leave gaps of
        // 14 and fill 736 of the row's 750.
        const vec2 at{cx - 300.0f + 150.0f * static_cast<float>(i), py + 40.0f};
        engine::Button& slot = button(stars, "Star" + std::to_string(i + 1), at, {136.0f, 136.0f}, "star_off", "");
        // The slot's first child is its lit star; the label comes after it.
        Object& lit = slot.object().createChild("Star" + std::to_string(i + 1) + "Lit");
        lit.setSiblingIndex(0);
        lit.setPosition({at, 0.0f});
        lit.addComponentWith<engine::Image>([](engine::Image& img) {
            img.size = {136.0f, 136.0f};
            // The lit star covers its slot, so it must let the pointer through for the slot to get
            // the tap.
            img.raycastTarget = false;
            img.sprite = sprite("star_on");
        });
        // The controller is told which star was tapped by its element, not by a number. The row
        // holds nothing but the five slots, made from left to right, so sibling order is star
        // order.
        onClick(slot, [r = Handle<RateController>(rc), el = Handle<engine::UIElement>(*slot.object().getComponent<engine::UIElement>())] {
            if (r && el) r->ClickChoose(el.get());
        });
    }
    engine::Button& submit =
        button(rate, n::RateSubmitButton, {cx - 180.0f, py - 200.0f}, {320.0f, 132.0f}, "button_green", "RATE");
    onClick(submit, [r = Handle<RateController>(rc)] {
        if (r) r->submitRate();
    });
    closer(rate, n::RateCloseButton, {cx + 180.0f, py - 200.0f}, "LATER");
    c.managers.items._ratePopup = Handle<Object>(rate);
}

} // namespace game
