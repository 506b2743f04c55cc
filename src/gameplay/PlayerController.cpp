/*
 * Runs the character's lift loop and the growth that follows from it. A countdown or a call to
 * Lift() starts an animation; its completion picks the next animation, raises the blend weight and
 * calls scaleModel(), which adds to the stored weight, saves it, raises a growth step and animates
 * the body's size. Init() has to supply an item before a lift that gains muscle finishes, since
 * the item sets the gain. Selling resets weight, size and shape, and holds the countdown until its
 * animations end.
 */
#include "gameplay/PlayerController.h"

#include "core/AnimController.h"
#include "core/SavedProgress.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/UIManager.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemConfig.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Renderer.h"
#include "platform/SkinnedMeshRenderer.h"
#include "screens/CameraController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

namespace {
// The layer the lift states play on.
constexpr int LIFT_LAYER = 1;
} // namespace

// ---- Lifecycle ------------------------------------------------------------

void PlayerController::awake() {
    assert(_avatar && "the character needs its body root");
    _animController = engine::Handle<AnimController>(_avatar->getComponent<AnimController>());
}

void PlayerController::start() {
    // Only the number is restored here. getOldSacle() derives the body's shape from _weight, so it
    // shows the saved shape only once this has run.
    _weight = engine().prefs().getFloat(SavedProgress::MUSCLE, 0.0f);
    UIManager::Instant()->showCurrentWeight(_weight);
}

void PlayerController::update() {
    if (!_cam || _isReducing) return;
    // A layer-0 clip named exactly like a stem pauses the timer.
    if (_animController) {
        const std::string& state = _animController->currentState();
        if (state == CONSTANT::LIFT_L || state == CONSTANT::LIFT_R) return;
    }
    _countDown -= engine().time().deltaTime();
    showTimer();
    // startLift() sets the countdown back to a full interval, so an expired timer does not fire
    // again on the next frame unless the interval is zero or less.
    if (_countDown <= 0.0f) startLift(true);
}

void PlayerController::remapReferences(const engine::ReferenceMap& map) {
    map.remap(_avatar);
    map.remap(_leftHand);
    map.remap(_rightHand);
    map.remap(_playerHead);
    for (auto& m : _blendShapes) map.remap(m);
    map.remap(itemInHand_L);
    map.remap(itemInHand_R);
}

void PlayerController::setCam(CameraController* cam) { _cam = engine::Handle<CameraController>(cam); }

// ---- Lift cycle -----------------------------------------------------------

float PlayerController::timerFill() const {
    if (_timeAutoLift <= 0.0f) return 1.0f; // auto-tap: the timer is always run out
    // With an interval of 2 s and 0.5 s left the fill is 0.75; a countdown that has run below zero
    // is held at 1.
    return std::clamp((_timeAutoLift - _countDown) / _timeAutoLift, 0.0f, 1.0f);
}

void PlayerController::showTimer() {
    if (itemConfig* widget = ItemManager::Instant()->currentItem()) widget->SetTimer(timerFill());
}

void PlayerController::Lift() { startLift(false); }

void PlayerController::startLift(bool byTimer) {
    // The interval is read again at every start, so a changed lift speed takes effect from the
    // next call. Re-arming comes before the _isLifting test, which means a tap during a lift still
    // postpones the next automatic one.
    const float interval = UpgradeManager::Instant()->liftSpeed();
    _timeAutoLift = interval;
    _countDown = interval;
    showTimer();
    if (_isLifting) return; // only re-armed: the lift in progress goes on

    assert(_animController && "the character's body needs its animation driver");
    _isLifting = true;
    // Remembered from the start of the lift until scaleModel() reports the growth step; a tap in
    // the middle does not change it, because the function has already returned by then.
    _liftByTimer = byTimer;
    // The upper bound is exclusive, so the stem gets a suffix of 1, 2 or 3 to choose among its
    // variants. liftCompleted() must replace the name before the next lift, or suffixes would pile
    // up.
    _currentLift += std::to_string(engine().random().range(1, 4));
    // The callback holds a handle, not a bare pointer, so a character destroyed during the
    // animation is skipped.
    _animController->PlayAnim(_currentLift, LIFT_LAYER, [self = engine::Handle<PlayerController>(this)] {
        if (self) self->liftCompleted();
    });
}

