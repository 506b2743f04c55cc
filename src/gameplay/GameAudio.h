#pragma once
// The game's sound and vibration, the one place that starts them: a reader
// of the game, the way the renderer is one. Each frame it compares what it
// sees with the frame before and plays the row of Sfx::table() for each
// change. The game's code never plays a sound, so sound can never change
// the game's state or timing; a new sound is a row of the table and a line
// here.
//
//   seen                                       | heard
//   a press of the pointer                     | "tap" and a light vibration
//   the character starts / finishes a lift     | "lift_effort" / "lift_done"
//   the money grows (a sale, a claim)          | a streak of "coin", rising in pitch
//   a higher unlocked item (bought or free)    | "purchase" and a strong vibration
//   a higher upgrade level (bought or free)    | "upgrade" and a strong vibration
//   a purchase or upgrade refused for money    | "no_money"
//   a boost starts / ends                      | "offer_start" / "offer_end"
//   a pop-up of `popups` opens / closes        | "popup_open" / "popup_close"
//   a full-screen ad ends (its countdown over  | "ad_end", as the audio resumes
//   or closed)                                 |
//   vibration switched on in the settings      | a light vibration (what it feels like)
//
// A sale's coins follow its size: one more coin for each power of ten of
// the amount, from MIN_COINS to MAX_COINS, COIN_SPACING apart, each a step
// higher than the one before (COIN_STEP semitones) up to the streak's top.
// A sale while a streak plays adds its coins to it.
//
// The app in the background and a full-screen ad on screen pause the music
// and the effects; they resume when both are over. The background music
// starts with the scene.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/services/AppStateNotifier.h"

#include <optional>
#include <vector>

class GameAudio : public engine::Behaviour<GameAudio> {
public:
    static constexpr int MIN_COINS = 2;
    static constexpr int MAX_COINS = 8;
    static constexpr double COIN_SPACING = 0.06; // seconds between two coins of a streak
    static constexpr float COIN_STEP = 1.0f;     // semitones each coin rises over the last

    // The coins a sale of `amount` plays.
    static int coinsFor(float amount);

    // The objects whose showing is a pop-up opening (each pop-up's animated
    // panel), set by the scene's audio installation.
    std::vector<engine::Handle<engine::Object>> popups;

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void watchAd();
    void watchProgress();
    void playCoins();

    engine::AppStateNotifier* _notifier = nullptr;
    engine::AppStateNotifier::Token _subscription = 0;
    // What the last frame saw; empty before the first sight of each.
    std::optional<bool> _lifting;
    std::optional<float> _money;
    std::optional<int> _maxItem;
    std::vector<int> _levels; // each track's level; -1 until loaded
    std::optional<int> _refused;
    std::optional<bool> _adShowing;
    std::optional<bool> _vibrationOn;
    std::vector<std::optional<bool>> _offers;
    std::vector<char> _popupOpen; // not vector<bool>: read every frame
    // The coin streak: coins still to play, the next one's time and its
    // place in the streak.
    int _coinsLeft = 0;
    double _nextCoinAt = 0.0;
    int _coinIndex = 0;
};
