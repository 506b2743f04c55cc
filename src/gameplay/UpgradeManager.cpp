#include "gameplay/UpgradeManager.h"

#include "gameplay/OfferController.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Engine.h"
#include "platform/ui/Text.h"

#include <cassert>

const std::string& UpgradeManager::upgradeKey(ID_UPGRADE id) {
    static const std::array<std::string, TRACK_COUNT> keys{"LiftSpeed", "Earn", "Afk"};
    return keys[static_cast<std::size_t>(id)];
}

engine::Result<std::array<UpgradeLevelTable, UpgradeManager::TRACK_COUNT>> UpgradeManager::parseLevelTables(
    const std::string& liftSpeedText, const std::string& earnText, const std::string& afkText,
    const std::array<std::string, TRACK_COUNT>& names) {
    const std::array<const std::string*, TRACK_COUNT> texts{&liftSpeedText, &earnText, &afkText};
    std::array<UpgradeLevelTable, TRACK_COUNT> tables;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        auto table = parseUpgradeLevelTable(*texts[t], names[t]);
        if (!table) return table.error();
        tables[t] = std::move(*table);
    }
    return tables;
}

void UpgradeManager::awake() {
    auto tables = parseLevelTables(jsonLiftSpeedData, jsonEarnData, jsonAFKData);
    if (!tables) {
        _configError = tables.error().message;
        engine().log().error(*_configError);
        return;
    }
    assert(_upgradeButton.size() >= TRACK_COUNT && "the upgrade panel needs one row per track");
    const engine::PreferenceStore& prefs = engine().prefs();
    for (std::size_t t = 0; t < TRACK_COUNT && t < _upgradeButton.size(); ++t) {
        itemUpgrade* row = _upgradeButton[t].get();
        assert(row && "every upgrade row must exist");
        if (!row) continue;
        const int saved = prefs.getInt(upgradeKey(static_cast<ID_UPGRADE>(t)), 0);
        row->setDataLevel(std::move((*tables)[t]), saved);
    }
}

void UpgradeManager::remapReferences(const engine::ReferenceMap& map) {
    for (auto& row : _upgradeButton) map.remap(row);
    map.remap(_upgrade);
    map.remap(_uiBottom);
    map.remap(_uiMiddle);
    map.remap(_notiUpgradeText);
}

float UpgradeManager::trackValue(ID_UPGRADE id) const {
    const auto t = static_cast<std::size_t>(id);
    if (t >= _upgradeButton.size()) return 0.0f;
    const itemUpgrade* row = _upgradeButton[t].get();
    return row ? row->itemValue() : 0.0f;
}

float UpgradeManager::liftSpeed() const {
    const OfferController* offers = OfferController::Instant();
    if (offers->isAutoTap()) return 0.0f;
    return trackValue(ID_UPGRADE::LiftSpeed) * (offers->isDual() ? 0.5f : 1.0f);
}

float UpgradeManager::earn() const {
    return trackValue(ID_UPGRADE::Earn) * (OfferController::Instant()->isX2() ? 2.0f : 1.0f);
}

float UpgradeManager::afk() const { return trackValue(ID_UPGRADE::Afk); }

UpgradeManager::ID_UPGRADE UpgradeManager::getTypeOfUpgrade(itemUpgrade* item) const {
    for (std::size_t t = 0; t < _upgradeButton.size(); ++t)
        if (_upgradeButton[t].get() == item) return static_cast<ID_UPGRADE>(t);
    assert(false && "the row is not one of the upgrade manager's rows");
    return ID_UPGRADE::LiftSpeed;
}

void UpgradeManager::checkUpgradeable() {
    // A row without a table (a refused configuration) offers nothing, and
    // neither does a row at its last level: its Buy image is refreshed, but
    // the badge never invites a purchase that cannot happen.
    int count = 0;
    for (auto& row : _upgradeButton)
        if (row && !row->dataLevels().empty() && row->CheckAvaiable() && !row->atLastLevel()) ++count;
    _notiCount = count;
    if (!_notiUpgradeText) return;
    engine::Object* badge = _notiUpgradeText->object().parent();
    if (count > 0) {
        _notiUpgradeText->text = std::to_string(count);
        if (badge) badge->setActive(true);
    } else if (badge) {
        badge->setActive(false);
    }
}

void UpgradeManager::ShowUpgrade(bool isShow) {
    if (_upgrade) _upgrade->setActive(isShow);
    if (_uiBottom) _uiBottom->setActive(!isShow);
    if (_uiMiddle) _uiMiddle->setActive(!isShow);
}

void UpgradeManager::SaveItemLevel(itemUpgrade* item) {
    const ID_UPGRADE id = getTypeOfUpgrade(item);
    engine().prefs().setInt(upgradeKey(id), item->itemLevel());
}
