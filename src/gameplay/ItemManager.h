#pragma once
// The item catalogue: which items are owned and in use, and the purchase of
// the next one.
//
// Items are unlocked one at a time, in list order, for money or for a
// watched rewarded video; an unlock puts the new item in use and saves
// "MAXID_ITEM", then "CURRENT_ITEM". Every item up to `maxItemIndex` is
// owned. `EquipItem` (the bag) changes the item in use without saving, so
// a restart brings back the item of the last unlock.
//
// The indices are loaded once per run: on the first frame, or earlier when
// `InitButton` needs them first (a returning player's game starts on the
// first frame, possibly before this manager's own first-frame step).

#include "core/Singleton.h"
#include "core/itemData.h"
#include "platform/Handle.h"
#include "platform/Sprite.h"

#include <vector>

namespace engine {
class Object;
class Text;
class Button;
} // namespace engine

class itemConfig;

class ItemManager : public Singleton<ItemManager> {
public:
    // Sets the Buy image to available when the next item's cost is at most
    // the current money, else to not available; nothing without a next item.
    void CheckNextItemAvaiable();
    // Refreshes the held item, both widgets, the price and the controls
    // after a change of either index. Once the last item is unlocked it
    // hides the next-item widget, the Buy group and the free-item control.
    void InitButton();
    // Unlocks the next item: for money (false) or for a watched rewarded
    // video (true). Without a next item, or without enough money, nothing.
    void setCurrentItem(bool isFree);
    // Puts the owned item `id` in use; not saved.
    void EquipItem(int id);

    const std::vector<itemDataRef>& itemDataList() const { return _itemDataList; }
    itemConfig* currentItem() const;
    int currentItemIndex() const { return _currentItemIndex; }
    int maxItemIndex() const { return _maxItemIndex; }
    const itemDataRef& currentItemData() const { return _itemDataList[_currentItemIndex]; }
    // The item after the highest unlocked one; null once the last is unlocked.
    itemDataRef nextItemData() const;

    // The short price form of the next-item label: thousands with "K" from
    // 1000 up, in general number form (1500 -> "1.5K", 999 -> "999").
    static std::string shortPrice(float cost);

    // Unlocks that land on a multiple of this index show the rating prompt.
    static constexpr int RATE_EVERY = 5;

    // Scene data and references, in declaration order.
    std::vector<itemDataRef> _itemDataList;
    engine::Handle<itemConfig> _currentItem;      // HUD widget of the item in use
    engine::Handle<itemConfig> _nextItem;         // HUD widget of the next item
    engine::Handle<engine::Text> _costNextItem;   // price of the next item; its parent is the Buy group
    engine::Handle<engine::Object> _freeItemButton;
    engine::Handle<engine::Object> _ratePopup;
    engine::Handle<engine::Button> _buyItem;      // its target image shows the two sprites below
    engine::SpriteRef _notAvaiable;
    engine::SpriteRef _avaiable;

    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    // First frame: keeps the manager across scene loads, loads the indices
    // (unless already loaded) and binds the Buy button.
    void start() override;

private:
    void loadIndices();
    void unlockNext();

    int _currentItemIndex = 0;
    int _maxItemIndex = 0;
    bool _indicesLoaded = false;
};
