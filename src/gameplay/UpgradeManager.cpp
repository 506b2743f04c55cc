/*
 * Turns each track's level table and saved level into the rates the game uses, and counts the
 * levels the player can afford. A track's `ID_UPGRADE` value doubles as its index into
 * `UPGRADE_TRACKS`, the parsed tables and `_upgradeButton`, so all of them must keep the same
 * order. `awake` hands each row its table and level; from then on the row owns both, and the rate
 * accessors read them through `trackValue` before applying offers. When a level changes, the row
 * calls back into `SaveItemLevel`, which finds the preference key from the row's position.
 */
#include "gameplay/UpgradeManager.h"

#include "gameplay/OfferController.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Engine.h"
#include "platform/ui/Text.h"

#include <cassert>

namespace {

// The pointer to member picks which text column of `UPGRADE_TRACKS` to copy, so keys and field
// names share one loop.
UpgradeManager::TrackTexts trackColumn(std::string_view UpgradeTrack::*column) {
    UpgradeManager::TrackTexts texts;
    for (std::size_t t = 0; t < texts.size(); ++t) texts[t] = std::string(UPGRADE_TRACKS[t].*column);
    return texts;
}

} // namespace

const std::string& UpgradeManager::upgradeKey(ID_UPGRADE id) {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const TrackTexts keys = trackColumn(&UpgradeTrack::key);
    return keys[static_cast<std::size_t>(id)];
}

UpgradeManager::TrackTexts UpgradeManager::levelTableFields() { return trackColumn(&UpgradeTrack::tableField); }

engine::Result<UpgradeManager::LevelTables> UpgradeManager::parseLevelTables(const TrackTexts& texts,
                                                                             const TrackTexts& names) {
    LevelTables tables;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        auto table = parseUpgradeLevelTable(texts[t], names[t]);
        // The first bad table ends the parse, so a caller gets either every table or none.
        if (!table) return table.error();
        tables[t] = std::move(*table);
    }
    return tables;
}

std::string& UpgradeManager::levelTableText(ID_UPGRADE id) {
#define UPGRADE_TRACK_TABLE_FIELD(name, field, ...) &UpgradeManager::field,
    // The track list expands to one member pointer per track, in enum order, so a new track needs
    // no edit here.
    static constexpr std::string UpgradeManager::*fields[] = {UPGRADE_TRACK_LIST(UPGRADE_TRACK_TABLE_FIELD)};
#undef UPGRADE_TRACK_TABLE_FIELD
    return this->*fields[static_cast<std::size_t>(id)];
}

void UpgradeManager::awake() {
    TrackTexts texts;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) texts[t] = levelTableText(track(t));
    auto tables = parseLevelTables(texts);
    if (!tables) {
        _configError = tables.error().message;
        engine().log().error(*_configError);
        return;
    }
    assert(_upgradeButton.size() >= TRACK_COUNT && "the upgrade panel needs one row per track");
    const engine::PreferenceStore& prefs = engine().prefs();
    // The second bound matters where asserts are compiled out: a short row list then leaves the
    // remaining tracks without a row instead of reading past its end.
    for (std::size_t t = 0; t < TRACK_COUNT && t < _upgradeButton.size(); ++t) {
        itemUpgrade* row = _upgradeButton[t].get();
        assert(row && "every upgrade row must exist");
        if (!row) continue;
        // A key never saved reads as level 0. The read must come before `setDataLevel`, which
        // writes the clamped level back under the same key.
        const int saved = prefs.getInt(upgradeKey(track(t)), 0);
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

itemUpgrade* UpgradeManager::row(ID_UPGRADE id) const {
    const auto t = static_cast<std::size_t>(id);
    return t < _upgradeButton.size() ? _upgradeButton[t].get() : nullptr;
}

std::array<int, UpgradeManager::TRACK_COUNT> UpgradeManager::levels() const {
    std::array<int, TRACK_COUNT> levels{};
    for (std::size_t t = 0; t < levels.size(); ++t)
        if (const itemUpgrade* r = row(track(t))) levels[t] = r->itemLevel();
    return levels;
}

engine::Text* UpgradeManager::valueLabel(ID_UPGRADE id) const {
    const itemUpgrade* r = row(id);
    return r ? r->_itemText.get() : nullptr;
}

float UpgradeManager::trackValue(ID_UPGRADE id) const {
    const itemUpgrade* r = row(id);
    return r ? r->itemValue() : 0.0f;
}

float UpgradeManager::liftSpeed() const {
    const OfferController* offers = OfferController::Instant();
    // Auto-tap is tested first, so it wins when dual-hand runs too. With dual-hand alone, a table
    // value of 3 gives 1.5.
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
    // `CheckAvaiable` also sets the Buy image, so it has to run before the last-level test can cut
    // the chain short. With 100 money and next costs of 50, 100 and 300, the count is 2, as equal
    // money is enough.
    for (auto& row : _upgradeButton)
        if (row && !row->dataLevels().empty() && row->CheckAvaiable() && !row->atLastLevel()) ++count;
    // Stored before the label check, so `notiCount()` is right even in a scene without a badge
    // text.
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
