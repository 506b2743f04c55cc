#pragma once
// One cell of the bag: an item of the catalogue in one of three states.
//
//   state   | background      | image | status badge
//   in use  | `_equipedSprite`| shown | "EQUIPPED"
//   owned   | `_ownedSprite`  | shown | "OWNED"
//   locked  | `_lockSprite`   | hidden| hidden
//
// The name shows in every state. A click on the cell calls the callback its
// bag gave it (`setOnClick`), so a cell knows nothing of the bag.

#include "core/itemData.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Sprite.h"

#include <functional>

namespace engine {
class Text;
class Image;
class Button;
} // namespace engine

class itemInBag : public engine::Behaviour<itemInBag> {
public:
    void Init(itemDataRef itemData, bool isEquip, bool isLock);

    engine::Image* selectedItem() const;
    const itemDataRef& itemData() const { return _itemData; }

    // What a click on the cell does; the bag sets it on every cell it holds.
    // The cell is passed while it lives; a cell without one ignores clicks.
    void setOnClick(std::function<void(itemInBag&)> onClick) { _onClick = std::move(onClick); }

    // Scene references.
    engine::Handle<engine::Image> _bgItem;
    engine::Handle<engine::Image> _iconItem;
    engine::Handle<engine::Image> _selectedItem; // highlight; active only on the selected cell
    engine::Handle<engine::Text> _statusText;    // its parent is the status badge
    engine::Handle<engine::Text> _nameText;
    engine::SpriteRef _ownedSprite;
    engine::SpriteRef _equipedSprite;
    engine::SpriteRef _lockSprite;

    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    // First frame: finds the cell's own button and binds it to the callback.
    void start() override;

private:
    engine::Handle<engine::Button> _button;
    itemDataRef _itemData;
    std::function<void(itemInBag&)> _onClick;
};
