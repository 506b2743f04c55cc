#pragma once
// The game flow: starts play once a character exists, owns the money, turns
// sales into money and shows each finished lift's gain icons.

#include "core/Singleton.h"
#include "platform/Handle.h"
#include "platform/Template.h"

#include <string>

class PlayerController;
class CameraController;

class GameManager : public Singleton<GameManager> {
public:
    void StartGame(PlayerController* player, const std::string& name);
    float currentMoney() const { return _currentMoney; }
    void currentMoney(float value); // the one way every change of money passes
    void SellMuscle();
    void playerLift();
    void ShowIconLift();
    void QuitGame();

    PlayerController* player() const;
    const std::string& playerName() const { return _playerName; }

    // Settings.
    float BlendShapeConfig = 2.5f;
    bool isGainMuscle = true;

private:
    float _currentMoney = 0.0f;
    std::string _playerName;
};