void PlayerController::liftCompleted() {
    GameManager* game = GameManager::Instant();
    game->ShowIconLift();

    if (OfferController::Instant()->isDual()) {
        // Drops the one-digit suffix to get the stem back: LIFT_L plus "2" becomes LIFT_L, so
        // LIFT_R comes next. Any other stem leads to LIFT_L.
        const std::string stem = _currentLift.substr(0, _currentLift.empty() ? 0 : _currentLift.size() - 1);
        _currentLift = stem == CONSTANT::LIFT_L ? CONSTANT::LIFT_R : CONSTANT::LIFT_L;
        engine().log().error(_currentLift);
    } else {
        _currentLift = CONSTANT::LIFT_L;
    }
    // Cleared before the early return below, so lifting goes on even while muscle gain is switched
    // off.
    _isLifting = false;

    if (!game->isGainMuscle) return;
    assert(_item && "a finished lift needs the item in hand");
    const float w = blendShape();
    if (w < MAX_BLEND) {
        // The end value is fixed from the weight at this moment: from 10, a gain of 2 with a
        // config factor of 0.5 and an earn of 3 ends at 13. The setter caps each tweened value, so
        // an end above MAX_BLEND needs no check here.
        const float end = w + _item->muscleGain * game->BlendShapeConfig * UpgradeManager::Instant()->earn();
        engine().tweens().to(
            *this, [w] { return w; }, [this](float v) { blendShape(v); }, end, GROWTH_SECONDS);
    } else {
        blendShape(MAX_BLEND);
    }
    // Zero tells scaleModel() to use the held item's gain.
    scaleModel(0.0f);
}

// ---- Body shape -----------------------------------------------------------

float PlayerController::blendShape() const {
    assert(!_blendShapes.empty() && _blendShapes[0] && "the character needs its body meshes");
    // The setter writes the same weight to both meshes, so the first one answers for both.
    return _blendShapes[0]->getBlendShapeWeight(0);
}

void PlayerController::blendShape(float value) {
    assert(_blendShapes.size() >= 2 && _blendShapes[0] && _blendShapes[1] && "the character needs two body meshes");
    const float v = std::min(value, MAX_BLEND);
    _blendShapes[0]->setBlendShapeWeight(0, v);
    _blendShapes[1]->setBlendShapeWeight(0, v);
}

float PlayerController::height() const { return _avatar->localScale().y; }

void PlayerController::weight(float value) {
    // A non-finite weight or height (a NaN claim, an overflow) never reaches
    // the save: the weight keeps its last finite value.
    const float height = _avatar->localScale().y;
    if (!std::isfinite(value) || !std::isfinite(height)) {
        engine().log().error("muscle: refused the non-finite weight " + std::to_string(value) + " at height " +
                             std::to_string(height) + "; the weight stays " + std::to_string(_weight));
        return;
    }
    _weight = value;
    // The weight and the height it gave are saved together, in one write.
    engine().prefs().setValues({{SavedProgress::MUSCLE, value}, {SavedProgress::PLAYER_HEIGH, height}});
}

void PlayerController::reseatHeldItems() {
    // Detached, a held item's local scale is its world scale; setting it to 1
    // and attaching it again keeps it at world scale 1 however big the body.
    auto reseat = [](engine::Handle<engine::Object>& item, engine::Object* hand) {
        engine::Object* o = item.get();
        if (!o || !hand) return;
        o->setParent(nullptr, true);
        o->setLocalScale(glm::vec3(1.0f));
        o->setParent(hand, true);
    };
    reseat(itemInHand_L, _leftHand.get());
    reseat(itemInHand_R, _rightHand.get());
}

// A nonzero argument is the amount to grow by; exactly 0 selects the held item's gain. The two
// cases also differ in the scale cap and in the flags of the growth step.
void PlayerController::scaleModel(float newWeight) {
    float w = newWeight;
    if (w == 0.0f) {
        assert(_item && "a growth step by the item's gain needs the item in hand");
        w = _item->muscleGain;
    }
    const float e = UpgradeManager::Instant()->earn();
    const glm::vec3 s = _avatar->localScale();
    // Dividing by the current height makes growth slow down as the body gets bigger: with w 2, e 3
    // and a config of 0.01, the scale rises by 0.06 at height 1 but by 0.03 at height 2.
    const float d = w * e * CONSTANT::MuscleGainConfig / s.y;
    glm::vec3 target = s + glm::vec3(d);
    if (target.x > MAX_SCALE && newWeight != 0.0f) target = glm::vec3(MAX_SCALE);

    // Kept so that the step reports the real change in _weight, which is 0 when weight() refuses a
    // non-finite value.
    const float before = _weight;
    weight(w * e + _weight); // saves the scale from before this step's animation
    growth.raise(GrowthStep{_weight - before, w * e, newWeight != 0.0f, newWeight == 0.0f && _liftByTimer});

    const engine::Handle<PlayerController> self(this);
    engine()
        .tweens()
        .scaleTo(*_avatar, target, GROWTH_SECONDS)
        .onUpdate([] { CameraController::Instant()->upDateCam(); })
        .onComplete([self] {
            if (!self) return;
            self->reseatHeldItems();
            self->showTimer();
        });
    UIManager::Instant()->showCurrentWeight(weight());
}

