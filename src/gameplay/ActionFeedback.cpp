/*
 * Turns changes in the game's state into pops, confetti, floating text and camera shakes. update()
 * compares the managers' values with those kept from the last complete frame, the current
 * character's growth signal calls lifted(), and coinArrived() is called from outside. update()
 * also moves the signal subscription when the character changes, and stores the new values only
 * after the comparisons are done.
 */
#include "gameplay/ActionFeedback.h"

#include "core/NumberFormat.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemConfig.h"
#include "gameplay/itemUpgrade.h"
#include "platform/Bounds.h"
#include "platform/Engine.h"
#include "platform/Renderer.h"
#include "platform/ui/Text.h"
#include "screens/CameraShake.h"
#include "screens/EffectBursts.h"
#include "screens/JuiceTuning.h"
#include "screens/UiSpring.h"

namespace {

// Uses an object's x and y directly as screen coordinates, without a camera.
glm::vec2 screenPoint(const engine::Object& o) {
    const glm::vec3 p = o.position();
    return {p.x, p.y};
}

} // namespace

void ActionFeedback::coinArrived() {
    ++_coins;
    if (UiSpring* s = moneyText.get()) s->pulse(juice::PULSE_TEXT, juice::PULSE_SECONDS);
    if (UiSpring* s = moneyIcon.get()) s->pulse(juice::PULSE_ICON, juice::PULSE_SECONDS);
}

// The subscription captures a bare this and the token belongs to one player's signal, so the old
// player is unsubscribed before the token is overwritten. A null player just ends the
// subscription.
void ActionFeedback::watch(PlayerController* player) {
    if (player == _player.get()) return;
    if (PlayerController* was = _player.get()) was->growth.unsubscribe(_growthToken);
    _player = player ? engine::Handle<PlayerController>(*player) : engine::Handle<PlayerController>();
    if (player)
        _growthToken = player->growth.subscribe([this](const PlayerController::GrowthStep& s) { lifted(s); });
}

// Without this the player's signal would keep calling into a destroyed object.
void ActionFeedback::onDestroy() {
    if (PlayerController* p = _player.get()) p->growth.unsubscribe(_growthToken);
}

void ActionFeedback::lifted(const PlayerController::GrowthStep& step) {
    if (step.offline) return;
    PlayerController* player = _player.get();
    EffectBursts* fx = bursts.get();
    engine::Camera* camera = engine::Camera::main(engine(), _camera);
    if (!player || !fx || !camera) return;
    // Counted before the depth test below, so a lift behind the camera still counts and still
    // flips the side of the next text.
    ++_lifts;
    // From the lifter's shoulder on screen: beside the head, a little below it.
    glm::vec3 head = player->avatar() ? player->avatar()->position() : glm::vec3(0.0f);
    if (engine::Renderer* r = player->playerHead()) head = r->worldBounds().center;
    const glm::vec3 onScreen = camera->worldToScreenPoint(head);
    if (onScreen.z <= 0.0f) return;
    // Neighbouring texts alternate sides: lift 1 is odd and shifts by minus GAIN_SCATTER, lift 2
    // by plus GAIN_SCATTER.
    const float side = (_lifts % 2 == 0 ? 1.0f : -1.0f) * juice::GAIN_SCATTER;
    const glm::vec2 at{onScreen.x + 190.0f + side, onScreen.y - 170.0f};
    fx->floatText(at, "+" + formatKNumber(step.gain, ""), juice::MUSCLE_COLOUR);
    fx->sparks({onScreen.x + 120.0f, onScreen.y - 200.0f}, juice::MUSCLE_COLOUR);
}

void ActionFeedback::celebrate(engine::Object* at, UiSpring* card) {
    ++_celebrations;
    if (card) card->pulse(juice::CARD_POP, juice::CARD_POP_SECONDS);
    if (EffectBursts* fx = bursts.get(); fx && at) fx->confetti(screenPoint(*at));
}

void ActionFeedback::update() {
    GameManager* game = GameManager::Instant();
    ItemManager* items = ItemManager::Instant();
    UpgradeManager* upgrades = UpgradeManager::Instant();
    PlayerController* player = game ? game->player() : nullptr;
    watch(player);
    // The stored values stay untouched here, so the first complete frame after a gap is compared
    // with the last one before it.
    if (!player || !items || !upgrades) return;

    const float money = game->currentMoney();
    const int maxItem = items->maxItemIndex();
    const std::array<int, UpgradeManager::TRACK_COUNT> levels = upgrades->levels();

    if (_watching) {
        // Money only grows by a sale; a sale worth more than the money held
        // before it is a big gain.
        if (money > _money && money - _money > _money) {
            // Going from 100 to 250 gains 150, more than 100, and shakes; going from 100 to 200
            // does not.
            ++_shakes;
            if (CameraShake* s = shake.get()) s->shake();
        }
        if (maxItem > _maxItem) {
            engine::Object* at = nullptr;
            UiSpring* card = nullptr;
            // With neither an open bag nor an item in use, at stays null and celebrate() only
            // counts.
            if (bag && bag->activeInHierarchy() && bagPicture) {
                at = bagPicture.get();
                card = at->getComponent<UiSpring>();
            } else if (itemConfig* current = items->_currentItem.get()) {
                at = &current->object();
                card = at->getComponent<UiSpring>();
            }
            celebrate(at, card);
        }
        for (std::size_t i = 0; i < levels.size(); ++i) {
            // A negative old level means not loaded yet: -1 to 3 is loading and stays quiet, 3 to
            // 4 celebrates.
            if (levels[i] <= _levels[i] || _levels[i] < 0) continue;
            engine::Text* value = upgrades->valueLabel(UpgradeManager::track(i));
            if (value && value->object().activeInHierarchy())
                celebrate(&value->object(), value->object().getComponent<UiSpring>());
            else
                celebrate(upgradeOpener.get(), upgradeOpener ? upgradeOpener->getComponent<UiSpring>() : nullptr);
        }
    }
    _watching = true;
    _money = money;
    _maxItem = maxItem;
    _levels = levels;
}
