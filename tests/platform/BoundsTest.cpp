// Boxes: corner order, world boxes of renderers and colliders, blend shapes.
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/SkinnedMeshRenderer.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

// Compares each component with a tolerance of 1e-4, since carried boxes pick up rounding from the
// rotation and the square root.
void expectNear(glm::vec3 a, glm::vec3 b, const char* what = "") {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
        << what << ": " << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

TEST(BoundsTest, CornersComeInTheFixedSignOrder) {
    // A box is its centre and its half-sizes, so the full size checked below is twice the second
    // vector.
    const Bounds b{{10.0f, 20.0f, 30.0f}, {1.0f, 2.0f, 3.0f}};
    // The plus side comes first, x changes slowest and z fastest. Read the index as bits, 4 for
    // minus x, 2 for minus y, 1 for minus z: corner 5 is (9, 22, 27).
    const glm::vec3 expected[8] = {
        {11, 22, 33}, {11, 22, 27}, {11, 18, 33}, {11, 18, 27},
        {9, 22, 33},  {9, 22, 27},  {9, 18, 33},  {9, 18, 27},
    };
    const auto corners = b.corners();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << "corner " << i;
    EXPECT_EQ(b.min(), glm::vec3(9, 18, 27));
    EXPECT_EQ(b.max(), glm::vec3(11, 22, 33));
    EXPECT_EQ(b.size(), glm::vec3(2, 4, 6));
}

TEST(BoundsTest, BuildingAndGrowing) {
    // The x values are given the wrong way round, 3 to 1, and still yield a positive half-size of
    // 1. The negative size in the next line is treated alike.
    EXPECT_EQ(Bounds::fromMinMax({3, 0, -1}, {1, 4, 1}), (Bounds{{2, 2, 0}, {1, 2, 1}}));
    EXPECT_EQ(Bounds::fromCenterSize({0, 1, 0}, {-2, 2, 4}), (Bounds{{0, 1, 0}, {1, 1, 2}}));
    Bounds b{{0, 0, 0}, {1, 1, 1}};
    // In x the box ran from -1 to 1 and now runs to 3, so its centre moves to 1 and its half-size
    // becomes 2. The old far side stays put.
    b.encapsulate({3, 0, 0});
    EXPECT_EQ(b, (Bounds{{1, 0, 0}, {2, 1, 1}}));
    // A point exactly on the surface counts as inside.
    EXPECT_TRUE(b.contains({3, 1, -1}));
    EXPECT_FALSE(b.contains({3.01f, 0, 0}));
}

// The boxes sit on model while the tests move its parent, character, so a world box is right only
// if it takes the parent's transform into account.
class WorldBoxes : public ::testing::Test {
protected:
    Engine engine;
    Object& character = engine.createObject("character");
    Object& model = engine.createObject("model", &character);
};

// World boxes under a moved, scaled and turned parent: the box around the
// eight carried corners.
TEST_F(WorldBoxes, RendererAndColliderBoxesFollowTheWholeTransform) {
    struct Case {
        const char* name;
        glm::vec3 parentPosition;
        float parentScale;
        float turnDegreesAboutY;
        Bounds expected; // of a local unit cube centred at (0, 1, 0)
    };
    const float d = std::sqrt(2.0f); // a unit cube turned 45 degrees is sqrt(2) wide
    // In the last case the centre's height is 1 * 3 + 2 = 5, and the half-size 0.5 * 3 = 1.5
    // widens by sqrt(2) in x and z only. The turn leaves the centre alone because it lies on the Y
    // axis.
    const Case cases[] = {
        {"identity", {0, 0, 0}, 1.0f, 0.0f, {{0, 1, 0}, {0.5f, 0.5f, 0.5f}}},
        {"moved", {5, 0, -2}, 1.0f, 0.0f, {{5, 1, -2}, {0.5f, 0.5f, 0.5f}}},
        {"scaled", {0, 0, 0}, 2.0f, 0.0f, {{0, 2, 0}, {1, 1, 1}}},
        {"turned a quarter", {0, 0, 0}, 1.0f, 90.0f, {{0, 1, 0}, {0.5f, 0.5f, 0.5f}}},
        {"turned an eighth", {0, 0, 0}, 1.0f, 45.0f, {{0, 1, 0}, {d / 2, 0.5f, d / 2}}},
        {"all three", {1, 2, 3}, 3.0f, 45.0f, {{1, 5, 3}, {1.5f * d, 1.5f, 1.5f * d}}},
    };
    MeshRenderer& mesh = model.addComponent<MeshRenderer>();
    // The renderer's box takes half-sizes and the collider a full size, so 0.5 here and 1 below
    // describe the same cube and must give the same world box.
    mesh.localBounds = {{0, 1, 0}, {0.5f, 0.5f, 0.5f}};
    BoxCollider& box = model.addComponent<BoxCollider>();
    box.center = {0, 1, 0};
    box.size = {1, 1, 1};
    // The components are kept from case to case while the parent changes, so a world box
    // remembered from an earlier case would fail.
    for (const Case& c : cases) {
        character.setLocalPosition(c.parentPosition);
        character.setLocalScale(glm::vec3(c.parentScale));
        character.setLocalRotation(glm::angleAxis(glm::radians(c.turnDegreesAboutY), glm::vec3(0, 1, 0)));
        for (const Bounds& b : {mesh.worldBounds(), box.worldBounds()}) {
            expectNear(b.center, c.expected.center, c.name);
            expectNear(b.extents, c.expected.extents, c.name);
        }
    }
}

TEST_F(WorldBoxes, RendererKindsShareTheBase) {
    SkinnedMeshRenderer& body = model.addComponent<SkinnedMeshRenderer>();
    body.mesh = "body_male";
    body.localBounds = {{0, 0.9f, 0}, {0.3f, 0.9f, 0.2f}};
    character.setLocalScale({1.0f, 2.0f, 1.0f});
    // Searching by the base type finds the derived renderer, and its world box then works through
    // the base pointer: (0.9 + 0.9) * 2 = 3.6 high.
    Renderer* r = engine.findObjectOfType<Renderer>();
    ASSERT_EQ(r, &body);
    expectNear(r->worldBounds().max(), {0.3f, 3.6f, 0.2f});
    body.localBounds = {{0, 1.0f, 0}, {0.3f, 1.0f, 0.2f}};
    expectNear(r->worldBounds().max(), {0.3f, 4.0f, 0.2f}); // a new box is carried again
}

TEST_F(WorldBoxes, TemplateCopiesKeepTheMostDerivedKind) {
    Template t("item");
    MeshRenderer& m = t.root().addComponent<MeshRenderer>();
    m.mesh = "dumbbell";
    m.color = {1, 0, 0, 1};
    // Both kinds of renderer sit on one object, and each must come through the copy with its own
    // data.
    SkinnedMeshRenderer& s = t.root().addComponent<SkinnedMeshRenderer>();
    s.setBlendShapeCount(1);
    s.setBlendShapeWeight(0, 40.0f);
    Object& copy = engine.instantiate(t);
    ASSERT_NE(copy.getComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(copy.getComponent<MeshRenderer>()->mesh, "dumbbell");
    ASSERT_NE(copy.getComponent<SkinnedMeshRenderer>(), nullptr);
    EXPECT_EQ(copy.getComponent<SkinnedMeshRenderer>()->getBlendShapeWeight(0), 40.0f);
}

TEST_F(WorldBoxes, BlendShapeWeightsByIndex) {
    auto capture = std::make_shared<CapturingLogSink>();
    engine.log().setSink(capture);
    SkinnedMeshRenderer& body = model.addComponent<SkinnedMeshRenderer>();
    body.mesh = "body_female";
    body.setBlendShapeCount(2);
    EXPECT_EQ(body.getBlendShapeWeight(0), 0.0f);
    body.setBlendShapeWeight(0, 37.5f);
    body.setBlendShapeWeight(1, 120.0f);
    EXPECT_EQ(body.getBlendShapeWeight(0), 37.5f);
    EXPECT_EQ(body.getBlendShapeWeight(1), 120.0f) << "weights are not clamped";
    EXPECT_TRUE(capture->lines().empty());

    // Raising the count keeps the weights already set and starts the added one at zero.
    body.setBlendShapeCount(3);
    EXPECT_EQ(body.getBlendShapeWeight(0), 37.5f);
    EXPECT_EQ(body.getBlendShapeWeight(2), 0.0f);

    // With three shapes the valid indexes are 0 to 2. This write and the two reads after it each
    // log an error; the write is dropped and the reads return 0.
    body.setBlendShapeWeight(3, 5.0f);
    EXPECT_EQ(body.getBlendShapeWeight(3), 0.0f);
    EXPECT_EQ(body.getBlendShapeWeight(-1), 0.0f);
    ASSERT_EQ(capture->lines().size(), 3u);
    EXPECT_EQ(capture->lines()[0].level, LogLevel::Error);
    // The message carries the mesh name, which tells whose blend shape was missing.
    EXPECT_NE(capture->lines()[0].text.find("body_female"), std::string::npos) << capture->lines()[0].text;
}

} // namespace
