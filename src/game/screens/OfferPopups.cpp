/*
 * Builds the pop-ups that offer a reward for a video: one for each timed offer, made in a loop,
 * and one for the next item. Their texts and handlers are set here, while the OfferController
 * keeps handles to the roots and to the parts it has to fill in. A watch button first passes the
 * request to a manager and then hides its own pop-up.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"

#include <sstream>
#include <string>

namespace game {

using namespace parts;
namespace n = names;

namespace {

// How long an offer lasts, as its pop-up says it: "30 seconds", "12.5 seconds".
std::string durationText(float seconds) {
    // Default stream output drops trailing zeros, where std::to_string would give "30.000000".
    // Exactly 1 gives "1 second".
    std::ostringstream out;
    out << seconds << (seconds == 1.0f ? " second" : " seconds");
    return out.str();
}

} // namespace

void buildOfferPopups(ScreenContext& c) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    const float py = c.cy;
    OfferController& oc = c.managers.offers;

    // The three offers, in the order of their ids (OfferController::OfferCall).
    const char* offerPopups[3] = {n::PopupX2, n::PopupAuto, n::PopupDual};
    const char* offerTexts[3] = {"DOUBLE MUSCLE", "AUTO LIFT", "LIFT WITH BOTH HANDS"};
    // Worked out once, while the scene is built; a later change of the setting would not reach the
    // texts.
    const std::string lasting = "\nfor " + durationText(c.assets.scene.timeOffer);
    // `id` picks the name and the text and is also the argument of OfferCall, so the two arrays
    // must keep the order of the ids.
    for (int id = 0; id < 3; ++id) {
        Object& p = popup(c.canvas, offerPopups[id], screen, "OFFER", 700.0f);
        label(p, std::string(offerPopups[id]) + "Text", {cx, screen.y * 0.5f + 40.0f}, {800.0f, 200.0f},
              offerTexts[id] + lasting, 44);
        engine::Button& watch = button(p, std::string(offerPopups[id]) + "Watch", {cx - 180.0f, screen.y * 0.5f - 200.0f},
                                       {320.0f, 132.0f}, "button_video", "WATCH");
        // `id` and the handle are captured by value because the handler outlives this loop.
        onClick(watch, [id, h = Handle<Object>(p)] {
            OfferController::Instant()->OfferCall(id);
            if (h) h->setActive(false);
        });
        closer(p, std::string(offerPopups[id]) + "Close", {cx + 180.0f, screen.y * 0.5f - 200.0f});
        // Appending in loop order makes the position in the list equal to the id, provided the
        // list was empty before.
        oc._popupOffer.push_back(Handle<Object>(p));
    }

    // The better weight: the next item for a video.
    Object& nextPopup = popup(c.canvas, n::NextItemPopup, screen, "BETTER WEIGHT", 800.0f);
    // Icons and gains start blank; the controller gets handles to them because they depend on the
    // items being compared.
    oc._oldIcon = Handle<engine::Image>(image(nextPopup, "NextItemOldIcon", {cx - 220.0f, py + 60.0f}, {180.0f, 180.0f}, "blank"));
    oc._newIcon = Handle<engine::Image>(image(nextPopup, "NextItemNewIcon", {cx + 220.0f, py + 60.0f}, {180.0f, 180.0f}, "blank"));
    label(nextPopup, "NextItemArrow", {cx, py + 60.0f}, {120.0f, 80.0f}, ">", 72, GOLD);
    oc._oldGain = Handle<engine::Text>(label(nextPopup, "NextItemOldGain", {cx - 220.0f, py - 70.0f}, {260.0f, 60.0f}, "", 40));
    oc._newGain = Handle<engine::Text>(label(nextPopup, "NextItemNewGain", {cx + 220.0f, py - 70.0f}, {260.0f, 60.0f}, "", 40, GOLD));
    engine::Button& nextWatch =
        button(nextPopup, "NextItemPopupWatch", {cx - 180.0f, py - 250.0f}, {320.0f, 132.0f}, "button_video", "WATCH");
    onClick(nextWatch, [h = Handle<Object>(nextPopup)] {
        ItemManager::Instant()->setCurrentItem(true);
        if (h) h->setActive(false);
    });
    closer(nextPopup, "NextItemPopupClose", {cx + 180.0f, py - 250.0f});
    oc._offerObjectPopUp = Handle<Object>(nextPopup);
}

} // namespace game
