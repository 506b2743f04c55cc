#include "gameplay/GameManager.h"

#include "core/ObjectPooling.h"
#include "core/SavedProgress.h"
#include "core/iconMuscleFly.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "platform/Engine.h"
#include "screens/CameraController.h"
#include "services/AdManager.h"

#include <cassert>
#include <cmath>
#include <string>

PlayerController* GameManager::player() const { return _player.get(); }

void GameManager::start() {
    engine::Engine& e = engine();
    if (e.prefs().getInt(SavedProgress::PLAYER_MODEL, SavedProgress::NO_PLAYER_MODEL) == SavedProgress::NO_PLAYER_MODEL &&
        _uiGamePlay)
        _uiGamePlay->setActive(false);
    e.dontDestroyOnLoad(object());
    // Through the setter, so the HUD shows the loaded money and it is saved again.
    currentMoney(e.prefs().getFloat(SavedProgress::MONEY, 0.0f));
    e.app().setTargetFrameRate(60);
    e.app().setNeverSleep(true);
}

// The order is part of the contract: the upgrade tracks, the money text and
// the Buy control all read the new money, and the save comes last.
void GameManager::currentMoney(float value) {
    // A fault elsewhere (a NaN in a rate, an overflow) never reaches the
    // save: the money keeps its last finite value.
    if (!std::isfinite(value)) {
        engine().log().error("money: refused the non-finite value " + std::to_string(value) + "; it stays " +
                             std::to_string(_currentMoney));
        return;
    }
    _currentMoney = value;
    UpgradeManager::Instant()->checkUpgradeable();
    UIManager::Instant()->UpdateMoneyText(false);
    ItemManager::Instant()->CheckNextItemAvaiable();
    engine().prefs().setFloat(SavedProgress::MONEY, _currentMoney);
}

void GameManager::StartGame(PlayerController* player, const std::string& name) {
    assert(player && "StartGame needs the character to play");
    assert(_cam && "the game manager needs its camera");
    engine::Engine& e = engine();
    _player = engine::Handle<PlayerController>(player);
    _playerName = name.empty() ? e.prefs().getString(SavedProgress::NAME, SavedProgress::DEFAULT_NAME) : name;

    engine::Object* avatar = player->avatar();
    assert(avatar && "the character needs its body root");
    engine::Object& camera = _cam->object();
    camera.setPosition(avatar->position());
    _cam->colliderTarget = player->avatarCollider();
    camera.setParent(&player->object(), true);
    player->setCam(_cam.get()); // from now on the character's lift timer runs
    _cam->upDateCam();

    ItemManager::Instant()->InitButton();
    if (_uiGamePlay) _uiGamePlay->setActive(true);
    e.prefs().setString(SavedProgress::NAME, _playerName);
    startRoutine(hideHandLater());
}

engine::Routine GameManager::hideHandLater() {
    co_await engine::WaitForSeconds{HAND_HINT_SECONDS};
    if (_hand) _hand->setActive(false);
}

void GameManager::SellMuscle() {
    // The sell control belongs to the gameplay UI, which is only usable once
    // a character plays; a press before that has nothing to sell.
    PlayerController* p = _player.get();
    if (!p) return;
    const float amount = p->reduceMuscle();
    UIManager::Instant()->InCreaseMoney(amount);
}

void GameManager::playerLift() {
    if (PlayerController* p = _player.get()) p->Lift();
}

void GameManager::ShowIconLift() {
    assert(_uiGamePlay && _iconMuscleFly && "the gain icons need the gameplay UI and their template");
    engine::Engine& e = engine();
    const int w = e.app().screenWidth();
    const int h = e.app().screenHeight();
    ObjectPooling* pool = ObjectPooling::Instant();

    glm::vec3 centre = _uiGamePlay->position();
    const int dx = e.random().range(-(w / 5), w / 5);
    iconMuscleFly* icon = pool->GetObjectType<iconMuscleFly>(_iconMuscleFly, glm::vec2(centre.x + dx, centre.y));

    ItemManager* items = ItemManager::Instant();
    const float gain = items->itemDataList()[items->currentItemIndex()]->muscleGain;
    const float earn = UpgradeManager::Instant()->earn();

    if (OfferController::Instant()->isX2()) {
        // `earn` already holds the doubling: two icons of half of it each.
        icon->Init(gain * earn * 0.5f);
        icon->object().setActive(true);
        icon->object().setParent(_uiGamePlay.get(), true);

        centre = _uiGamePlay->position();
        const int dx2 = e.random().range(-(w / 5), w / 5);
        const int dy2 = e.random().range(-(h / 10), h / 10);
        icon = pool->GetObjectType<iconMuscleFly>(_iconMuscleFly, glm::vec2(centre.x + dx2, centre.y + dy2));
        icon->Init(gain * earn * 0.5f);
    } else {
        icon->Init(gain * earn);
    }
    icon->object().setActive(true);
    icon->object().setParent(_uiGamePlay.get(), true);
}

void GameManager::update() {
    engine::Engine& e = engine();
    // Re-shown on every frame while the network stays unreachable, so
    // closing the pop-up only lasts until the next frame.
    if (!AdManager::Instant()->CheckInternetConnection() && _disconnectPopUp) _disconnectPopUp->setActive(true);
    if (_liftListen) {
        if (e.input().buttonDown()) _liftListen->setActive(false);
        if (e.input().buttonUp()) _liftListen->setActive(true);
    }
}

void GameManager::QuitGame() { engine().app().quit(); }
