#include "progression/ItemManager.h"

// Skeleton: the bodies below are placeholders until the catalogue is built.
void ItemManager::CheckNextItemAvaiable() {}
void ItemManager::InitButton() {}
void ItemManager::setCurrentItem(bool) {}
void ItemManager::EquipItem(int id) { _currentItemIndex = id; }
itemConfig* ItemManager::currentItem() const { return nullptr; }
