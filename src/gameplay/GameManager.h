#pragma once
// The game flow: starts play once a character exists, owns the money, turns
// sales into money and shows each finished lift's gain icons.
//
// Every change of money passes through the `currentMoney` setter, which
// refreshes the upgrade tracks, the money text and the Buy control, in that
// order, and then saves "MONEY".

#include "core/Singleton.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/Template.h"

#include <string>

namespace engine {
class Object;
}

class PlayerController;
class CameraController;

class GameManager : public Singleton<GameManager> {
public:
    // Binds the character and the camera and starts play; called once per
    // run by character creation. An empty `name` is replaced by the saved
    // name ("Player" when none was saved).
    void StartGame(PlayerController* player, const std::string& name);
    float currentMoney() const { return _currentMoney; }
    void currentMoney(float value); // the one way every change of money passes
    // A purchase or an upgrade refused for want of money: counted, so the
    // game's sound (a reader of the game) can answer each refusal.
    void refuseForMoney() { ++_refusedForMoney; }
    int refusedForMoney() const { return _refusedForMoney; }
    // Sells all muscle: the money grows at once by the character's weight,
    // and the money text counts up to it (see UIManager).
    void SellMuscle();
    // A lift of the character in play (a tap on the lift control).
    void playerLift();
    // The gain icons of one finished lift: one with gain x earn, or, while
    // the x2 offer runs, two with half of that each.
    void ShowIconLift();
    void QuitGame();

    // The character in play; nullptr until `StartGame`.
    PlayerController* player() const;
    const std::string& playerName() const { return _playerName; }

    // Settings and scene references, in the order the scene data gives them.
    float BlendShapeConfig = 2.5f;                   // blend weight per unit of gain of a finished lift
    engine::Handle<engine::Object> _uiGamePlay;      // root of the gameplay UI; gain icons go under it
    engine::Handle<engine::Object> _liftListen;      // hidden while the primary pointer button is held
    engine::Handle<engine::Object> _disconnectPopUp; // the no-internet pop-up
    bool isGainMuscle = true;                        // false: finished lifts do not grow the body
    engine::Handle<CameraController> _cam;           // the game camera
    engine::TemplateRef _iconMuscleFly;              // template of the floating gain icon
    engine::Handle<engine::Object> _hand;            // the hand hint shown at the start of play

    // Seconds from `StartGame` until the hand hint is hidden.
    static constexpr double HAND_HINT_SECONDS = 10.0;

protected:
    // First frame: hides the gameplay UI when no character exists yet,
    // keeps the manager for the whole run, loads the money through the
    // setter, asks for 60 frames per second and keeps the screen awake.
    void start() override;
    // Every frame: the no-internet pop-up and the lift-listen object.
    void update() override;

private:
    engine::Routine hideHandLater();

    float _currentMoney = 0.0f;
    int _refusedForMoney = 0;
    std::string _playerName;
    engine::Handle<PlayerController> _player;
};
