/*
 * Polls the game's managers once per update and mirrors what they report into HUD images, texts
 * and objects. Most of the components work alone and share only those managers; handles may be
 * unset, and each update checks for that before using them. CoinValue and MoneyLanding are the one
 * linked pair: coins report their launch and landing, and the counter holds or follows the money
 * according to how many are in flight. TapHint and CoinValue also depend on being enabled before
 * they are disabled, since each restores or reports what it recorded on enabling.
 */
#include "gameplay/HudGoals.h"

#include "core/NumberFormat.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/UIManager.h"
#include "core/itemData.h"
#include "gameplay/itemInBag.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void NextItemProgress::remapReferences(const engine::ReferenceMap& map) { map.remap(fill); }

void AffordableGlow::remapReferences(const engine::ReferenceMap& map) {
    map.remap(button);
    map.remap(glow);
}

void OfferCountdown::remapReferences(const engine::ReferenceMap& map) {
    map.remap(text);
    map.remap(group);
    map.remap(ring);
}

void LockedItemLook::remapReferences(const engine::ReferenceMap& map) {
    map.remap(cell);
    map.remap(silhouette);
    map.remap(lock);
    map.remap(price);
    map.remap(priceText);
    map.remap(next);
}

void LockedItemLook::update() {
    const ItemManager* items = ItemManager::Instant();
    if (!cell || !items) return;
    const itemDataRef& shown = cell->itemData();
    const auto& list = items->itemDataList();
    const auto at = std::find(list.begin(), list.end(), shown);
    // An empty cell or an item outside the catalogue gives -1. As maxItemIndex is at least 0, such
    // a cell counts as not locked, which also keeps the code below from reading a null `shown`.
    const long index = shown && at != list.end() ? static_cast<long>(at - list.begin()) : -1;
    const bool locked = index > items->maxItemIndex();
    if (silhouette) {
        silhouette->object().setActive(locked);
        if (locked && silhouette->sprite != shown->image) silhouette->sprite = shown->image;
    }
    if (lock) lock->setActive(locked);
    if (price) price->setActive(locked);
    if (priceText && locked) {
        const std::string t = formatKNumber(shown->cost, "");
        if (priceText->text != t) priceText->text = t;
    }
    // With maxItemIndex 3, item 4 gets both the lock and this mark, and item 5 only the lock.
    if (next) next->setActive(locked && index == items->maxItemIndex() + 1);
}

float NextItemProgress::share(float money, float cost) {
    // Written as a negation so that a NaN cost also ends here, with a full bar, and the division
    // below has a positive divisor.
    if (!(cost > 0.0f)) return 1.0f;
    // Infinite or NaN money shows an empty bar. Otherwise 30 of 120 gives 0.25.
    if (!std::isfinite(money) || money <= 0.0f) return 0.0f;
    return std::clamp(money / cost, 0.0f, 1.0f);
}

void NextItemProgress::update() {
    if (!fill) return;
    const ItemManager* items = ItemManager::Instant();
    const GameManager* game = GameManager::Instant();
    if (!items || !game) return;
    const itemDataRef next = items->nextItemData();
    fill->setFillAmount(next ? share(game->currentMoney(), next->cost) : 1.0f);
}

void UpgradeRowDetails::remapReferences(const engine::ReferenceMap& map) {
    map.remap(row);
    map.remap(level);
    map.remap(next);
    map.remap(max);
}

void UpgradeRowDetails::update() {
    if (!row || row->dataLevels().empty()) return;
    const int lv = row->itemLevel();
    // Everything below runs only when the level changes. _shownLevel starts at -2, which no level
    // index equals, so the first pass fills the row.
    if (lv == _shownLevel) return;
    _shownLevel = lv;
    if (level) level->text = "LV " + std::to_string(lv + 1);
    if (next) {
        // The last level is tested first because lv + 1 would index past the end of dataLevels
        // there.
        next->text = row->atLastLevel() ? std::string("MAX")
                                        : generalNumberForm(row->dataLevels()[static_cast<std::size_t>(lv) + 1].value);
    }
    if (max) max->setActive(row->atLastLevel());
}

