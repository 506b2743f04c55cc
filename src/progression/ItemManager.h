#pragma once
// The item catalogue: which items are owned and in use, and the purchase of
// the next one.

#include "core/Singleton.h"
#include "core/itemData.h"

#include <vector>

class itemConfig;

class ItemManager : public Singleton<ItemManager> {
public:
    void CheckNextItemAvaiable();
    void InitButton();
    void setCurrentItem(bool isFree);
    void EquipItem(int id);

    const std::vector<itemDataRef>& itemDataList() const { return _itemDataList; }
    itemConfig* currentItem() const;
    int currentItemIndex() const { return _currentItemIndex; }
    int maxItemIndex() const { return _maxItemIndex; }
    const itemDataRef& currentItemData() const { return _itemDataList[_currentItemIndex]; }

    // Scene data.
    std::vector<itemDataRef> _itemDataList;

private:
    int _currentItemIndex = 0;
    int _maxItemIndex = 0;
};
