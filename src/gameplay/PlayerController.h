#pragma once
// The character: lifting, muscle growth, body shape, held items, selling.
//
// A lift plays one of three lift states on animation layer 1; once the
// state has ended the lift is complete: the gain icons are shown, the
// muscle blend weight grows (capped at 100) and one growth step adds muscle
// weight and body size. An automatic timer lifts on its own after the
// lift-speed interval; every lift request re-arms it, and it pauses while a
// sale shrinks the body or while a layer-0 clip named exactly like a lift
// stem plays.
//
// Saved progress: every assignment of the weight saves "MUSCLE" (the new
// weight) and "PLAYER_HEIGH" (the body's vertical scale at that moment,
// which is the scale before that step's animation); a sale saves 0 and 1.

#include "core/CONSTANT.h"
#include "core/itemData.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Signal.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
class Renderer;
class BoxCollider;
class SkinnedMeshRenderer;
} // namespace engine

class AnimController;
class CameraController;

class PlayerController : public engine::Behaviour<PlayerController> {
public:
    // Re-arms the automatic timer and starts a lift unless one is playing.
    void Lift();
    // Puts the item in the left hand (and a copy in the right hand while the
    // dual-hand offer runs) and re-arms the lift timer. Without an item the
    // item already in hand is rebuilt.
    void Init(itemDataRef item);
    // A copy of the item in the right hand, only while the dual-hand offer runs.
    void InitRightHand(itemDataRef item);
    void DestroyRightHand();
    // One growth step with `newWeight`, or with the item's gain when it is 0.
    void scaleModel(float newWeight);
    // The offline reward: the blend weight becomes `weight`, then one growth step.
    void setMuscle(float weight);
    // Starts the sale's shrink and returns the weight sold.
    float reduceMuscle();
    // Restores a returning player's body from the saved progress.
    void getOldSacle();

    // Blend shape 0 of body mesh 0; a write goes to meshes 0 and 1, lowered
    // to 100 when above it.
    float blendShape() const;
    void blendShape(float value);
    float weight() const { return _weight; }
    // The body's vertical local scale.
    float height() const;
    engine::Object* avatar() const;
    engine::Object* leftHand() const;
    engine::Object* rightHand() const;
    engine::Renderer* playerHead() const;

    // The collider on the body root that the camera fits itself to.
    engine::Handle<engine::BoxCollider> avatarCollider() const;
    // The camera controller, set when play starts; until then the automatic
    // lift timer does not run.
    void setCam(CameraController* cam);

    // One growth step as it happened, for observers outside the game (the
    // headless economy trace, the look-only feedback of a finished lift).
    // The game never reads it, so watching changes no rule and no timing.
    struct GrowthStep {
        float muscle = 0.0f;  // weight the step added (its gain x `earn`, as the float sum took it)
        float gain = 0.0f;    // the step's gain x `earn` itself, before the sum rounded it
        bool offline = false; // the offline claim's step rather than a finished lift
        bool byTimer = false; // the lift was started by the automatic timer, not by a tap
    };
    // Raised after every growth step, once the new weight is saved.
    engine::Signal<GrowthStep> growth;

    // Runtime state, read by the HUD and by tests.
    float timeAutoLift() const { return _timeAutoLift; }
    float countDown() const { return _countDown; }
    bool isReducing() const { return _isReducing; }
    bool isLifting() const { return _isLifting; }
    const std::string& currentLift() const { return _currentLift; }
    const itemDataRef& item() const { return _item; }
    // The fill the lift timer shows: the fraction of the interval that has
    // passed, within 0 and 1, and 1 when the interval is 0 (auto-tap).
    float timerFill() const;

    // Scene references.
    engine::Handle<engine::Object> _avatar;    // body root: its uniform local scale is the body size
    engine::Handle<engine::Object> _leftHand;  // attachment points of the held items
    engine::Handle<engine::Object> _rightHand;
    engine::Handle<engine::Renderer> _playerHead;
    std::vector<engine::Handle<engine::SkinnedMeshRenderer>> _blendShapes; // at least two; blend shape 0 is the muscle

    // The item objects in the hands; the right one only in dual-hand mode.
    engine::Handle<engine::Object> itemInHand_L;
    engine::Handle<engine::Object> itemInHand_R;

    static constexpr float MAX_BLEND = 100.0f;
    static constexpr float GROWTH_SECONDS = 0.2f; // each growth, shrink and thinning animation
    static constexpr float MAX_SCALE = 50.0f;     // cap of a growth step with an explicit weight

    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    // Finds the animation driver on the body root.
    void awake() override;
    // Loads the saved weight (without saving it again) and shows it.
    void start() override;
    // The automatic lift timer.
    void update() override;

private:
    void startLift(bool byTimer);
    void liftCompleted();
    void weight(float value); // saves "MUSCLE" and "PLAYER_HEIGH"
    void reseatHeldItems();
    void showTimer();

    engine::Handle<AnimController> _animController;
    itemDataRef _item;
    engine::Handle<CameraController> _cam;
    float _timeAutoLift = 1.0f;
    float _countDown = 0.0f;
    bool _isReducing = false;
    bool _isLifting = false;
    std::string _currentLift = CONSTANT::LIFT_L; // a stem, or the full state name while a lift plays
    float _weight = 1.0f;
    bool _liftByTimer = false; // what started the lift in progress (or the last one)
};
