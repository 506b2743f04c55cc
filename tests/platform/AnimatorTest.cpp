// The animation player: states on layers, their timing, and the pose of the bones.
#include "platform/Animator.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace engine;

namespace {

// Every rotation in these tests turns about the same axis, so angles can be compared as plain
// numbers: half way from 0 to 90 is 45.
glm::quat aboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

// The angle between two rotations in degrees (0 when equal, either sign).
float degreesBetween(glm::quat a, glm::quat b) {
    // The dot product of two unit quaternions is the cosine of half their angle, hence the factor
    // 2: for 0 and 90 degrees it is 0.707, acos gives 45, doubled 90. The cap at 1 matters because
    // rounding can push the product just above it, where acos returns NaN.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))));
}

// A body with two layers, as the character uses them:
//   layer 0 "Base": Idle (clip idle, 1 s, looping)
//   layer 1 "Lift": Empty (default, no clip), LiftL (clip liftL, 1 s, then Empty),
//                   Chain1 (0.5 s) -> Chain2 (0.5 s) -> Chain3 (stays)
std::shared_ptr<AnimatorController> makeController() {
    // Each call builds a fresh controller, so two animators set up through here share no clips or
    // layers.
    auto c = std::make_shared<AnimatorController>();
    AnimationClip idle("idle");
    // The spine turns 10 degrees per second, so a sampled angle tells the idle time: 5 degrees at
    // 0.5 s.
    idle.addKey("Spine", 0.0f, aboutX(0)).addKey("Spine", 1.0f, aboutX(10));
    // Both clips drive Arm_L, which lets the tests see which layer wins; only idle drives Spine.
    idle.addKey("Arm_L", 0.0f, aboutX(5));
    AnimationClip lift("liftL");
    lift.addKey("Arm_L", 0.0f, aboutX(0)).addKey("Arm_L", 0.5f, aboutX(90)).addKey("Arm_L", 1.0f, aboutX(0));
    c->clips = {idle, lift};
    // The chain states have a length but no clip, so their timing is tested apart from any posing.
    c->layers = {
        {"Base", {{"Idle", "idle", 1.0f, "", true}}, "Idle"},
        {"Lift",
         {{"Empty", "", 0.0f, ""},
          {"LiftL", "liftL", 1.0f, "Empty"},
          {"Chain1", "", 0.5f, "Chain2"},
          {"Chain2", "", 0.5f, "Chain3"},
          {"Chain3", "", 0.5f, ""}},
         "Empty"},
    };
    return c;
}

// Each test gets its own engine and a small bone tree, Hips, Spine, Arm_L, whose names match the
// tracks of the clips. Hips has no track.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        // The sink goes in before the animator exists, so messages from its setup are captured too
        // and a test can demand an empty log.
        engine.log().setSink(log);
        spine = &body.createChild("Hips").createChild("Spine");
        arm = &spine->createChild("Arm_L");
        animator = &body.addComponentWith<Animator>([](Animator& a) { a.setController(makeController()); });
    }

    // Members are initialised in the order they are declared, and body is created from engine, so
    // engine must stay above it.
    Engine engine;
    std::shared_ptr<CapturingLogSink> log = std::make_shared<CapturingLogSink>();
    Object& body = engine.createObject("body");
    Object* spine = nullptr;
    Object* arm = nullptr;
    Animator* animator = nullptr;
};

// No frame runs here: the default states must be in place as soon as the component has its
// controller.
TEST_F(AnimatorTest, LayersStartInTheirDefaultStates) {
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_EQ(animator->currentStateName(0), "Idle");
    EXPECT_EQ(animator->clipsPlaying(0), (std::vector<std::string>{"idle"}));
    EXPECT_EQ(animator->currentStateName(1), "Empty");
    EXPECT_TRUE(animator->clipsPlaying(1).empty()) << "the empty state plays no clip";
    // Asking about a layer that does not exist gives an empty answer and logs nothing, unlike
    // play, which reports an error.
    EXPECT_EQ(animator->currentStateName(7), "");
    EXPECT_TRUE(animator->clipsPlaying(-1).empty());
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndTheStateEndsAfterItsLength) {
    runFixedFrames(engine, 10);
    animator->play("LiftL", 1);
    EXPECT_EQ(animator->currentStateName(1), "LiftL");
    EXPECT_EQ(animator->clipsPlaying(1), (std::vector<std::string>{"liftL"}));
    EXPECT_EQ(animator->stateTime(1), 0.0f);

    // 59 frames make 0.983 s, just short of the lift's 1 s, so the single tick that follows is the
    // one that ends it.
    runFixedFrames(engine, 59);
    EXPECT_EQ(animator->currentStateName(1), "LiftL");
    engine.tick(FIXED_STEP);
    EXPECT_EQ(animator->currentStateName(1), "Empty") << "1 s at 60 frames per second ends on the 60th frame";
    EXPECT_EQ(animator->currentStateName(0), "Idle") << "the other layer is untouched";
    runFixedFrames(engine, 120);
    EXPECT_EQ(animator->currentStateName(1), "Empty") << "a state without a next state stays";
}

