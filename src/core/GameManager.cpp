#include "core/GameManager.h"

#include "core/PlayerController.h"

// Skeleton: the bodies below are placeholders until the game flow is built.
void GameManager::StartGame(PlayerController*, const std::string& name) { _playerName = name; }
void GameManager::currentMoney(float value) { _currentMoney = value; }
void GameManager::SellMuscle() {}
void GameManager::playerLift() {}
void GameManager::ShowIconLift() {}
void GameManager::QuitGame() { engine().app().quit(); }
PlayerController* GameManager::player() const { return nullptr; }