void PlayerController::setMuscle(float weight) {
    // The blend weight is set to the amount itself, whereas scaleModel() adds the amount times
    // earn to the stored weight.
    blendShape(weight);
    scaleModel(weight);
}

float PlayerController::reduceMuscle() {
    _isReducing = true;
    const float sold = _weight;
    // Written directly because weight(0) would save the body's present height, while a sale must
    // save height 1. Saving before the animation means that quitting halfway keeps the sale.
    _weight = 0.0f;
    engine().prefs().setValues({{SavedProgress::MUSCLE, 0.0f}, {SavedProgress::PLAYER_HEIGH, 1.0f}});

    // 0.2 s shrinking back to scale 1, then 0.2 s thinning to blend weight 0;
    // the lift timer stays paused until both have run.
    const engine::Handle<PlayerController> self(this);
    engine()
        .tweens()
        .scaleTo(*_avatar, glm::vec3(1.0f), GROWTH_SECONDS)
        .onUpdate([self] {
            CameraController::Instant()->upDateCam();
            // Repeated on every step, so the held items keep their world size while the body
            // shrinks around them.
            if (self) self->reseatHeldItems();
        })
        .onComplete([self] {
            if (!self) return;
            self->engine()
                .tweens()
                .to(
                    *self, [self] { return self->blendShape(); }, [self](float v) { self->blendShape(v); }, 0.0f,
                    GROWTH_SECONDS)
                .onComplete([self] {
                    if (self) self->_isReducing = false;
                });
        });
    return sold;
}

void PlayerController::getOldSacle() {
    blendShape(_weight);
    const float s = engine().prefs().getFloat(SavedProgress::PLAYER_HEIGH, 1.0f);
    _avatar->setLocalScale(glm::vec3(s));
    // Has to follow the scale change, which would otherwise carry over to items already in the
    // hands.
    reseatHeldItems();
    CameraController::Instant()->upDateCam();
}

// ---- Held items -----------------------------------------------------------

void PlayerController::Init(itemDataRef item) {
    if (engine::Object* old = itemInHand_L.get()) old->destroy();
    itemInHand_L.reset();
    // A null item keeps the one already in use and only rebuilds its model; the very first call
    // therefore needs a real item.
    if (item) _item = std::move(item);
    assert(_item && _item->model && "Init needs an item with a model");
    assert(_leftHand && "the character needs its left hand");

    engine::Object& held = engine().instantiate(*_item->model, _leftHand->position(), _leftHand->rotation());
    itemInHand_L = engine::Handle<engine::Object>(held);
    const float interval = UpgradeManager::Instant()->liftSpeed();
    _timeAutoLift = interval;
    _countDown = interval;
    held.setParent(_leftHand.get(), true);
    // Passes the same item on, so both hands match after a change; without a running dual offer
    // the call returns at once.
    InitRightHand(_item);
}

void PlayerController::InitRightHand(itemDataRef item) {
    if (!OfferController::Instant()->isDual()) return;
    if (engine::Object* old = itemInHand_R.get()) old->destroy();
    itemInHand_R.reset();
    if (item) _item = std::move(item);
    assert(_item && _item->model && "InitRightHand needs an item with a model");
    assert(_rightHand && "the character needs its right hand");

    engine::Object& held = engine().instantiate(*_item->model, _rightHand->position(), _rightHand->rotation());
    itemInHand_R = engine::Handle<engine::Object>(held);
    held.setParent(_rightHand.get(), true);
    // Set after attaching because it is relative to the hand: a half turn about the x axis,
    // replacing the rotation given at creation.
    held.setLocalRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
}

void PlayerController::DestroyRightHand() {
    // Does not ask isDual(), since endOffer() has already cleared that flag when it calls this. An
    // empty hand is fine.
    if (engine::Object* old = itemInHand_R.get()) old->destroy();
    itemInHand_R.reset();
}

// ---- Accessors ------------------------------------------------------------

engine::Object* PlayerController::avatar() const { return _avatar.get(); }
engine::Object* PlayerController::leftHand() const { return _leftHand.get(); }
engine::Object* PlayerController::rightHand() const { return _rightHand.get(); }
engine::Renderer* PlayerController::playerHead() const { return _playerHead.get(); }

engine::Handle<engine::BoxCollider> PlayerController::avatarCollider() const {
    // Looked up on each call; the handle is empty when there is no body or the body has no
    // collider.
    return engine::Handle<engine::BoxCollider>(_avatar ? _avatar->getComponent<engine::BoxCollider>() : nullptr);
}
