#pragma once
// The game's sound and vibration as a reader of the game, the way the
// renderer is one: each frame it compares what it sees with the frame
// before and plays the sound of each change. It only reads, so sound can
// never change the game's state or timing.
//
//   seen                                       | heard
//   a press of the pointer                     | "tap" and a light vibration
//   the character starts / finishes a lift     | "lift_effort" / "lift_done"
//   the money shown goes up (a count-up step)  | "coin", at most one per COIN_INTERVAL
//   a boost starts / ends                      | "offer_start" / "offer_end"
//   a pop-up of `popups` opens / closes        | "popup_open" / "popup_close"
//   a full-screen ad ends (its countdown over  | "ad_end", as the audio resumes
//   or closed)                                 |
//
// The app in the background and a full-screen ad on screen pause the music
// and the effects; they resume when both are over. The background music
// starts with the scene. Purchases, upgrades and the not-enough-money buzz
// are played where they happen (Sfx calls in the item and upgrade code).

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/services/AppStateNotifier.h"

#include <optional>
#include <vector>

class GameAudio : public engine::Behaviour<GameAudio> {
public:
    static constexpr double COIN_INTERVAL = 0.07; // seconds between two coin sounds

    std::vector<engine::Handle<engine::Object>> popups; // set by the screen layout

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    engine::AppStateNotifier* _notifier = nullptr;
    engine::AppStateNotifier::Token _subscription = 0;
    // What the last frame saw; empty before the first sight of each.
    std::optional<bool> _lifting;
    std::optional<float> _shownMoney;
    std::optional<bool> _adShowing;
    std::vector<std::optional<bool>> _offers;
    std::vector<char> _popupOpen; // not vector<bool>: read every frame
};
