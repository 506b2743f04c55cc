/*
 * Fills an item widget from item data and passes its button's clicks on to the character in play.
 * `awake` must run before `Init`, because `Init` binds the click only to the button found there.
 */
#include "gameplay/itemConfig.h"

#include "core/NumberFormat.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerController.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void itemConfig::awake() { _itemButton = engine::Handle<engine::Button>(object().getComponent<engine::Button>()); }

void itemConfig::Init(itemDataRef data) {
    _currentData = std::move(data);
    // With null data the previous picture and texts stay, but the button is still bound.
    if (_currentData) {
        if (_itemImage) _itemImage->sprite = _currentData->image;
        if (_itemName) _itemName->text = _currentData->name;
        if (_textItemGain) _textItemGain->text = formatKNumber(_currentData->muscleGain, "");
    }
    if (engine::Button* button = _itemButton.get()) {
        // Clearing first keeps a repeated `Init` from stacking listeners, which would lift several
        // times per click. The listener holds a handle, tested at click time, in case the widget
        // is gone.
        button->onClick().removeAllListeners();
        button->onClick().addListener([self = engine::Handle<itemConfig>(this)] {
            if (self) self->callLift();
        });
    }
}

void itemConfig::SetTimer(float amount) {
    if (_timerImage) _timerImage->setFillAmount(amount);
}

void itemConfig::callLift() {
    // The widgets are shown with the gameplay UI, so a character normally
    // plays; a click before that has nothing to lift.
    if (PlayerController* player = GameManager::Instant()->player()) player->Lift();
}

engine::Button* itemConfig::itemButton() const { return _itemButton.get(); }

void itemConfig::remapReferences(const engine::ReferenceMap& map) {
    map.remap(_itemImage);
    map.remap(_timerImage);
    map.remap(_itemName);
    map.remap(_textItemGain);
}