void AffordableGlow::update() {
    if (!glow) return;
    const engine::Image* face = button ? button->targetGraphic.get() : nullptr;
    // Affordability is read from the sprite the button already shows, not worked out from money,
    // so renaming that sprite without changing affordableSprite keeps the glow off.
    const bool affordable = face && button->isActiveAndEnabled() && button->interactable && face->sprite &&
                            face->sprite->name == affordableSprite;
    glow->object().setActive(affordable);
    if (!affordable) return;
    const double t = engine().time().time() * PULSES_PER_SECOND * 2.0 * 3.14159265358979;
    // Alpha swings between 0.05 and 0.55, so the glow never fades out fully while it is on.
    glow->color.a = static_cast<float>(0.3 + 0.25 * std::sin(t));
}

long OfferCountdown::wholeSecondsLeft(double secondsLeft) {
    // Rounds up, so 24.2 shows as 25 and 0 appears only once the time is over. The tiny
    // subtraction stops floating-point noise just above 25 from showing 26, and a negative rest
    // becomes 0.
    return std::max(0L, static_cast<long>(std::ceil(secondsLeft - 1e-9)));
}

std::string OfferCountdown::format(double secondsLeft) {
    const long whole = wholeSecondsLeft(secondsLeft);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", whole / 60, whole % 60);
    return buf;
}

void OfferCountdown::update() {
    // The text is required: without it the group and the ring are left untouched too.
    if (!text) return;
    const OfferController* offers = OfferController::Instant();
    bool on = false;
    if (offers) {
        switch (offer) {
        case OfferController::ID_BTN::X2: on = offers->isX2(); break;
        case OfferController::ID_BTN::AUTO: on = offers->isAutoTap(); break;
        case OfferController::ID_BTN::DUAL: on = offers->isDual(); break;
        }
    }
    if (group) group->setActive(on);
    text->object().setActive(on);
    // Past this point `offers` is not null, since `on` can only have been set through it.
    if (!on) return;
    const double left = offers->offerEndsAt(offer) - engine().time().time();
    if (ring) {
        // Falls back to 1 so that a zero or negative offer time can't cause a division by zero.
        // With 30 seconds in all and 12 left, the ring is filled to 0.4.
        const double whole = offers->_timeOffer > 0.0f ? offers->_timeOffer : 1.0;
        ring->setFillAmount(static_cast<float>(std::clamp(left / whole, 0.0, 1.0)));
    }
    // Written again only when the shown second changes (or someone else
    // wrote the text).
    if (const long whole = wholeSecondsLeft(left); whole != _shownSeconds || text->text.empty()) {
        text->text = format(left);
        _shownSeconds = whole;
    }
}

void NextItemPreview::remapReferences(const engine::ReferenceMap& map) {
    map.remap(picture);
    map.remap(name);
    map.remap(gain);
}

std::string NextItemPreview::gainText(float next, float now) {
    return "Muscle gain " + generalNumberForm(next) + " (now " + generalNumberForm(now) + ")";
}

void NextItemPreview::update() {
    const ItemManager* items = ItemManager::Instant();
    if (!items) return;
    const itemDataRef next = items->nextItemData();
    if (!next) {
        object().setActive(false);
        return;
    }
    if (picture && picture->sprite != next->image) picture->sprite = next->image;
    if (name && name->text != next->name) name->text = next->name;
    if (gain) {
        const itemDataRef& now = items->currentItemData();
        std::string t = gainText(next->muscleGain, now ? now->muscleGain : 0.0f);
        if (gain->text != t) gain->text = std::move(t);
    }
}

