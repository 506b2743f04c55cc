// The character's animation setup: an idle clip always on layer 0, six lift
// states on layer 1 that end in the empty state, and arm poses per side.
#include "core/CONSTANT.h"
#include "core/CharacterAnimation.h"
#include "platform/Animator.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CharacterAnimationTest : public ::testing::Test {
protected:
    CharacterAnimationTest() {
        engine::Object& body = engine.createObject("Avatar");
        // The loop goes over pointers to the name constants, so comparing addresses tells the side
        // and picks the matching lower arm. Each lower arm hangs under its upper arm, and the
        // bones are in place before the animator is added.
        for (const std::string* arm : {&CharacterAnimation::UPPER_ARM_L, &CharacterAnimation::UPPER_ARM_R}) {
            engine::Object& upper = body.createChild(*arm);
            upper.createChild(arm == &CharacterAnimation::UPPER_ARM_L ? CharacterAnimation::LOWER_ARM_L
                                                                       : CharacterAnimation::LOWER_ARM_R);
        }
        body.createChild(CharacterAnimation::SPINE);
        animator = &body.addComponentWith<engine::Animator>(
            [](engine::Animator& a) { a.setController(CharacterAnimation::build()); });
    }

    // How far a bone is turned from its rest pose, in degrees.
    float turned(const std::string& bone) {
        // The bones are created without a rotation, so the angle of the local rotation is the
        // distance from rest. The name has to be one of the bones made in the constructor, because
        // the search result is used without a check. Lower arms are grandchildren of the body, so
        // the search has to go deeper than its direct children.
        const glm::quat r = animator->object().findChild(bone)->localRotation();
        return glm::degrees(glm::angle(r));
    }

    engine::Engine engine;
    engine::Animator* animator = nullptr;
};

TEST_F(CharacterAnimationTest, LayerZeroPlaysTheIdleClipAndLayerOneStartsEmpty) {
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_EQ(animator->clipsPlaying(0), std::vector<std::string>{CONSTANT::IDLE});
    EXPECT_EQ(animator->currentStateName(CharacterAnimation::LIFT_LAYER), CharacterAnimation::EMPTY);
    EXPECT_TRUE(animator->clipsPlaying(CharacterAnimation::LIFT_LAYER).empty());
    // Five seconds is meant to outlast the idle clip, so a clip that did not loop would no longer
    // be listed.
    engine::runFixedSeconds(engine, 5.0);
    EXPECT_EQ(animator->clipsPlaying(0), std::vector<std::string>{CONSTANT::IDLE}) << "the idle clip loops";
}

TEST_F(CharacterAnimationTest, EveryLiftStateEndsInTheEmptyStateWellUnderASecond) {
    for (const std::string& stem : {CONSTANT::LIFT_L, CONSTANT::LIFT_R}) {
        for (int digit = 1; digit <= 3; ++digit) {
            // The digit completes the state name, and the check after play() expects the clip to
            // carry the same name as the state.
            const std::string state = stem + std::to_string(digit);
            SCOPED_TRACE(state);
            ASSERT_TRUE(animator->hasState(state, CharacterAnimation::LIFT_LAYER));
            animator->play(state, CharacterAnimation::LIFT_LAYER);
            EXPECT_EQ(animator->clipsPlaying(CharacterAnimation::LIFT_LAYER), std::vector<std::string>{state});
            const double start = engine.time().time();
            while (animator->currentStateName(CharacterAnimation::LIFT_LAYER) == state) engine.tick(engine::FIXED_STEP);
            // Counted in whole frames, from the play call to the first frame on which the layer
            // shows another state.
            const double length = engine.time().time() - start;
            EXPECT_EQ(animator->currentStateName(CharacterAnimation::LIFT_LAYER), CharacterAnimation::EMPTY);
            EXPECT_GE(length, 0.4);
            EXPECT_LE(length, 0.9);
            // Read after each lift, so it also shows that playing on the lift layer leaves the
            // base layer's clip alone.
            EXPECT_NE(animator->clipsPlaying(0).front(), CONSTANT::LIFT_L) << "the base clip never pauses the timer";
            EXPECT_NE(animator->clipsPlaying(0).front(), CONSTANT::LIFT_R);
        }
    }
}

TEST_F(CharacterAnimationTest, ALiftMovesOnlyItsOwnArmAndTheArmRestsAgainAfterwards) {
    struct Case {
        const std::string& stem;
        const std::string& moving;
        const std::string& still;
    };
    // Each row pairs a lift stem with the upper arm it turns and the one that must stay at rest.
    // The second row is the first with the sides swapped.
    const Case cases[] = {{CONSTANT::LIFT_L, CharacterAnimation::UPPER_ARM_L, CharacterAnimation::UPPER_ARM_R},
                          {CONSTANT::LIFT_R, CharacterAnimation::UPPER_ARM_R, CharacterAnimation::UPPER_ARM_L}};
    for (const Case& c : cases) {
        for (int digit = 1; digit <= 3; ++digit) {
            const std::string state = c.stem + std::to_string(digit);
            SCOPED_TRACE(state);
            animator->play(state, CharacterAnimation::LIFT_LAYER);
            // Half of the lift's length puts the check in the middle of the movement, away from
            // the rest pose at either end.
            engine::runFixedSeconds(engine, CharacterAnimation::liftSeconds(digit) * 0.5);
            const std::string& lower = c.moving == CharacterAnimation::UPPER_ARM_L ? CharacterAnimation::LOWER_ARM_L
                                                                                     : CharacterAnimation::LOWER_ARM_R;
            // The larger of the two angles counts, so a lift may raise the upper arm or bend the
            // lower one. For example, 10 degrees above and 90 below passes.
            EXPECT_GT(std::max(turned(c.moving), turned(lower)), 45.0f) << "the lifting arm is up";
            EXPECT_LT(turned(c.still), 1.0f) << "the other arm keeps the idle pose";
            // The lifts measured in the test above last at most 0.9 s, so no more than about 0.45
            // s is left here. The extra second ends the lift and brings the arm to rest before the
            // next digit starts.
            engine::runFixedSeconds(engine, 1.0);
            EXPECT_LT(turned(c.moving), 1.0f) << "back at rest after the lift";
        }
    }
}

} // namespace