TEST_F(AnimatorTest, PlayingAgainRestartsTheState) {
    animator->play("LiftL", 1);
    // Half the lift passes before the second play. Without a restart the 59 further frames would
    // make 89 in all, past the 60th, and the layer would be back in Empty.
    runFixedFrames(engine, 30);
    animator->play("LiftL", 1);
    EXPECT_EQ(animator->stateTime(1), 0.0f);
    runFixedFrames(engine, 59);
    EXPECT_EQ(animator->currentStateName(1), "LiftL");
}

TEST_F(AnimatorTest, UnknownStateOrLayerIsLoggedAndChangesNothing) {
    animator->play("LiftL", 1);
    // One frame moves the time off zero, so a failed play that secretly restarted the state would
    // show up below.
    engine.tick(FIXED_STEP);
    const float before = animator->stateTime(1);
    animator->play("LiftR", 1);
    animator->play("Idle", 1); // a state of another layer
    animator->play("LiftL", 2);
    EXPECT_EQ(animator->currentStateName(1), "LiftL");
    EXPECT_EQ(animator->stateTime(1), before);
    // One error for each of the three refused calls. The count is asserted, not just expected,
    // because the first line is read by index afterwards.
    ASSERT_EQ(log->lines().size(), 3u);
    for (const LogLine& l : log->lines()) EXPECT_EQ(l.level, LogLevel::Error);
    EXPECT_NE(log->lines()[0].text.find("LiftR"), std::string::npos) << log->lines()[0].text;
}

TEST_F(AnimatorTest, SpeedScalesTheStateTime) {
    struct Case {
        float speed;
        int framesToEnd; // of the 1 s lift, or -1 when it never ends
    };
    // The frames needed are 60 divided by the speed: 30 at double speed, 120 at half.
    const Case cases[] = {{1.0f, 60}, {2.0f, 30}, {0.5f, 120}, {0.0f, -1}};
    for (const Case& c : cases) {
        animator->setSpeed(c.speed);
        EXPECT_EQ(animator->speed(), c.speed);
        // The same animator serves every case, and playing again sets the state's time back to
        // zero, so no case inherits time from the one before.
        animator->play("LiftL", 1);
        int frames = 0;
        // The limit of 300 frames stops the loop at speed 0, where the state never ends; that case
        // then expects exactly 300.
        while (animator->currentStateName(1) == "LiftL" && frames < 300) {
            engine.tick(FIXED_STEP);
            ++frames;
        }
        EXPECT_EQ(c.framesToEnd < 0 ? 300 : c.framesToEnd, frames) << "speed " << c.speed;
    }
}

TEST_F(AnimatorTest, TimeBeyondTheEndCarriesIntoTheNextState) {
    animator->play("Chain1", 1);
    // Chain1 uses 0.5 s of the step and the remaining 0.25 s counts for Chain2.
    engine.tick(0.75);
    EXPECT_EQ(animator->currentStateName(1), "Chain2");
    EXPECT_NEAR(animator->stateTime(1), 0.25f, 1e-6f);
    // Chain2 stands at 0.25 s, so it ends 0.25 s into this step. Chain3 takes the rest, well
    // beyond its own 0.5 s, and stays because it names no next state.
    engine.tick(2.0);
    EXPECT_EQ(animator->currentStateName(1), "Chain3") << "several states can pass in one long frame";
}

TEST(AnimatorData, CyclesOfInstantStatesCannotHoldTheFrame) {
    Engine engine;
    auto c = std::make_shared<AnimatorController>();
    // Two states of zero length point at each other, so carrying time onward uses none of it up.
    // The test passes by returning at all; which of the two is current afterwards is left open.
    c->layers = {{"Base", {{"A", "", 0.0f, "B"}, {"B", "", 0.0f, "A"}}, "A"}};
    Animator& a = engine.createObject("o").addComponentWith<Animator>([&](Animator& x) { x.setController(c); });
    runFixedFrames(engine, 3);
    EXPECT_TRUE(a.currentStateName(0) == "A" || a.currentStateName(0) == "B");
}

