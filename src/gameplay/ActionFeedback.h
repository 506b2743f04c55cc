#pragma once
// Answers the player's actions with looks, by watching the game: it reads
// the managers and the character, and never calls what changes them.
//
//   what it sees                                   | what it shows
//   a growth step of a finished lift               | "+gain" rising from the lifter, sparks
//   a money icon of a sale arriving                | the money counter bumps
//   the money growing by more than it was (a sale) | the view shakes
//   a higher unlocked item                         | confetti from the item in use, which pops
//   a higher upgrade level                         | confetti from its row, whose value pops
//
// It watches from the first frame on which a character plays; what the
// game loads on its first frames (the saved money, items and levels) is
// where it starts, not a change.

#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Handle.h"

#include <array>

class CameraShake;
class EffectBursts;
class UiSpring;

class ActionFeedback : public engine::Behaviour<ActionFeedback> {
public:
    ActionFeedback() = default;
    ActionFeedback(const ActionFeedback&) = delete;

    // Scene references.
    engine::Handle<EffectBursts> bursts;
    engine::Handle<UiSpring> moneyText;  // bumps at each arriving money icon
    engine::Handle<UiSpring> moneyIcon;
    engine::Handle<CameraShake> shake;
    engine::Handle<engine::Object> bag;       // the bag screen: a purchase there celebrates at its picture
    engine::Handle<engine::Object> bagPicture;
    engine::Handle<engine::Object> upgradeOpener; // where an upgrade bought with its panel hidden celebrates

    // A money icon of a sale has arrived (see CoinFlight).
    void coinArrived();

    // What it has shown, for tests: lifts answered, money icons seen
    // arriving, shakes, purchases celebrated.
    int liftsShown() const { return _lifts; }
    int coinsArrived() const { return _coins; }
    int shakes() const { return _shakes; }
    int celebrations() const { return _celebrations; }

protected:
    void update() override;
    void onDestroy() override;

private:
    void watch(PlayerController* player);
    void lifted(const PlayerController::GrowthStep& step);
    void celebrate(engine::Object* at, UiSpring* card);

    engine::Handle<PlayerController> _player;
    engine::Signal<PlayerController::GrowthStep>::Token _growthToken = 0;
    engine::Handle<engine::Camera> _camera;
    bool _watching = false;
    float _money = 0.0f;
    int _maxItem = 0;
    std::array<int, UpgradeManager::TRACK_COUNT> _levels{};
    int _lifts = 0, _coins = 0, _shakes = 0, _celebrations = 0;
};
