#include "gameplay/OfferController.h"

#include "core/CONSTANT.h"
#include "core/NumberFormat.h"
#include "core/SavedProgress.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"

#include <array>
#include <cmath>
#include <string>

namespace {

// The events of each offer, in ID_BTN order. The X2 names differ in spacing
// and case; each is sent exactly as it is written here.
struct OfferEvents {
    const char* button; // HUD offer button
    const char* call;   // OfferCall
    const char* popUp;  // ShowPopUpOffer
};
constexpr std::array<OfferEvents, 3> OFFER_EVENTS{{
    {"click_ x2_Muscle", "click_ X2_Muscle_popup", "click_x2_Muscle"},
    {"click_auto_click", "click_auto_click_popup", "click_auto_click"},
    {"click_double_hand", "click_Double_hand_popup", "click_double_hand"},
}};

bool validOffer(int id) { return id >= 0 && id < static_cast<int>(OFFER_EVENTS.size()); }

void logEvent(const char* name) {
    if (AnalyticsController* analytics = AnalyticsController::instance()) analytics->LogEventWithOneParam(name);
}

void setActive(const engine::Handle<engine::Object>& object, bool active) {
    if (object) object->setActive(active);
}

} // namespace

// ---- Lifecycle ----------------------------------------------------------------

void OfferController::start() {
    if ((_notifier = engine().services().get<engine::AppStateNotifier>())) {
        _subscription = _notifier->subscribe([self = engine::Handle<OfferController>(this)](engine::AppState state) {
            if (self) self->OnAppStateChanged(state);
        });
    }
    startRoutine(popUpRoutine());
    for (std::size_t i = 0; i < _offerBtns.size(); ++i) {
        if (!_offerBtns[i]) continue;
        _offerBtns[i]->onClick().addListener([self = engine::Handle<OfferController>(this), i] {
            if (self) self->offerButtonClicked(static_cast<int>(i));
        });
    }
}

void OfferController::onDestroy() {
    // The notifier may have been replaced meanwhile; only the one this
    // controller subscribed to is told.
    if (_notifier && engine().services().get<engine::AppStateNotifier>() == _notifier) _notifier->unsubscribe(_subscription);
    _notifier = nullptr;
}

void OfferController::remapReferences(const engine::ReferenceMap& map) {
    for (auto& b : _offerBtns) map.remap(b);
    for (auto& p : _popupOffer) map.remap(p);
    map.remap(_offerObjectPopUp);
    map.remap(_oldIcon);
    map.remap(_newIcon);
    map.remap(_oldGain);
    map.remap(_newGain);
    map.remap(_aFKpopUp);
    map.remap(_textAfKDes);
}

// ---- Offers -------------------------------------------------------------------

void OfferController::offerButtonClicked(int id) {
    if (validOffer(id)) logEvent(OFFER_EVENTS[static_cast<std::size_t>(id)].button);
    OfferCall(id);
}

void OfferController::OfferCall(int id) {
    if (validOffer(id)) logEvent(OFFER_EVENTS[static_cast<std::size_t>(id)].call);
    AdManager::Instant()->ShowRewardVideo(
        [self = engine::Handle<OfferController>(this), id](RewardVideoState state) {
            if (state == RewardVideoState::Watched && self && validOffer(id)) self->startOffer(static_cast<ID_BTN>(id));
        },
        nullptr);
}

void OfferController::startOffer(ID_BTN id) {
    const auto i = static_cast<std::size_t>(id);
    switch (id) {
    case ID_BTN::X2: _isX2 = true; break;
    case ID_BTN::AUTO: _isAutoTap = true; break;
    case ID_BTN::DUAL: _isDual = true; break;
    }
    if (i < _offerBtns.size() && _offerBtns[i]) _offerBtns[i]->object().setActive(false);
    if (id == ID_BTN::DUAL) {
        // After the flag: the right hand takes an item only while dual-hand runs.
        ItemManager* items = ItemManager::Instant();
        if (PlayerController* player = GameManager::Instant()->player())
            player->InitRightHand(items->itemDataList()[static_cast<std::size_t>(items->currentItemIndex())]);
    }
    // Each take runs its full time from its own reward: a take while the
    // offer runs moves its end later, and only the timer of the take that
    // ends last ends the offer.
    const double endsAt = engine().time().time() + _timeOffer;
    if (endsAt >= _offerEndsAt[i]) {
        _offerEndsAt[i] = endsAt;
        startRoutine(offerEndTimer(id, ++_offerTakes[i]));
    }
}

engine::Routine OfferController::offerEndTimer(ID_BTN id, std::uint64_t take) {
    co_await engine::WaitForSeconds{_timeOffer};
    if (_offerTakes[static_cast<std::size_t>(id)] == take) endOffer(id);
}

void OfferController::endOffer(ID_BTN id) {
    const auto i = static_cast<std::size_t>(id);
    switch (id) {
    case ID_BTN::X2: _isX2 = false; break;
    case ID_BTN::AUTO: _isAutoTap = false; break;
    case ID_BTN::DUAL: _isDual = false; break;
    }
    if (i < _offerBtns.size() && _offerBtns[i]) _offerBtns[i]->object().setActive(true);
    if (id == ID_BTN::DUAL) {
        if (PlayerController* player = GameManager::Instant()->player()) player->DestroyRightHand();
    }
}

