#include "gameplay/itemUpgrade.h"

#include "core/NumberFormat.h"
#include "gameplay/GameManager.h"
#include "gameplay/UpgradeManager.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"
#include "services/AnalyticsController.h"

#include <algorithm>
#include <cassert>

namespace {

// The cost label: "FREE" at 0, thousands with "K" from 1000 up, else the
// plain number, both in general number form.
std::string costLabel(float cost) {
    if (cost == 0.0f) return "FREE";
    if (cost >= 1000.0f) return generalNumberForm(cost / 1000.0f) + "K";
    return generalNumberForm(cost);
}

std::string freeEvent(UpgradeManager::ID_UPGRADE id) {
    return std::string(UPGRADE_TRACKS[static_cast<std::size_t>(id)].freeEvent);
}

} // namespace

float itemUpgrade::itemValue() const {
    if (_dataLevels.empty() || _itemLevel < 0) return 0.0f;
    return _dataLevels[static_cast<std::size_t>(_itemLevel)].value;
}

bool itemUpgrade::atLastLevel() const {
    return _itemLevel >= static_cast<int>(_dataLevels.size()) - 1;
}

void itemUpgrade::remapReferences(const engine::ReferenceMap& map) {
    map.remap(_itemText);
    map.remap(_costText);
    map.remap(_buy);
    map.remap(_free);
}

void itemUpgrade::setDataLevel(UpgradeLevelTable table, int level) {
    assert(!table.empty() && "an upgrade track needs at least one level");
    if (table.empty()) return;
    _dataLevels = std::move(table);
    const int last = static_cast<int>(_dataLevels.size()) - 1;
    _itemLevel = std::clamp(level, 0, last);
    showLevel();
    UpgradeManager::Instant()->SaveItemLevel(this);
}

// Shows the current level: its own value and the next level's cost, or
// the last element's own cost at the last level.
void itemUpgrade::showLevel() {
    const auto level = static_cast<std::size_t>(_itemLevel);
    const std::size_t costIndex = atLastLevel() ? level : level + 1;
    Init(static_cast<float>(_dataLevels[costIndex].cost), _dataLevels[level].value);
    // At the last level there is nothing left to buy or to watch a video
    // for (both would take and give nothing): the row hides both buttons,
    // and its details say MAX.
    const bool more = !atLastLevel();
    if (_buy) _buy->object().setActive(more);
    if (_free) _free->object().setActive(more);
}

void itemUpgrade::Init(float cost, float value) {
    _cost = cost;
    if (_itemText) _itemText->text = generalNumberForm(value);
    if (_costText) _costText->text = costLabel(cost);
    engine::Handle<itemUpgrade> self(this);
    if (_buy) {
        _buy->onClick().removeAllListeners();
        _buy->onClick().addListener([self, cost] {
            if (self) self->buyLevel(cost);
        });
    }
    if (_free) {
        _free->onClick().removeAllListeners();
        _free->onClick().addListener([self] {
            if (self) self->freeLevel();
        });
    }
}

void itemUpgrade::Upgrade() {
    if (_dataLevels.empty() || atLastLevel()) return;
    ++_itemLevel;
    showLevel();
    UpgradeManager::Instant()->SaveItemLevel(this);
}

bool itemUpgrade::CheckAvaiable() {
    const bool affordable = _cost <= GameManager::Instant()->currentMoney();
    if (_buy) {
        if (engine::Image* image = _buy->targetGraphic.get()) image->sprite = affordable ? _avaiableUpgrade : _lockUpgrade;
    }
    return affordable;
}

// The cost is the one bound by the last `Init`, so a click pays what the
// row showed. Equal money is enough.
void itemUpgrade::buyLevel(float cost) {
    if (_dataLevels.empty() || atLastLevel()) return;
    GameManager* game = GameManager::Instant();
    if (cost > game->currentMoney()) {
        game->refuseForMoney();
        return;
    }
    game->currentMoney(game->currentMoney() - cost);
    Upgrade();
    UpgradeManager::Instant()->checkUpgradeable();
}

// The track's event goes out before the video, whatever its outcome. A
// watched video grants one level; the badge and the Buy images catch up at
// the next change of money.
void itemUpgrade::freeLevel() {
    if (AnalyticsController* analytics = AnalyticsController::instance())
        analytics->LogEventWithOneParam(freeEvent(UpgradeManager::Instant()->getTypeOfUpgrade(this)));
    engine::Handle<itemUpgrade> self(this);
    AdManager::Instant()->ShowRewardVideo(
        [self](RewardVideoState state) {
            if (state == RewardVideoState::Watched && self) self->Upgrade();
        },
        nullptr);
}