TEST(AnimatorData, BrokenLinksAreReportedOnce) {
    Engine engine;
    auto log = std::make_shared<CapturingLogSink>();
    engine.log().setSink(log);
    auto c = std::make_shared<AnimatorController>();
    c->layers = {{"Base", {{"Start", "", 0.1f, "Nowhere"}}, "Missing"}};
    Animator& a = engine.createObject("o").addComponentWith<Animator>([&](Animator& x) { x.setController(c); });
    EXPECT_EQ(a.currentStateName(0), "Start") << "an unknown default falls back to the first state";
    // 30 frames are 0.5 s, five times the state's 0.1 s, so the missing next state would fill the
    // log if it were reported on every frame.
    runFixedFrames(engine, 30);
    EXPECT_EQ(a.currentStateName(0), "Start");
    EXPECT_EQ(log->lines().size(), 2u) << "the default and the next state, once each";
}

TEST_F(AnimatorTest, PosesBonesFromTheHighestLayerThatAnimatesThem) {
    // The hand is a child of an animated bone but has no track itself: its local rotation must
    // stay exactly as set here while the arm above it moves.
    const glm::quat handPose = aboutX(33);
    Object& hand = arm->createChild("Hand");
    hand.setLocalRotation(handPose);

    engine.tick(0.5);
    // Layer 0 alone: Idle at 0.5 s.
    EXPECT_LT(degreesBetween(spine->localRotation(), aboutX(5)), 0.01f);
    EXPECT_LT(degreesBetween(arm->localRotation(), aboutX(5)), 0.01f) << "a one-key track holds its key";

    animator->play("LiftL", 1);
    // Idle is now at 0.75 s, giving the spine 7.5 degrees, while the lift is at 0.25 s, half way
    // to its 90 degree key.
    engine.tick(0.25);
    EXPECT_LT(degreesBetween(arm->localRotation(), aboutX(45)), 0.01f) << "layer 1 wins, half way to 90";
    EXPECT_LT(degreesBetween(spine->localRotation(), aboutX(7.5f)), 0.01f) << "layer 0 keeps the spine";
    EXPECT_EQ(hand.localRotation(), handPose) << "bones no clip animates are left alone";

    engine.tick(0.25);
    EXPECT_LT(degreesBetween(arm->localRotation(), aboutX(90)), 0.01f);

    // The lift reaches 1 s and ends. Idle has run 1.5 s in all, which wraps to 0.5 s and so to 5
    // degrees.
    engine.tick(0.5);
    EXPECT_EQ(animator->currentStateName(1), "Empty");
    EXPECT_LT(degreesBetween(arm->localRotation(), aboutX(5)), 0.01f) << "the empty state gives the arm back";
    EXPECT_LT(degreesBetween(spine->localRotation(), aboutX(5)), 0.01f) << "the idle clip loops every second";
}

TEST(AnimationClipTest, SamplingHoldsTheEndsAndInterpolatesBetweenKeys) {
    // The first key is at 1 s, not 0, so the cases can also ask for a time before it. At 3 s the
    // result lies half way between 80 and 100.
    std::vector<RotationKey> keys = {{1.0f, aboutX(0)}, {2.0f, aboutX(80)}, {4.0f, aboutX(100)}};
    const struct {
        float time;
        float degrees;
    } cases[] = {{-1.0f, 0}, {1.0f, 0}, {1.5f, 40}, {2.0f, 80}, {3.0f, 90}, {4.0f, 100}, {9.0f, 100}};
    for (const auto& c : cases)
        EXPECT_LT(degreesBetween(sampleTrack(keys, c.time), aboutX(c.degrees)), 0.01f) << "t = " << c.time;

    // The same rotation written with the opposite sign: the short way is no turn at all.
    std::vector<RotationKey> flipped = {{0.0f, aboutX(10)}, {1.0f, -aboutX(10)}};
    // A quaternion and its negative are the same rotation, yet blending them evenly without
    // flipping one sign would cancel to zero.
    EXPECT_LT(degreesBetween(sampleTrack(flipped, 0.5f), aboutX(10)), 0.01f);

    AnimationClip clip("c");
    // The keys arrive out of time order and the last one overwrites 20 degrees with 40. The sample
    // at 1 s below is therefore 20, half of the new value; the old one would give 10.
    clip.addKey("b", 2.0f, aboutX(20)).addKey("b", 0.0f, aboutX(0)).addKey("b", 2.0f, aboutX(40));
    ASSERT_EQ(clip.tracks().at("b").size(), 2u) << "a key at an existing time replaces it";
    EXPECT_EQ(clip.duration(), 2.0f);
    EXPECT_LT(degreesBetween(*clip.sample("b", 1.0f), aboutX(20)), 0.01f);
    EXPECT_FALSE(clip.sample("nobody", 1.0f));
}

