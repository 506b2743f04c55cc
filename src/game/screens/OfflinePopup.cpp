/*
 * Builds the hidden welcome-back pop-up, whose amount text starts empty and is handed with the
 * pop-up itself to the OfferController, and whose two buttons both end in ClaimAfk, with a factor
 * of 1 or of afkMultiplier.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/OfferController.h"

#include <string>

namespace game {

using namespace parts;
namespace n = names;

void buildOfflinePopup(ScreenContext& c) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    const float py = c.cy;
    const SceneSettings& s = c.assets.scene;
    OfferController& oc = c.managers.offers;
    Object& offline = popup(c.canvas, n::OfflinePopup, screen, "WELCOME BACK", 800.0f);
    label(offline, "OfflineText", {cx, py + 120.0f}, {800.0f, 70.0f}, "While you were away you gained", 38);
    oc._textAfKDes = Handle<engine::Text>(label(offline, n::OfflineAmountText, {cx, py}, {800.0f, 100.0f}, "", 64, GOLD));
    engine::Button& claim = button(offline, n::OfflineClaimButton, {cx - 180.0f, py - 220.0f}, {320.0f, 132.0f},
                                   "button_green", "CLAIM");
    engine::Button& claimX = button(offline, n::OfflineClaimX3Button, {cx + 180.0f, py - 220.0f}, {320.0f, 132.0f},
                                    "button_video", "CLAIM x" + std::to_string(s.afkMultiplier));
    buttonIcon(claimX, "icon_video", IconPlace::Left);
    onClick(claim, [] { OfferController::Instant()->ClaimAfk(1); });
    // The factor is copied from the same setting that the button's text is made from, so what is
    // shown and what is claimed agree: a multiplier of 3 reads "CLAIM x3" and calls ClaimAfk(3).
    // Neither handler hides the pop-up itself.
    onClick(claimX, [m = s.afkMultiplier] { OfferController::Instant()->ClaimAfk(m); });
    oc._aFKpopUp = Handle<Object>(offline);
}

} // namespace game