void OfferController::ShowPopUpOffer(int id) {
    if (!validOffer(id)) return;
    const auto i = static_cast<std::size_t>(id);
    // DUAL shows its pop-up before the event; the other two send it first.
    if (static_cast<ID_BTN>(id) != ID_BTN::DUAL) logEvent(OFFER_EVENTS[i].popUp);
    if (i < _popupOffer.size()) setActive(_popupOffer[i], true);
    if (static_cast<ID_BTN>(id) == ID_BTN::DUAL) logEvent(OFFER_EVENTS[i].popUp);
}

void OfferController::ShowOfferObject() {
    const ItemManager* items = ItemManager::Instant();
    const auto& list = items->itemDataList();
    const int m = items->maxItemIndex();
    const int n = static_cast<int>(list.size());
    if (m >= n - 2) return; // the last item is never offered here
    const itemData& oldItem = *list[static_cast<std::size_t>(m)];
    const itemData& newItem = *list[static_cast<std::size_t>(m + 1)];
    if (_oldIcon) _oldIcon->sprite = oldItem.image;
    if (_oldGain) _oldGain->text = formatKNumber(oldItem.muscleGain, "");
    if (_newIcon) _newIcon->sprite = newItem.image;
    if (_newGain) _newGain->text = formatKNumber(newItem.muscleGain, "");
    setActive(_offerObjectPopUp, true);
}

engine::Routine OfferController::popUpRoutine() {
    for (;;) {
        co_await engine::WaitForSeconds{engine().random().range(POPUP_WAIT_MIN, POPUP_WAIT_MAX)};
        tryShowRandomPopUp();
    }
}

void OfferController::tryShowRandomPopUp() {
    if (!GameManager::Instant()->player()) return;
    for (const auto& popUp : _popupOffer)
        if (popUp && popUp->activeSelf()) return;
    const int r = engine().random().range(0, 100);
    if (r <= 25) {
        setActive(_popupOffer.size() > 0 ? _popupOffer[0] : nullptr, true);
    } else if (r <= 50) {
        setActive(_popupOffer.size() > 1 ? _popupOffer[1] : nullptr, true);
    } else if (r <= 75) {
        setActive(_popupOffer.size() > 2 ? _popupOffer[2] : nullptr, true);
    } else {
        ShowOfferObject();
    }
}

// ---- Offline earnings ---------------------------------------------------------

// Seconds since 1970-01-01 00:00:00 UTC: the milliseconds in double
// precision, divided by 1000, then cut to a 32-bit float. At present dates
// that float moves in steps of 128 seconds; saved moments rely on it.
float OfferController::utcSecondsNow() const {
    return static_cast<float>(engine().clock().utcMillisSinceEpoch() / 1000.0);
}

void OfferController::OnAppStateChanged(engine::AppState state) {
    engine().log().info(std::string("App State is ") + engine::appStateName(state));
    if (state == engine::AppState::Background) {
        const float t = utcSecondsNow();
        if (!std::isfinite(t)) {
            engine().log().error("offline: refused the non-finite moment " + std::to_string(t));
            return;
        }
        _timeOffline = t;
        engine().prefs().setFloat(SavedProgress::TIME, t);
    } else {
        CheckTime();
    }
}

void OfferController::CheckTime() {
    if (!GameManager::Instant()->player()) return;
    float away = engine().prefs().getFloat(SavedProgress::TIME, _timeOffline);
    if (away < _timeOffline) away = _timeOffline;
    if (away == -1.0f) return; // no background moment recorded yet
    const float now = utcSecondsNow();
    const float minutes = (now - away) / 60.0f;
    engine().log().error("total time ==>" + generalNumberForm(minutes));
    const float amount = minutes * UpgradeManager::Instant()->afk() * CONSTANT::MuscleGainConfig;
    if (!(amount >= 0.01f)) return; // also a NaN amount: nothing to offer
    if (_textAfKDes) _textAfKDes->text = formatKNumber(amount, "0.00") + " MUSCLE";
    setActive(_aFKpopUp, true);
    _weightAfk = amount;
}

void OfferController::ClaimAfk(int multi) {
    if (multi == 1) {
        applyClaim(1);
        return;
    }
    logEvent("click_x3_offline_popup");
    AdManager::Instant()->ShowRewardVideo(
        [self = engine::Handle<OfferController>(this), multi](RewardVideoState state) {
            if (state == RewardVideoState::Watched && self) self->applyClaim(multi);
        },
        nullptr);
}

// The blend weight becomes the claimed amount itself (capped at 100 by the
// character), then one growth step adds amount x `earn` to the weight.
void OfferController::applyClaim(int factor) {
    const float w = _weightAfk * static_cast<float>(factor);
    if (PlayerController* player = GameManager::Instant()->player()) player->setMuscle(w);
    setActive(_aFKpopUp, false);
}