TEST(AnimationClipTest, SamplingFromAHintGivesTheSameRotationBitForBit) {
    std::vector<RotationKey> keys;
    // The angles grow with the square of k (0, 3, 12, 27 and so on), so each segment turns at its
    // own rate and sampling from the wrong one gives a different result.
    for (int k = 0; k < 9; ++k) keys.push_back({k / 8.0f, aboutX(static_cast<float>(k * k) * 3.0f)});
    // Forward in frame steps, a loop back to the start, a jump back and
    // forward across several keys, the ends and beyond them.
    std::vector<float> times;
    // 70 frames run to about 1.17 s, past the last key at 1 s.
    for (int f = 0; f <= 70; ++f) times.push_back(f / 60.0f);
    for (float t : {0.01f, 0.9f, 0.3f, 0.3f, 0.125f, 0.124999f, 0.875f, 0.0f, -1.0f, 1.0f, 5.0f, 0.5f})
        times.push_back(t);
    std::size_t hint = 0;
    for (float t : times) {
        const glm::quat fresh = sampleTrack(keys, t);
        // The hint is carried from one time to the next, so after a jump it points at the wrong
        // segment and the result must still be right.
        const glm::quat hinted = sampleTrack(keys, t, hint);
        // Comparing the bytes allows no tolerance at all; even a zero of the other sign would
        // fail.
        EXPECT_EQ(std::memcmp(&fresh, &hinted, sizeof fresh), 0) << "t = " << t;
    }
}

// Posing only where frames are drawn: what the game reads of the animator
// (states, times) runs on every frame; the bones move only on drawn frames,
// and the first drawn frame shows the pose every frame would have reached.
TEST_F(AnimatorTest, ACulledAnimatorKeepsItsTimingAndPosesOnTheFirstDrawnFrame) {
    // The second engine runs the same body without culling and serves as the reference. Both get
    // the same steps and the same play on the same frame, so times and rotations can be compared
    // for exact equality.
    Engine always;
    Object& twin = always.createObject("body");
    Object& twinSpine = twin.createChild("Hips").createChild("Spine");
    Object& twinArm = twinSpine.createChild("Arm_L");
    auto& reference = twin.addComponentWith<Animator>([](Animator& a) { a.setController(makeController()); });
    animator->setCulling(Animator::Culling::PoseWhenDrawn);
    const glm::quat spineAtRest = spine->localRotation();

    for (Engine* e : {&engine, &always}) runFixedFrames(*e, 20);
    animator->play("LiftL", 1);
    reference.play("LiftL", 1);
    for (Engine* e : {&engine, &always}) runFixedFrames(*e, 25);
    EXPECT_EQ(animator->currentStateName(1), "LiftL");
    EXPECT_EQ(animator->stateTime(1), reference.stateTime(1));
    EXPECT_EQ(spine->localRotation(), spineAtRest) << "no frame was drawn, so no bone moved";
    EXPECT_NE(twinSpine.localRotation(), spineAtRest);

    int drawn = 0;
    // Until now the engine had no draw callback, so none of its frames were drawn. From here on
    // they are.
    engine.setDrawCallback([&] { ++drawn; });
    for (Engine* e : {&engine, &always}) runFixedFrames(*e, 1);
    ASSERT_EQ(drawn, 1);
    EXPECT_EQ(spine->localRotation(), twinSpine.localRotation());
    EXPECT_EQ(arm->localRotation(), twinArm.localRotation());
}

TEST(AnimatorCopies, EachTemplateInstanceAnimatesItsOwnBones) {
    Engine engine;
    auto c = std::make_shared<AnimatorController>();
    AnimationClip wave("wave");
    wave.addKey("Arm", 0.0f, aboutX(0)).addKey("Arm", 1.0f, aboutX(60));
    c->clips = {wave};
    c->layers = {{"Base", {{"Wave", "wave", 1.0f, ""}}, "Wave"}};

    Template model("model");
    model.root().createChild("Arm");
    // The animator sits on the template's root, so each copy has to find the Arm below itself, not
    // the template's.
    model.root().addComponent<Animator>().setController(c);

    Object& first = engine.instantiate(model);
    engine.tick(0.5);
    Object& second = engine.instantiate(model);
    engine.tick(0.25); // the second starts now, at 0.25 s; the first is at 0.75 s
    // The first copy ends at 1 s and holds 60 degrees, since its state has no next one. The second
    // has run 0.5 s and stands at 30. Shared time or shared bones would break one of the two
    // checks.
    engine.tick(0.25);
    EXPECT_LT(degreesBetween(first.child(0).localRotation(), aboutX(60)), 0.01f);
    EXPECT_LT(degreesBetween(second.child(0).localRotation(), aboutX(30)), 0.01f)
        << "the later copy runs its own time on its own arm";
}

} // namespace
