#pragma once
// The three upgrade tracks and the rates they give, with the running offers
// applied.

#include "core/Singleton.h"

class itemUpgrade;

class UpgradeManager : public Singleton<UpgradeManager> {
public:
    enum class ID_UPGRADE { LiftSpeed = 0, Earn = 1, Afk = 2 };

    float liftSpeed() const;
    float earn() const;
    float afk() const;
    void checkUpgradeable();
    void ShowUpgrade(bool isShow);
    void SaveItemLevel(itemUpgrade* item);
};
