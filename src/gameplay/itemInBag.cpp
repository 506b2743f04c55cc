/*
 * Draws a bag cell in its locked, owned or equipped look and forwards clicks to a stored callback.
 * `start` binds the button once, and the callback is read only at click time, so it may be set or
 * replaced before or after that.
 */
#include "gameplay/itemInBag.h"

#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

engine::Image* itemInBag::selectedItem() const { return _selectedItem.get(); }

void itemInBag::remapReferences(const engine::ReferenceMap& map) {
    map.remap(_bgItem);
    map.remap(_iconItem);
    map.remap(_selectedItem);
    map.remap(_statusText);
    map.remap(_nameText);
}

void itemInBag::start() {
    _button = engine::Handle<engine::Button>(object().getComponent<engine::Button>());
    if (!_button) return;
    _button->onClick().addListener([self = engine::Handle<itemInBag>(this)] {
        if (self && self->_onClick) self->_onClick(*self);
    });
}

// The lock wins: with both flags true the cell looks locked. Visibility is set in both directions,
// so a cell can be reused for another item or state.
void itemInBag::Init(itemDataRef itemData, bool isEquip, bool isLock) {
    _itemData = std::move(itemData);
    if (_nameText) _nameText->text = _itemData ? _itemData->name : std::string();
    if (_iconItem) _iconItem->object().setActive(!isLock);
    if (_statusText) {
        _statusText->object().setActive(!isLock);
        if (engine::Object* badge = _statusText->object().parent()) badge->setActive(!isLock);
    }
    if (isLock) {
        if (_bgItem) _bgItem->sprite = _lockSprite;
        // The icon and status text keep their old content while hidden; the next unlocked `Init`
        // rewrites both.
        return;
    }
    if (_iconItem) _iconItem->sprite = _itemData ? _itemData->image : nullptr;
    if (_bgItem) _bgItem->sprite = isEquip ? _equipedSprite : _ownedSprite;
    if (_statusText) _statusText->text = isEquip ? "EQUIPPED" : "OWNED";
}
