#include "progression/UpgradeManager.h"

// Skeleton: the bodies below are placeholders until the tracks are built.
float UpgradeManager::liftSpeed() const { return 1.0f; }
float UpgradeManager::earn() const { return 1.0f; }
float UpgradeManager::afk() const { return 1.0f; }
void UpgradeManager::checkUpgradeable() {}
void UpgradeManager::ShowUpgrade(bool) {}
void UpgradeManager::SaveItemLevel(itemUpgrade*) {}
