#include "gameplay/ItemManager.h"

#include "core/NumberFormat.h"
#include "core/SavedProgress.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/itemConfig.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"

#include <algorithm>
#include <cassert>

std::string ItemManager::shortPrice(float cost) {
    if (cost >= 1000.0f) return generalNumberForm(cost / 1000.0f) + "K";
    return generalNumberForm(cost);
}

itemConfig* ItemManager::currentItem() const { return _currentItem.get(); }

itemDataRef ItemManager::nextItemData() const {
    const auto next = static_cast<std::size_t>(_maxItemIndex + 1);
    return next < _itemDataList.size() ? _itemDataList[next] : nullptr;
}

void ItemManager::remapReferences(const engine::ReferenceMap& map) {
    map.remap(_currentItem);
    map.remap(_nextItem);
    map.remap(_costNextItem);
    map.remap(_freeItemButton);
    map.remap(_ratePopup);
    map.remap(_buyItem);
}

void ItemManager::start() {
    engine().dontDestroyOnLoad(object());
    if (!_indicesLoaded) loadIndices();
    if (_buyItem) {
        _buyItem->onClick().addListener([self = engine::Handle<ItemManager>(this)] {
            if (self) self->setCurrentItem(false);
        });
    }
}

// "MAXID_ITEM" defaults to the "CURRENT_ITEM" just read, so a save from
// before the highest index was kept still owns its item in use. A saved
// index outside the catalogue (a damaged save, or a catalogue that has
// become shorter) is brought back into it, so that every index read later
// names an item.
void ItemManager::loadIndices() {
    assert(!_itemDataList.empty() && "the catalogue needs at least one item");
    const engine::PreferenceStore& prefs = engine().prefs();
    const int last = std::max(0, static_cast<int>(_itemDataList.size()) - 1);
    const int current = prefs.getInt(SavedProgress::CURRENT_ITEM, 0);
    const int highest = prefs.getInt(SavedProgress::MAXID_ITEM, current);
    _currentItemIndex = std::clamp(current, 0, last);
    _maxItemIndex = std::clamp(highest, 0, last);
    _indicesLoaded = true;
}

void ItemManager::CheckNextItemAvaiable() {
    const itemDataRef next = nextItemData();
    if (!next || !_buyItem) return;
    if (engine::Image* image = _buyItem->targetGraphic.get())
        image->sprite = next->cost <= GameManager::Instant()->currentMoney() ? _avaiable : _notAvaiable;
}

void ItemManager::InitButton() {
    if (!_indicesLoaded) loadIndices();
    CheckNextItemAvaiable();
    const itemDataRef& inUse = _itemDataList[static_cast<std::size_t>(_currentItemIndex)];
    if (PlayerController* player = GameManager::Instant()->player()) player->Init(inUse);
    if (_currentItem) _currentItem->Init(inUse);

    if (const itemDataRef next = nextItemData()) {
        if (_nextItem) _nextItem->Init(next);
        if (_costNextItem) _costNextItem->text = shortPrice(next->cost);
        return;
    }
    // The whole catalogue is owned: nothing is left to buy or to unlock.
    if (_nextItem) _nextItem->object().setActive(false);
    if (_costNextItem && _costNextItem->object().parent()) _costNextItem->object().parent()->setActive(false);
    if (_freeItemButton) _freeItemButton->setActive(false);
}

void ItemManager::setCurrentItem(bool isFree) {
    if (!_indicesLoaded) loadIndices();
    if (!isFree) {
        const itemDataRef next = nextItemData();
        if (!next) return;
        GameManager* game = GameManager::Instant();
        if (game->currentMoney() < next->cost) { // equal money is enough
            game->refuseForMoney();
            return;
        }
        game->currentMoney(game->currentMoney() - next->cost);
        unlockNext();
        return;
    }
    // The event goes out before the video, whatever its outcome. The index
    // is taken when the reward arrives, so an item bought meanwhile moves
    // the free unlock on to the item after it.
    if (AnalyticsController* analytics = AnalyticsController::instance())
        analytics->LogEventWithOneParam("click_free_object");
    AdManager::Instant()->ShowRewardVideo(
        [self = engine::Handle<ItemManager>(this)](RewardVideoState state) {
            if (state != RewardVideoState::Watched || !self) return;
            if (self->nextItemData()) self->unlockNext();
        },
        nullptr);
}

// The steps every unlock shares, bought or free.
void ItemManager::unlockNext() {
    const int n = _maxItemIndex + 1;
    _currentItemIndex = n;
    _maxItemIndex = n;
    if (n % RATE_EVERY == 0 && _ratePopup) _ratePopup->setActive(true);
    engine::PreferenceStore& prefs = engine().prefs();
    prefs.setInt(SavedProgress::MAXID_ITEM, _maxItemIndex);
    prefs.setInt(SavedProgress::CURRENT_ITEM, _currentItemIndex);
    InitButton();
    if (AnalyticsController* analytics = AnalyticsController::instance())
        analytics->LogEventWithParameter("object_unlocked", {{"ID", AnalyticsValue{_maxItemIndex}}});
}

void ItemManager::EquipItem(int id) {
    if (!_indicesLoaded) loadIndices();
    assert(id >= 0 && id <= _maxItemIndex && "only an owned item can be put in use");
    _currentItemIndex = id;
    InitButton();
}
