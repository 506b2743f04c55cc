/*
 * Builds two plain message pop-ups, for a lost connection and for a missing video, and stores each
 * in the manager that reports it.
 */
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/GameManager.h"
#include "services/AdManager.h"

namespace game {

using namespace parts;
namespace n = names;

// Both start hidden, as popup() leaves them, and appear when their handle's object is activated.
// Their close buttons only hide them, so the same objects serve again.
void buildNoticePopups(ScreenContext& c) {
    const vec2 screen = c.screen;
    const float cx = c.cx;
    const float py = c.cy;
    Object& noNet = popup(c.canvas, n::NoInternetPopup, screen, "NO INTERNET", 600.0f);
    label(noNet, "NoInternetText", {cx, py}, {800.0f, 120.0f}, "Check your connection.", 40);
    closer(noNet, n::NoInternetCloseButton, {cx, py - 180.0f});
    c.managers.game._disconnectPopUp = Handle<Object>(noNet);
    Object& noVideo = popup(c.canvas, n::NoVideoPopup, screen, "NO VIDEO", 600.0f);
    label(noVideo, "NoVideoText", {cx, py}, {800.0f, 120.0f}, "No video is available now.\nTry again later.", 40);
    closer(noVideo, n::NoVideoCloseButton, {cx, py - 180.0f});
    c.managers.ads._popupNoAds = Handle<Object>(noVideo);
}

} // namespace game
