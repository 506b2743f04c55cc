#pragma once
// The bag: every catalogue item as a cell of a grid, the selected item's
// details and one function button whose action follows the item's state.
//
//   selected item | function button
//   in use        | "EQUIPPED", no action (interactable left as it was)
//   owned         | "EQUIP": puts it in use, unsaved
//   locked        | "BUY\n$" + price, interactable only when the price is
//                 | below the money: buys the next item in catalogue order
//
// Each opening (the object becoming active) and each action rebuilds every
// cell from the item manager's indices and selects the item in use.

#include "core/Singleton.h"
#include "platform/Handle.h"
#include "platform/Sprite.h"
#include "platform/Template.h"

#include <vector>

namespace engine {
class Object;
class Text;
class Image;
class Button;
} // namespace engine

class itemInBag;

class BagManager : public Singleton<BagManager> {
public:
    // Selects `item` (null: the cell of the item in use) and sets the
    // details panel and the function button.
    void selectItem(itemInBag* item);

    const std::vector<engine::Handle<itemInBag>>& itemList() const { return _itemList; }
    itemInBag* selectedItem() const { return _selectedItem.get(); }

    // Scene data and references, in declaration order.
    engine::TemplateRef _itemInBagTemplate;        // one cell, copied per item
    engine::Handle<engine::Object> _itemListManager; // the grid; every cell is its child
    engine::SpriteRef _selectedSprite;             // function button: EQUIP
    engine::SpriteRef _buySprite;                  // function button: BUY
    engine::SpriteRef _equippedSprite;             // function button: the item in use
    engine::Handle<engine::Image> _iconSelectedItem;
    engine::Handle<engine::Button> _buttonFunction;
    engine::Handle<engine::Text> _buttonFuncText;
    engine::Handle<engine::Text> _nameItem;
    engine::Handle<engine::Text> _gainText;

    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    // Each opening: the rebuild.
    void onEnable() override;
    // First frame: the cells are every itemInBag under the grid, inactive
    // ones included, in child order.
    void start() override;

private:
    void rebuild();
    // Gives a cell its click: selecting it in this bag.
    void bind(itemInBag& cell);
    void buyAction(itemInBag* cell);
    void equipAction(itemInBag* cell, int id);
    int indexOf(const itemInBag* cell) const;

    std::vector<engine::Handle<itemInBag>> _itemList;
    engine::Handle<itemInBag> _selectedItem;
};
