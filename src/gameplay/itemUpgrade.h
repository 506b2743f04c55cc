#pragma once
// One upgrade track's row in the upgrade panel: the current level's value,
// the cost of the next level, a Buy button that pays that cost and a Free
// button that grants one level for a watched rewarded video.
//
// The row's level is an index into its level table. `Upgrade` raises it by
// one, never past the last element, and saves it through the shared
// `UpgradeManager`. The cost shown is the next element's cost, or, at the
// last level, the last element's own cost.

#include "gameplay/UpgradeLevelTable.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Sprite.h"

namespace engine {
class Text;
class Button;
} // namespace engine

class itemUpgrade : public engine::Behaviour<itemUpgrade> {
public:
    int itemLevel() const { return _itemLevel; }
    float cost() const { return _cost; }
    // The value of the current level; 0 while the row has no table.
    float itemValue() const;
    const UpgradeLevelTable& dataLevels() const { return _dataLevels; }
    bool atLastLevel() const;

    // Gives the row its table and a saved level, then shows it and saves the
    // level back. A level above the table's last index loads as the last
    // index; a negative one (a damaged save) as level 0. The table must not
    // be empty (the loader refuses empty tables).
    void setDataLevel(UpgradeLevelTable table, int level);
    // Shows `value` and `cost`, and binds the Buy handler with this cost and
    // the Free handler.
    void Init(float cost, float value);
    // One level up, shown and saved; nothing at the last level.
    void Upgrade();
    // True when the cost is at most the current money; sets the Buy image.
    bool CheckAvaiable();

    // Scene references.
    engine::Handle<engine::Text> _itemText;
    engine::Handle<engine::Text> _costText;
    engine::Handle<engine::Button> _buy;
    engine::Handle<engine::Button> _free;
    engine::SpriteRef _lockUpgrade;
    engine::SpriteRef _avaiableUpgrade;

    void remapReferences(const engine::ReferenceMap& map) override;

private:
    void showLevel();
    void buyLevel(float cost);
    void freeLevel();

    int _itemLevel = -1;
    float _cost = 0.0f;
    UpgradeLevelTable _dataLevels;
};
