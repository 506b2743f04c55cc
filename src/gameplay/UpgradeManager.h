#pragma once
// The upgrade tracks (listed in core/UpgradeTracks.h: lift speed, earnings,
// offline earnings) and the rates they give, with the running offers
// applied.
//
// Creation step (replacing the duplicate rule of managers): the tracks'
// level tables are parsed, in track order; each row of `_upgradeButton`
// then gets its table and its saved level
// (capped at the table's last index) and writes the level back. A table
// that does not parse is a configuration error: the step logs the message
// at error level, keeps it in `configError()`, and sets up no row. The
// scene assembly checks the tables with `parseLevelTables` first and stops
// start-up with the same message, so a running game never sees this state;
// if it does, every rate reads 0 and no level can be bought.
//
// Rates:
//   accessor  | result
//   liftSpeed | 0 while auto-tap runs; else the table value, x0.5 while dual-hand runs
//   earn      | the table value, x2 while the double offer runs
//   afk       | the table value; no offer changes it

#include "core/Singleton.h"
#include "core/UpgradeTracks.h"
#include "gameplay/UpgradeLevelTable.h"
#include "platform/Handle.h"
#include "platform/Result.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Object;
class Text;
} // namespace engine

class itemUpgrade;

class UpgradeManager : public Singleton<UpgradeManager> {
public:
    // LiftSpeed = 0, Earn = 1, Afk = 2: one value per row of the track list.
#define UPGRADE_TRACK_ID(name, ...) name,
    enum class ID_UPGRADE { UPGRADE_TRACK_LIST(UPGRADE_TRACK_ID) };
#undef UPGRADE_TRACK_ID
    static constexpr int TRACK_COUNT = static_cast<int>(UPGRADE_TRACK_COUNT);
    using LevelTables = std::array<UpgradeLevelTable, TRACK_COUNT>;
    using TrackTexts = std::array<std::string, TRACK_COUNT>;

    // The track at position `t` of the list (0 up to TRACK_COUNT - 1).
    static ID_UPGRADE track(std::size_t t) { return static_cast<ID_UPGRADE>(t); }
    // The name of a track, which is also its preference key.
    static const std::string& upgradeKey(ID_UPGRADE id);
    // The manager's field names of the tracks' tables, in track order.
    static TrackTexts levelTableFields();
    // The tables, one text per track in `ID_UPGRADE` order, or the message
    // of the first one at fault. The names appear in the messages (file
    // names, say).
    static engine::Result<LevelTables> parseLevelTables(const TrackTexts& texts,
                                                        const TrackTexts& names = levelTableFields());

    float liftSpeed() const;
    float earn() const;
    float afk() const;
    // The track's row, or null when the scene gave it none.
    itemUpgrade* row(ID_UPGRADE id) const;
    // Every track's level, in track order; 0 for a track without a row.
    std::array<int, TRACK_COUNT> levels() const;
    // The label that shows the track's current value, or null.
    engine::Text* valueLabel(ID_UPGRADE id) const;
    // The text of the track's level table: its field below.
    std::string& levelTableText(ID_UPGRADE id);
    // The track's position in `_upgradeButton`; the row must be in the list.
    ID_UPGRADE getTypeOfUpgrade(itemUpgrade* item) const;
    // Recounts the affordable rows (refreshing every Buy image) and shows
    // the count on the badge, or hides the badge at 0.
    void checkUpgradeable();
    // Opens (true) or closes the upgrade panel; the two HUD groups show
    // while it is closed.
    void ShowUpgrade(bool isShow);
    // Writes the row's level under its track's key.
    void SaveItemLevel(itemUpgrade* item);

    int notiCount() const { return _notiCount; }
    // The configuration error met by the creation step, if any.
    const std::optional<std::string>& configError() const { return _configError; }

    // Scene references and settings.
    std::vector<engine::Handle<itemUpgrade>> _upgradeButton; // the rows, in ID_UPGRADE order
    engine::Handle<engine::Object> _upgrade;                 // the upgrade panel
    engine::Handle<engine::Object> _uiBottom;                // HUD groups hidden while the panel is open
    engine::Handle<engine::Object> _uiMiddle;
    engine::Handle<engine::Text> _notiUpgradeText;           // badge count; its parent is the badge
    // One level table's text per track (format in UpgradeLevelTable.h):
    // jsonLiftSpeedData, jsonEarnData, jsonAFKData.
#define UPGRADE_TRACK_TABLE_FIELD(name, field, ...) std::string field;
    UPGRADE_TRACK_LIST(UPGRADE_TRACK_TABLE_FIELD)
#undef UPGRADE_TRACK_TABLE_FIELD

    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void awake() override;

private:
    float trackValue(ID_UPGRADE id) const;

    int _notiCount = 0;
    std::optional<std::string> _configError;
};
