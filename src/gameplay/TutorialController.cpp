/*
 * Polls weight and money every frame to raise two hints, while button clicks lower them. Nothing
 * records that a hint was already shown, so a lowered one comes back on the next update if its
 * threshold still holds.
 */
#include "gameplay/TutorialController.h"

#include "core/SavedProgress.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"

// The saved model is read only here, so the index that character creation saves later does not end
// the tutorial of that same run.
void TutorialController::awake() {
    if (engine().prefs().getInt(SavedProgress::PLAYER_MODEL, SavedProgress::NO_PLAYER_MODEL) !=
        SavedProgress::NO_PLAYER_MODEL)
        object().setActive(false);
}

void TutorialController::start() {
    // The buttons belong to other screens and may outlive the tutorial, so
    // the handlers hold it weakly.
    engine::Handle<TutorialController> self(this);
    for (auto& b : _buyBtns)
        if (b) b->onClick().addListener([self] {
            if (self) self->onBuyClicked();
        });
    if (_sellMuscle) _sellMuscle->onClick().addListener([self] {
        if (self) self->onSellClicked();
    });
}

void TutorialController::update() {
    GameManager* game = GameManager::Instant();
    PlayerController* player = game->player();
    if (!player) return;
    if (player->weight() >= SELL_HINT_WEIGHT)
        if (engine::Object* h = hint(SELL_HINT)) h->setActive(true);
    // A catalogue without a second item has no purchase to point at.
    const auto& items = ItemManager::Instant()->itemDataList();
    // With one item, 1 > 1 is false and `&&` stops before items[1] is read.
    if (static_cast<int>(items.size()) > BUY_HINT_ITEM && game->currentMoney() >= items[BUY_HINT_ITEM]->cost)
        if (engine::Object* h = hint(BUY_HINT)) h->setActive(true);
}

void TutorialController::onSellClicked() {
    if (engine::Object* h = hint(SELL_HINT)) h->setActive(false);
}

void TutorialController::onBuyClicked() {
    engine::Object* h = hint(BUY_HINT);
    // Purchases made before the hint shows leave the tutorial running.
    if (!h || !h->activeSelf()) return;
    h->setActive(false);
    object().setActive(false);
}

// Null for a short list or an empty handle, so callers test the result; `index` must not be
// negative.
engine::Object* TutorialController::hint(int index) const {
    return index < static_cast<int>(_tutorialObjects.size()) ? _tutorialObjects[index].get() : nullptr;
}