float TapHint::press(double seconds) {
    // Most of each beat up, then a quick tap down and back.
    const double beat = std::fmod(seconds * TAPS_PER_SECOND, 1.0);
    // At 1.5 taps a second a beat lasts about 0.67 s, and the finger rests for the first 0.4 s of
    // it.
    if (beat < 0.6) return 0.0f;
    // Maps the beat from 0.6 to 1 onto half a sine wave: 0 at 0.6, fully down at 0.8, and back to
    // 0 at the end, so beats join without a jump.
    return static_cast<float>(std::sin((beat - 0.6) / 0.4 * 3.14159265358979));
}

void TapHint::onEnable() {
    _rest = object().localPosition();
    _haveRest = true;
}

void TapHint::update() {
    if (!_haveRest) onEnable();
    const float down = press(engine().time().time()) * DEPTH;
    // Offsets from the stored rest position, not the current one, so the movement can't add up
    // from frame to frame.
    object().setLocalPosition(_rest - glm::vec3(0.0f, down, 0.0f));
}

// Puts the hand back before forgetting the rest position; otherwise the next onEnable would record
// a point in mid-tap as the rest.
void TapHint::onDisable() {
    if (_haveRest) object().setLocalPosition(_rest);
    _haveRest = false;
}

void GaugeKeeper::remapReferences(const engine::ReferenceMap& map) {
    for (Line& l : lines) {
        map.remap(l.line);
        map.remap(l.label);
    }
    map.remap(top);
    map.remap(bottom);
}

void GaugeKeeper::update() {
    if (!top || !bottom) return;
    const float high = top->screenRect().min.y, low = bottom->screenRect().max.y;
    for (Line& l : lines) {
        if (!l.line || !l.label || !l.line->object().activeInHierarchy()) continue;
        const float y = l.line->screenRect().center().y;
        // The line shows only inside the band; outside it would cross the
        // money row, the settings or the bottom controls.
        l.line->color.a = y <= high && y >= low ? 1.0f : 0.0f;
        const engine::Rect box = l.label->screenRect();
        const float half = box.height() * 0.5f;
        const float want = y + l.labelOffset.y;
        // Keeps the whole label inside the band: with low 100, high 900 and a label 40 high, a
        // wanted 950 becomes 880. The inner max keeps the upper bound from falling below the lower
        // one when the band is shorter than the label, which std::clamp does not allow.
        const float at = std::clamp(want, low + half, std::max(low + half, high - half));
        const glm::vec3 p = l.label->object().position();
        const float x = l.line->object().position().x + l.labelOffset.x;
        if (p.y != at || p.x != x) l.label->object().setPosition({x, at, p.z});
    }
}

void MoneyLanding::remapReferences(const engine::ReferenceMap& map) { map.remap(shown); }

void MoneyLanding::launched() {
    ++_inFlight;
    _lastCoin = engine().time().time();
}

void MoneyLanding::landed(float money) {
    // The count may already have been reset by the timeout in update, so a late coin must not take
    // it below zero.
    if (_inFlight > 0) --_inFlight;
    _lastCoin = engine().time().time();
    _value = money;
}

void MoneyLanding::update() {
    const UIManager* ui = UIManager::Instant();
    if (!shown || !ui) return;
    // A coin that never lands (its flight cut off) holds the counter at most
    // a moment past a flight.
    if (_inFlight > 0 && engine().time().time() - _lastCoin > UIManager::ICON_FLIGHT_SECONDS + 0.25)
        _inFlight = 0;
    // While coins are in flight the value set by the latest landing stays. The first pass reads
    // the real money even then, so the counter doesn't start from 0.
    if (_inFlight == 0 || !_started) _value = ui->shownMoney();
    _started = true;
    std::string t = formatKNumber(_value, "0.0");
    if (shown->text != t) shown->text = std::move(t);
}

void CoinValue::onEnable() {
    const UIManager* ui = UIManager::Instant();
    _money = ui ? ui->shownMoney() : 0.0f;
    _flying = true;
    if (landing) landing->launched();
}

void CoinValue::onDisable() {
    // Pairs each landing with one launch. Being disabled for whatever reason counts as landing,
    // which keeps the count in MoneyLanding balanced.
    if (!_flying) return;
    _flying = false;
    if (landing) landing->landed(_money);
}
