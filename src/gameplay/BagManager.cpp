/*
 * Fills a grid with one cell per catalogue item and drives a details panel and a single button
 * from the selected cell. Opening the bag runs rebuild(), which refreshes the cells and ends in
 * selectItem(); a cell click goes straight to selectItem(), which rewires the button to
 * buyAction() or equipAction(). Those change the item manager first and then rebuild. Throughout,
 * a cell's index in _itemList is its item's catalogue index.
 */
#include "gameplay/BagManager.h"

#include "core/NumberFormat.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/itemInBag.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cassert>

// Covers the scene handles only; the template, the sprites and the run-time cell list are not
// remapped.
void BagManager::remapReferences(const engine::ReferenceMap& map) {
    map.remap(_itemListManager);
    map.remap(_iconSelectedItem);
    map.remap(_buttonFunction);
    map.remap(_buttonFuncText);
    map.remap(_nameItem);
    map.remap(_gainText);
}

void BagManager::onEnable() { rebuild(); }

void BagManager::start() {
    if (!_itemListManager) return;
    std::vector<itemInBag*> cells;
    _itemListManager->getComponentsInChildren<itemInBag>(cells, true);
    // Refilled from empty, so cells that rebuild() has already listed are not entered twice. The
    // grid's child order has to match the catalogue, since the index serves as the item's id.
    _itemList.clear();
    for (itemInBag* cell : cells) {
        bind(*cell);
        _itemList.emplace_back(cell);
    }
}

void BagManager::bind(itemInBag& cell) {
    // Holds a handle instead of a bare this, so a click that comes after the bag is gone does
    // nothing.
    cell.setOnClick([bag = engine::Handle<BagManager>(this)](itemInBag& clicked) {
        if (bag) bag->selectItem(&clicked);
    });
}

// Cells are made on the first opening, one per catalogue item, and reused
// afterwards; the catalogue does not change during a run.
void BagManager::rebuild() {
    const ItemManager* items = ItemManager::Instant();
    const auto& list = items->itemDataList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A cell is made both for an index past the end and for a slot whose handle has become
        // empty; the latter is refilled in place, which keeps the later indices right.
        if (i >= _itemList.size() || !_itemList[i]) {
            assert(_itemInBagTemplate && "the bag needs its cell template");
            engine::Object& o = engine().instantiate(*_itemInBagTemplate, object().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                                     _itemListManager.get());
            // Named by the item's place in the catalogue, so a script can tap
            // a cell: "BagCell1" is the first item.
            o.setName("BagCell" + std::to_string(i + 1));
            itemInBag* cell = o.getComponent<itemInBag>();
            assert(cell && "the cell template carries an itemInBag");
            bind(*cell);
            if (i < _itemList.size()) {
                _itemList[i] = engine::Handle<itemInBag>(cell);
            } else {
                _itemList.emplace_back(cell);
            }
        }
        const int index = static_cast<int>(i);
        // With current index 2 and highest unlocked index 4, cell 2 is in use, cells 0 to 4 are
        // unlocked and cell 5 onwards is locked.
        _itemList[i]->Init(list[i], index == items->currentItemIndex(), index > items->maxItemIndex());
    }
    // New cells take their places at once, not on the grid's next frame, so
    // the first frame of the bag never shows them stacked.
    if (auto* grid = _itemListManager->getComponent<engine::GridLayout>()) grid->arrange();
    // Drops any earlier selection for the item in use, and so also refreshes the button.
    selectItem(nullptr);
}

int BagManager::indexOf(const itemInBag* cell) const {
    for (std::size_t i = 0; i < _itemList.size(); ++i)
        if (_itemList[i].get() == cell) return static_cast<int>(i);
    return -1;
}

void BagManager::selectItem(itemInBag* item) {
    ItemManager* items = ItemManager::Instant();
    // The old highlight goes off before the new one comes on, so selecting the same cell again
    // leaves it lit.
    if (_selectedItem && _selectedItem->selectedItem()) _selectedItem->selectedItem()->object().setActive(false);
    if (!item) {
        // The unsigned cast turns a negative index into a huge one, so the single bound check
        // below covers both ends.
        const auto current = static_cast<std::size_t>(items->currentItemIndex());
        item = current < _itemList.size() ? _itemList[current].get() : nullptr;
        if (!item) return;
    }
    _selectedItem = engine::Handle<itemInBag>(item);
    if (engine::Image* highlight = item->selectedItem()) highlight->object().setActive(true);

    const itemDataRef& data = item->itemData();
    // Init() must have given the cell its item before it can be selected.
    assert(data && "a selected cell shows an item");
    if (_iconSelectedItem) _iconSelectedItem->sprite = data->image;
    if (_nameItem) _nameItem->text = data->name;
    if (_gainText) _gainText->text = "Muscle gain " + generalNumberForm(data->muscleGain);

    const int id = indexOf(item);
    if (!_buttonFunction) return;
    engine::Button& button = *_buttonFunction;
    engine::Image* image = button.targetGraphic.get();
    engine::Handle<itemInBag> cell(item);
    if (id == items->currentItemIndex()) {
        if (image) image->sprite = _equippedSprite;
        if (_buttonFuncText) _buttonFuncText->text = "EQUIPPED";
        button.onClick().removeAllListeners();
        return;
    }
    if (id > items->maxItemIndex()) {
        if (image) image->sprite = _buySprite;
        if (_buttonFuncText) _buttonFuncText->text = "BUY\n$" + formatKNumber(data->cost, "");
        // Strictly below: the bag asks for more than the HUD's Buy control.
        button.interactable = data->cost < GameManager::Instant()->currentMoney();
        // Each selection adds a listener, so the old ones go first; otherwise one press would also
        // run the actions of cells selected earlier.
        button.onClick().removeAllListeners();
        button.onClick().addListener([self = engine::Handle<BagManager>(this), cell] {
            if (self && cell) self->buyAction(cell.get());
        });
        return;
    }
    // Needed because an unaffordable locked item selected before may have left the button
    // disabled.
    button.interactable = true;
    if (image) image->sprite = _selectedSprite;
    if (_buttonFuncText) _buttonFuncText->text = "EQUIP";
    button.onClick().removeAllListeners();
    button.onClick().addListener([self = engine::Handle<BagManager>(this), cell, id] {
        if (self && cell) self->equipAction(cell.get(), id);
    });
}

// Buys the next item in catalogue order at its own cost, whichever locked
// cell is selected.
void BagManager::buyAction(itemInBag* cell) {
    // The purchase comes before the rebuild, which reads the new indices and finally selects the
    // item in use instead of the cell passed here.
    ItemManager::Instant()->setCurrentItem(false);
    selectItem(cell);
    rebuild();
}

void BagManager::equipAction(itemInBag* cell, int id) {
    // Equipped first, so that both calls below already see this item as the one in use.
    ItemManager::Instant()->EquipItem(id);
    selectItem(cell);
    rebuild();
}
