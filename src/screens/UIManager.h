#pragma once
// The HUD: money and weight texts, the sale's count-up with flying money
// icons, and the height gauge.

#include "core/Singleton.h"

class UIManager : public Singleton<UIManager> {
public:
    void InCreaseMoney(float money);
    void UpdateMoneyText(bool isSpawnIcon);
    void showCurrentWeight(float weight);
    void saveHighScore();
};
