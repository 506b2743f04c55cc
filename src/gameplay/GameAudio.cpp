/*
 * Plays sounds by comparing the game's state in each frame with what the last frame saw. start
 * begins the music, follows the app going to the background and sizes the lists that update
 * indexes, so it must run first. Most two-state changes go through edge, which stores the new
 * state after comparing. onDestroy ends the subscription and clears the ad pause.
 */
#include "gameplay/GameAudio.h"

#include "core/Sfx.h"
#include "gameplay/GameManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UIManager.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSystem.h"
#include "services/AdManager.h"

namespace {

// Null when the engine has no audio service, so callers check the result.
engine::AudioSystem* audioOf(engine::Engine& e) { return e.services().get<engine::AudioSystem>(); }

// Calls `rising` or `falling` when `now` differs from what was seen last.
template <class F, class G>
void edge(std::optional<bool>& seen, bool now, F&& rising, G&& falling) {
    // An empty `seen` only records the state: a boost already running at first sight is silent,
    // and its end is then heard.
    if (seen && *seen != now) {
        if (now)
            rising();
        else
            falling();
    }
    seen = now;
}

} // namespace

void GameAudio::start() {
    engine::Engine& e = engine();
    if (engine::AudioSystem* audio = audioOf(e)) audio->playMusic(Sfx::MUSIC);
    _notifier = e.services().get<engine::AppStateNotifier>();
    if (_notifier)
        _subscription = _notifier->subscribe([self = engine::Handle<GameAudio>(this)](engine::AppState state) {
            if (!self) return;
            if (engine::AudioSystem* audio = audioOf(self->engine()))
                audio->setPaused(engine::AudioPause::Background, state == engine::AppState::Background);
        });
    // One entry per pop-up, so `popups` must be complete by now. A pop-up already open is recorded
    // as open and makes no sound.
    for (const auto& p : popups) _popupOpen.push_back(p && p->activeSelf());
    _offers.assign(3, std::nullopt);
}

void GameAudio::onDestroy() {
    if (_notifier && _subscription) _notifier->unsubscribe(_subscription);
    _subscription = 0;
    // A scene rebuilt over this one starts its own music and pauses.
    if (engine::AudioSystem* audio = audioOf(engine())) {
        // Only the ad's pause is lifted; the background pause follows the app's state, not the
        // scene.
        audio->setPaused(engine::AudioPause::FullscreenAd, false);
        audio->device().stopEffects();
    }
}

void GameAudio::update() {
    engine::Engine& e = engine();
    engine::AudioSystem* audio = audioOf(e);
    if (!audio) return;

    // The ad first: its end resumes the audio before this frame's sounds.
    if (AdManager* ads = AdManager::Instant()) {
        const bool showing = ads->isShowingAd;
        audio->setPaused(engine::AudioPause::FullscreenAd, showing);
        edge(_adShowing, showing, [] {}, [audio] { audio->play(Sfx::AD_END); });
    }

    if (e.input().buttonDown()) {
        audio->play(Sfx::TAP);
        audio->vibrate(engine::Vibration::Light);
    }

    GameManager* game = GameManager::Instant();
    if (PlayerController* player = game ? game->player() : nullptr) {
        edge(_lifting, player->isLifting(), [audio] { audio->play(Sfx::LIFT_EFFORT); },
             [audio] { audio->play(Sfx::LIFT_DONE); });
    } else {
        // Forgets the lift when no character plays, so the next character's first state is not
        // taken for the end of an old lift.
        _lifting.reset();
    }

    if (UIManager* ui = UIManager::Instant(); ui && game) {
        const float shown = ui->shownMoney();
        // Only a rise sounds; spending money and the first value seen are silent.
        if (_shownMoney && shown > *_shownMoney) audio->play(Sfx::COIN);
        _shownMoney = shown;
    }

    if (OfferController* oc = OfferController::Instant()) {
        // The order fixes which slot of `_offers` each boost uses, so it must stay the same from
        // frame to frame.
        const bool now[3] = {oc->isX2(), oc->isAutoTap(), oc->isDual()};
        for (int i = 0; i < 3; ++i)
            edge(_offers[i], now[i], [audio] { audio->play(Sfx::OFFER_START); }, [audio] { audio->play(Sfx::OFFER_END); });
    }

    for (std::size_t i = 0; i < popups.size(); ++i) {
        // A destroyed pop-up counts as closed, so one that vanishes while open sounds its closing
        // once.
        const bool open = popups[i] && popups[i]->activeSelf();
        if (open != _popupOpen[i]) audio->play(open ? Sfx::POPUP_OPEN : Sfx::POPUP_CLOSE);
        _popupOpen[i] = open;
    }
}
