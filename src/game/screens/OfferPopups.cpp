/*
 * Builds the five pop-ups that ask for a video: three timed boosts, a better weight and the free
 * item. Each comes hidden from popup(), is filled with labels and icons, and gets a WATCH button
 * beside a closer. The boosts and the better weight leave their handles with the OfferController,
 * while the free item is opened here by the HUD button passed in. The click handlers run long
 * after the builder has returned, so they look up the managers at the click and test a handle
 * before they touch a pop-up.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/HudGoals.h"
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
    std::ostringstream out;
    // The stream leaves out trailing zeros, which std::to_string would print: 30.0f gives "30",
    // not "30.000000". Just the exact value 1 takes the singular, so 0.5 reads "0.5 seconds".
    out << seconds << (seconds == 1.0f ? " second" : " seconds");
    return out.str();
}

} // namespace

void buildOfferPopups(ScreenContext& c, engine::Button& freeItem) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    const float py = c.cy;
    OfferController& oc = c.managers.offers;

    // The three offers, in the order of their ids (OfferController::OfferCall):
    // each pop-up shows the boost's icon, what it does in numbers and for
    // how long, and WATCH with a video icon.
    struct Offer {
        const char* name;
        const char* text;
        const char* effect;
        const char* icon;
    };
    // An entry's place in the array is the id its button passes to OfferCall, so reordering the
    // entries would start the wrong boost. The bytes before each "2" stand in a literal of their
    // own because a hex escape takes in every hex digit that follows it and would swallow the 2.
    const Offer offers[3] = {
        {n::PopupX2, "DOUBLE MUSCLE", "\xC3\x97" "2 muscle from every lift", "icon_x2"},
        {n::PopupAuto, "AUTO LIFT", "Lifts by itself, nonstop", "icon_auto"},
        {n::PopupDual, "LIFT WITH BOTH HANDS", "\xC3\x97" "2 lift speed, a weight in each hand", "icon_dual"}};
    // The leading line break puts the duration under the boost's name: with timeOffer at 30 the
    // first pop-up reads "DOUBLE MUSCLE" and below it "for 30 seconds".
    const std::string lasting = "\nfor " + durationText(c.assets.scene.timeOffer);
    for (int id = 0; id < 3; ++id) {
        const std::string name = offers[id].name;
        Object& p = popup(c.canvas, name, screen, "OFFER", 780.0f);
        image(p, name + "Icon", {cx, py + 190.0f}, {170.0f, 170.0f}, offers[id].icon);
        label(p, name + "Text", {cx, py + 35.0f}, {800.0f, 130.0f}, offers[id].text + lasting, 44);
        label(p, name + "Effect", {cx, py - 70.0f}, {820.0f, 60.0f}, offers[id].effect, 40, GOLD);
        // WATCH and the closer are both 320 wide and centred 180 to either side of cx, which
        // leaves a gap of 40 between them.
        engine::Button& watch =
            button(p, name + "Watch", {cx - 180.0f, py - 220.0f}, {320.0f, 132.0f}, "button_video", "WATCH");
        buttonIcon(watch, "icon_video", IconPlace::Left);
        onClick(watch, [id, h = Handle<Object>(p)] {
            OfferController::Instant()->OfferCall(id);
            if (h) h->setActive(false);
        });
        closer(p, name + "Close", {cx + 180.0f, py - 220.0f});
        // Appended in loop order, so the controller's list follows the ids too.
        oc._popupOffer.push_back(Handle<Object>(p));
    }

    // The better weight: the next item for a video.
    Object& nextPopup = popup(c.canvas, n::NextItemPopup, screen, "BETTER WEIGHT", 800.0f);
    // The old item stands on the left and the new one on the right. Icons start as "blank" and
    // gains as empty texts, to be set through the handles kept here.
    oc._oldIcon = Handle<engine::Image>(image(nextPopup, "NextItemOldIcon", {cx - 220.0f, py + 60.0f}, {180.0f, 180.0f}, "blank"));
    oc._newIcon = Handle<engine::Image>(image(nextPopup, "NextItemNewIcon", {cx + 220.0f, py + 60.0f}, {180.0f, 180.0f}, "blank"));
    label(nextPopup, "NextItemArrow", {cx, py + 60.0f}, {120.0f, 80.0f}, ">", 72, GOLD);
    oc._oldGain = Handle<engine::Text>(label(nextPopup, "NextItemOldGain", {cx - 220.0f, py - 70.0f}, {260.0f, 60.0f}, "", 40));
    oc._newGain = Handle<engine::Text>(label(nextPopup, "NextItemNewGain", {cx + 220.0f, py - 70.0f}, {260.0f, 60.0f}, "", 40, GOLD));
    engine::Button& nextWatch =
        button(nextPopup, "NextItemPopupWatch", {cx - 180.0f, py - 250.0f}, {320.0f, 132.0f}, "button_video", "WATCH");
    buttonIcon(nextWatch, "icon_video", IconPlace::Left);
    onClick(nextWatch, [h = Handle<Object>(nextPopup)] {
        ItemManager::Instant()->setCurrentItem(true);
        if (h) h->setActive(false);
    });
    closer(nextPopup, "NextItemPopupClose", {cx + 180.0f, py - 250.0f});
    oc._offerObjectPopUp = Handle<Object>(nextPopup);

    // The HUD's FREE ITEM: what the video gives, before the video.
    Object& freePopup = popup(c.canvas, n::FreeItemPopup, screen, "FREE ITEM", 820.0f);
    engine::Image& freePicture = image(freePopup, n::FreeItemPopupImage, {cx, py + 110.0f}, {240.0f, 240.0f}, "blank");
    engine::Text& freeName = label(freePopup, n::FreeItemPopupName, {cx, py - 50.0f}, {800.0f, 70.0f}, "", 52);
    engine::Text& freeGain = label(freePopup, n::FreeItemPopupGain, {cx, py - 125.0f}, {800.0f, 60.0f}, "", 40, GOLD);
    freePopup.addComponentWith<NextItemPreview>([&](NextItemPreview& p) {
        p.picture = Handle<engine::Image>(freePicture);
        p.name = Handle<engine::Text>(freeName);
        p.gain = Handle<engine::Text>(freeGain);
    });
    engine::Button& freeWatch = button(freePopup, n::FreeItemPopupWatch, {cx - 180.0f, py - 270.0f}, {320.0f, 132.0f},
                                       "button_video", "WATCH");
    buttonIcon(freeWatch, "icon_video", IconPlace::Left);
    onClick(freeWatch, [h = Handle<Object>(freePopup)] {
        if (h) h->setActive(false);
        ItemManager::Instant()->setCurrentItem(true);
    });
    closer(freePopup, n::FreeItemPopupClose, {cx + 180.0f, py - 270.0f});
    onClick(freeItem, [h = Handle<Object>(freePopup)] {
        if (h) h->setActive(true);
    });
}

} // namespace game
