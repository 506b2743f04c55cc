// The lifter's model in play: the held item follows the drawn hand through
// whole lifts of every kind (the skin's hand skinned on the CPU exactly as
// the renderer's shader does: each vertex through its bones' world
// matrices times their inverse bind matrices), and every finished lift
// pumps the body for a moment.

#include "game/GameModels.h"
#include "gameplay/PlayerController.h"
#include "platform/Animator.h"
#include "screens/LiftPump.h"
#include "platform/SkinnedMeshRenderer.h"
#include "support/GamePlay.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <limits>
#include <set>

namespace {

// Plays the headless game and checks the lifter's skinned meshes as they would be drawn. One test
// taps through lifts and, frame by frame, skins the left hand's vertices on the CPU, collects them
// in a Box and requires the held item's position to lie inside it. The other lets a lift finish
// and follows a blend shape weight on torso and legs up to its peak and back to zero.
struct Box {
    // Starts inside out, so the first point added sets both corners. A box that got no points
    // contains nothing, so a hand without vertices fails the check.
    glm::vec3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
    void add(glm::vec3 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool contains(glm::vec3 p, float slack) const {
        return glm::all(glm::greaterThanEqual(p, lo - slack)) && glm::all(glm::lessThanEqual(p, hi + slack));
    }
};

// The box of the skin's vertices weighted mostly to `hand`, as drawn now.
Box drawnHand(const engine::Model& model, const engine::SkinnedMeshRenderer& skin, const std::string& hand) {
    // Two kinds of index meet here: a vertex's joint picks an entry of the skin, and that entry
    // holds the node index that is compared with the hand.
    const engine::ModelSkin& s = model.skins.front();
    const engine::ModelMesh* body = model.findMesh("Body");
    const int node = model.findNode(hand);
    Box box;
    for (const engine::ModelPrimitive& p : body->primitives)
        for (const engine::ModelVertex& v : p.vertices) {
            bool mostlyHand = false;
            // Starts from zero, not identity, because the loop adds up weighted matrices.
            glm::mat4 m(0.0f);
            for (int k = 0; k < 4; ++k) {
                // Slots without weight add nothing, and their joint numbers are left unused.
                if (v.weights[k] <= 0.0f) continue;
                const std::size_t j = v.joints[k];
                if (s.joints[j] == node && v.weights[k] > 0.5f) mostlyHand = true;
                // The inverse bind matrix takes the vertex from its bind pose into the bone's
                // space, and the bone's current transform takes it on to the world, where the
                // item's position is given too.
                m += v.weights[k] * (skin.bones[j]->localToWorld() * s.inverseBindMatrices[j]);
            }
            if (mostlyHand) box.add(glm::vec3(m * glm::vec4(v.position, 1.0f)));
        }
    return box;
}

TEST(HeldItem, StaysInTheDrawnHandThroughWholeLifts) {
    headless::Runner runner(testsupport::gameOptions(11));
    ASSERT_TRUE(runner.start().ok());
    // Frames count as drawn, so the lifter is posed as on screen (a run
    // that draws nothing skips the posing).
    runner.engine().setDrawCallback([] {});
    testsupport::play(runner, "type NameInput Test\ntap StartButton\nwait 1");
    auto* player = runner.engine().find("PlayerMale")->getComponent<PlayerController>();
    ASSERT_NE(player, nullptr);
    const engine::Model& model = runner.assets().models->get("male");
    ASSERT_FALSE(runner.assets().models->isStandIn("male"));
    const auto* skin = runner.engine().find("PlayerMale")->findChild("Torso")->getComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);

    std::set<std::string> kinds;
    int framesChecked = 0;
    float handTravel = 0.0f; // the farthest the hand got from where its lift began
    // Stops as soon as three kinds have been seen and gives up after 12 lifts.
    for (int lift = 0; lift < 12 && kinds.size() < 3; ++lift) {
        testsupport::play(runner, "tap LiftButton");
        auto* animator = player->object().findChild("Avatar")->getComponent<engine::Animator>();
        kinds.insert(animator->currentStateName(1));
        // Measured anew for each lift, so handTravel is movement within a lift and not drift
        // between lifts.
        const Box start = drawnHand(model, *skin, "Hand_L");
        // The cap of 60 frames keeps a lift that does not end from hanging the test.
        for (int frame = 0; frame < 60 && player->isLifting(); ++frame) {
            ASSERT_TRUE(player->itemInHand_L);
            const Box hand = drawnHand(model, *skin, "Hand_L");
            // Half the distance between the corner sums is the distance between the box centres:
            // sums 0.3 apart mean the hand moved 0.15.
            handTravel = std::max(handTravel, glm::distance(hand.lo + hand.hi, start.lo + start.hi) * 0.5f);
            const glm::vec3 grip = player->itemInHand_L->position();
            ASSERT_TRUE(hand.contains(grip, 0.02f))
                << "lift " << animator->currentStateName(1) << " frame " << frame << ": grip (" << grip.x << ", "
                << grip.y << ", " << grip.z << ") outside the hand (" << hand.lo.x << ".." << hand.hi.x << ", "
                << hand.lo.y << ".." << hand.hi.y << ", " << hand.lo.z << ".." << hand.hi.z << ")";
            ++framesChecked;
            runner.step();
        }
        testsupport::play(runner, "wait 0.2");
    }
    EXPECT_EQ(kinds.size(), 3u) << "every kind of lift was seen";
    // Keeps the test from passing with hardly any checks, as it would if lifts ended at once.
    EXPECT_GT(framesChecked, 60);
    EXPECT_GT(handTravel, 0.1f) << "the hand moved with the lifts, so the grip was checked in motion";
}

TEST(LiftPump, EachFinishedLiftSwellsBothMuscleMeshesBriefly) {
    headless::Runner runner(testsupport::gameOptions(5));
    ASSERT_TRUE(runner.start().ok());
    testsupport::play(runner, "type NameInput Test\ntap StartButton\nwait 1");
    auto* player = runner.engine().find("PlayerMale")->getComponent<PlayerController>();
    auto* torso = runner.engine().find("PlayerMale")->findChild("Torso")->getComponent<engine::SkinnedMeshRenderer>();
    auto* legs = runner.engine().find("PlayerMale")->findChild("Legs")->getComponent<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(player && torso && legs);
    // A weight above zero here would end up in the peak measured after the lift.
    ASSERT_EQ(torso->getBlendShapeWeight(1), 0.0f) << "at rest before any lift";

    // The lift is run to its end before measuring, since the swelling is expected after it.
    testsupport::play(runner, "tap LiftButton");
    while (player->isLifting()) runner.step();
    float peak = 0.0f;
    int frames = 0;
    for (; frames < 120; ++frames) {
        runner.step();
        peak = std::max(peak, torso->getBlendShapeWeight(1));
        EXPECT_EQ(torso->getBlendShapeWeight(1), legs->getBlendShapeWeight(1)) << "both muscle meshes pump";
        // Ends once the weight is back at zero, but only after it has risen, so frames before the
        // swelling starts do not end the loop early.
        if (peak > 0.0f && torso->getBlendShapeWeight(1) == 0.0f) break;
    }
    // The weight is sampled once per frame and the true top may fall between two samples, hence
    // the 20 percent margin.
    EXPECT_NEAR(peak, LiftPump::PEAK, LiftPump::PEAK * 0.2f);
    // Turns the settling time into frames at 60 per second, with two frames to spare.
    EXPECT_LE(frames, static_cast<int>(LiftPump::SETTLE * 60.0f) + 2) << "settled within its time";
}

} // namespace
