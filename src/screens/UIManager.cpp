#include "screens/UIManager.h"

// Skeleton: the bodies below are placeholders until the HUD is built.
void UIManager::InCreaseMoney(float) {}
void UIManager::UpdateMoneyText(bool) {}
void UIManager::showCurrentWeight(float) {}
void UIManager::saveHighScore() {}
