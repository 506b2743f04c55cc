#include "gameplay/GameAudio.h"

#include "core/Sfx.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSystem.h"
#include "services/AdManager.h"

#include <algorithm>
#include <cmath>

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

// Whether `now` is above what was seen last (nothing seen: no).
template <class T>
bool rose(std::optional<T>& seen, T now) {
    const bool up = seen && now > *seen;
    seen = now;
    return up;
}

} // namespace

int GameAudio::coinsFor(float amount) {
    const int powers = amount >= 10.0f ? static_cast<int>(std::floor(std::log10(amount))) : 0;
    return std::clamp(MIN_COINS + powers, MIN_COINS, MAX_COINS);
}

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
    for (const auto& p : popups) _popupOpen.push_back(p && p->activeInHierarchy());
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

// The ad first: its end resumes the audio (and plays what it earned)
// before this frame's sounds.
void GameAudio::watchAd() {
    engine::AudioSystem* audio = audioOf(engine());
    if (AdManager* ads = AdManager::Instant()) {
        const bool showing = ads->isShowingAd;
        audio->setPaused(engine::AudioPause::FullscreenAd, showing);
        edge(_adShowing, showing, [] {}, [audio] { audio->play(Sfx::AD_END); });
    }
}

// Purchases, upgrades and refusals: what the managers hold, compared with
// the last frame; what they load on their first frames is where it starts.
// A purchase and an upgrade vibrate strongly.
void GameAudio::watchProgress() {
    engine::AudioSystem* audio = audioOf(engine());
    if (ItemManager* items = ItemManager::Instant(); items && rose(_maxItem, items->maxItemIndex())) {
        audio->play(Sfx::PURCHASE);
        audio->vibrate(engine::Vibration::Strong);
    }
    if (UpgradeManager* upgrades = UpgradeManager::Instant()) {
        const auto levels = upgrades->levels();
        _levels.resize(levels.size(), -1);
        bool upgraded = false;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            upgraded |= _levels[i] >= 0 && levels[i] > _levels[i];
            _levels[i] = levels[i];
        }
        if (upgraded) {
            audio->play(Sfx::UPGRADE);
            audio->vibrate(engine::Vibration::Strong);
        }
    }
    if (GameManager* game = GameManager::Instant(); game && rose(_refused, game->refusedForMoney()))
        audio->play(Sfx::NO_MONEY);
}

// The coins of the streak that are due by now, each a step higher.
void GameAudio::playCoins() {
    engine::AudioSystem* audio = audioOf(engine());
    const double now = engine().time().time();
    while (_coinsLeft > 0 && _nextCoinAt <= now + 1e-9) {
        const float semitones = COIN_STEP * static_cast<float>(std::min(_coinIndex, MAX_COINS - 1));
        audio->play(Sfx::COIN, {std::exp2(semitones / 12.0f), 0.0f});
        --_coinsLeft;
        ++_coinIndex;
        _nextCoinAt += COIN_SPACING;
    }
    if (_coinsLeft == 0) _coinIndex = 0;
}

void GameAudio::update() {
    engine::Engine& e = engine();
    engine::AudioSystem* audio = audioOf(e);
    if (!audio) return;
    audio->update();
    watchAd();

    if (e.input().buttonDown()) {
        audio->play(Sfx::TAP);
        audio->vibrate(engine::Vibration::Light);
    }
    edge(_vibrationOn, audio->settings().vibrationOn, [audio] { audio->vibrate(engine::Vibration::Light); }, [] {});

    GameManager* game = GameManager::Instant();
    if (PlayerController* player = game ? game->player() : nullptr) {
        edge(_lifting, player->isLifting(), [audio] { audio->play(Sfx::LIFT_EFFORT); },
             [audio] { audio->play(Sfx::LIFT_DONE); });
    } else {
        _lifting.reset();
    }

    // Money grows only by a sale or a claim, at once by its whole amount
    // (the text counts up after it).
    if (game) {
        const float money = game->currentMoney();
        if (_money && money > *_money) {
            if (_coinsLeft == 0) _nextCoinAt = e.time().time();
            _coinsLeft = std::min(_coinsLeft + coinsFor(money - *_money), MAX_COINS);
        }
        _money = money;
    }
    playCoins();

    watchProgress();

    if (OfferController* oc = OfferController::Instant()) {
        const bool now[3] = {oc->isX2(), oc->isAutoTap(), oc->isDual()};
        for (int i = 0; i < 3; ++i)
            edge(_offers[i], now[i], [audio] { audio->play(Sfx::OFFER_START); }, [audio] { audio->play(Sfx::OFFER_END); });
    }

    for (std::size_t i = 0; i < popups.size(); ++i) {
        const bool open = popups[i] && popups[i]->activeInHierarchy();
        if (open != _popupOpen[i]) audio->play(open ? Sfx::POPUP_OPEN : Sfx::POPUP_CLOSE);
        _popupOpen[i] = open;
    }
}
