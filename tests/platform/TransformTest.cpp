// Transforms in a tree: world placement, re-parenting, sibling order.
#include "platform/Engine.h"

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace engine;

namespace {

// Compares each component with an absolute tolerance of 0.00001, for expected values worked out by
// hand that rotation and division reach only approximately.
void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-5f))) << a.x << "," << a.y << "," << a.z << " vs " << b.x
                                                            << "," << b.y << "," << b.z;
}

// The world values composed afresh from the local values up the chain of
// parents, as the cached values must be, bit for bit.
struct Composed {
    glm::mat4 world;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};
// Recurses up to the root and combines on the way back, with local = translation * rotation *
// scale. Float products depend on their grouping, so the grouping here is part of the check:
// changing it, or reading the position from the matrix instead of transforming the local position,
// could break the bitwise comparisons. The scale is a product per component, which carries no
// shear.
Composed compose(const Object& o) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
                            glm::scale(glm::mat4(1.0f), o.localScale());
    if (!o.parent()) return {local, o.localPosition(), o.localRotation(), o.localScale()};
    const Composed p = compose(*o.parent());
    return {p.world * local, glm::vec3(p.world * glm::vec4(o.localPosition(), 1.0f)), p.rotation * o.localRotation(),
            p.scale * o.localScale()};
}
// Stricter than ==, which accepts 0.0 and -0.0 as equal; here the two differ.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class Transforms : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(Transforms, ChildWorldPlacementComposesTheParents) {
    Object& p = engine.createObject("p");
    p.setLocalPosition({10.0f, 0.0f, 0.0f});
    p.setLocalScale(glm::vec3(2.0f));
    p.rotateLocal({0.0f, 1.0f, 0.0f}, 90.0f);
    Object& c = p.createChild("c");
    // Scale applies first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2,
    // 0, 0), then (12, 0, 0).
    c.setLocalPosition({0.0f, 0.0f, 1.0f});
    // +Z of the parent turned 90 degrees about Y points along +X, scaled by 2.
    expectNear(c.position(), {12.0f, 0.0f, 0.0f});
    expectNear(c.lossyScale(), glm::vec3(2.0f));
    expectNear(c.forward(), {1.0f, 0.0f, 0.0f});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPlacement) {
    Object& a = engine.createObject("a");
    a.setLocalPosition({1.0f, 2.0f, 3.0f});
    a.setLocalScale(glm::vec3(3.0f));
    Object& b = engine.createObject("b");
    b.setLocalPosition({-4.0f, 0.0f, 0.0f});
    b.setLocalScale(glm::vec3(0.5f));
    b.rotateLocal({0.0f, 0.0f, 1.0f}, 30.0f);
    Object& item = a.createChild("item");
    item.setLocalPosition({1.0f, 0.0f, 0.0f});
    const glm::vec3 before = item.position();
    const glm::quat rotBefore = item.rotation();

    // Under a the item stands at (4, 2, 3) with world scale 3. To keep that under b, whose scale
    // is 0.5, its local scale has to become 6, and its local position and rotation have to undo
    // b's offset and 30 degree turn. All scales here are uniform, so the world scale can be kept
    // without shear.
    item.setParent(&b);
    expectNear(item.position(), before);
    expectNear(item.lossyScale(), glm::vec3(3.0f));
    // The dot product of two unit quaternions is 1 when they are the same. The opposite
    // quaternion, which stands for the same rotation, would give -1 and fail.
    EXPECT_NEAR(glm::dot(item.rotation(), rotBefore), 1.0f, 1e-5f);
    EXPECT_EQ(item.parent(), &b);

    item.setParent(nullptr);
    expectNear(item.position(), before);
    expectNear(item.localScale(), glm::vec3(3.0f));
}

TEST_F(Transforms, ReparentingWithoutKeepingTheWorldKeepsTheLocalValues) {
    Object& a = engine.createObject("a");
    a.setLocalPosition({5.0f, 0.0f, 0.0f});
    Object& o = engine.createObject("o");
    o.setLocalPosition({1.0f, 0.0f, 0.0f});
    // With false the local (1, 0, 0) stays and the world position moves by the new parent's 5, to
    // 6.
    o.setParent(&a, false);
    expectNear(o.localPosition(), {1.0f, 0.0f, 0.0f});
    expectNear(o.position(), {6.0f, 0.0f, 0.0f});
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDeactivates) {
    Object& hidden = engine.createObject("hidden");
    hidden.setActive(false);
    Object& o = engine.createObject("o");
    o.setParent(&hidden);
    // The object's own flag is untouched; it is inactive just through its parent.
    EXPECT_TRUE(o.activeSelf());
    EXPECT_FALSE(o.activeInHierarchy());
}

// World values are kept between reads; every change of a local value, of
// an ancestor's, or of the parent must be seen by the next read.
TEST_F(Transforms, WorldValuesFollowChangesOfAncestorsAndParents) {
    Object& a = engine.createObject("a");
    Object& b = engine.createObject("b");
    Object& mid = a.createChild("mid");
    Object& leaf = mid.createChild("leaf");
    leaf.setLocalPosition({1.0f, 0.0f, 0.0f});
    expectNear(leaf.position(), {1.0f, 0.0f, 0.0f}); // read once, so it is kept

    // One change and where the leaf must be after it. The steps build on each other, so their
    // order matters and a new one has to be worked out from the state the earlier ones leave.
    struct Step {
        const char* what;
        std::function<void()> change;
        glm::vec3 leafPosition;
        glm::vec3 leafScale;
    };
    // The leaf's local position is (1, 0, 0). After the turn it points along +Y: scaled by 2 and
    // raised by 5, that is y = 7. Under b, still at the origin with scale 1, the turn of mid
    // remains and gives (0, 1, 0); scaling b by 3 gives y = 3. From the step that moves the leaf
    // under a, the expected place no longer changes, not even when mid is scaled by 9.
    const Step steps[] = {
        {"grandparent moved", [&] { a.setLocalPosition({0.0f, 5.0f, 0.0f}); }, {1.0f, 5.0f, 0.0f}, glm::vec3(1.0f)},
        {"grandparent scaled", [&] { a.setLocalScale(glm::vec3(2.0f)); }, {2.0f, 5.0f, 0.0f}, glm::vec3(2.0f)},
        {"parent turned", [&] { mid.rotateLocal({0.0f, 0.0f, 1.0f}, 90.0f); }, {0.0f, 7.0f, 0.0f}, glm::vec3(2.0f)},
        {"parent moved to another root, keeping local values", [&] { mid.setParent(&b, false); }, {0.0f, 1.0f, 0.0f},
         glm::vec3(1.0f)},
        {"new grandparent scaled", [&] { b.setLocalScale({3.0f, 3.0f, 3.0f}); }, {0.0f, 3.0f, 0.0f}, glm::vec3(3.0f)},
        {"new grandparent moved by world position", [&] { b.setPosition({10.0f, 0.0f, 0.0f}); }, {10.0f, 3.0f, 0.0f},
         glm::vec3(3.0f)},
        {"leaf moved under the first root, keeping its place", [&] { leaf.setParent(&a); }, {10.0f, 3.0f, 0.0f},
         glm::vec3(3.0f)},
        {"old parent scaled after the leaf left", [&] { mid.setLocalScale(glm::vec3(9.0f)); }, {10.0f, 3.0f, 0.0f},
         glm::vec3(3.0f)},
        {"leaf made a root", [&] { leaf.setParent(nullptr); }, {10.0f, 3.0f, 0.0f}, glm::vec3(3.0f)},
    };
    for (const Step& step : steps) {
        step.change();
        // These reads also refresh the kept values, so the next change starts from values that
        // have to be noticed as stale.
        expectNear(leaf.position(), step.leafPosition);
        expectNear(leaf.lossyScale(), step.leafScale);
        EXPECT_TRUE(sameBits(leaf.localToWorld(), compose(leaf).world)) << step.what;
        // The leaf's own world position must map back to its local origin, which shows that the
        // inverse follows the change too.
        expectNear(leaf.inverseTransformPoint(leaf.position()), glm::vec3(0.0f));
    }
}

// After any sequence of changes every object's kept world values equal the
// values composed afresh exactly, so cached reads change no game result.
TEST_F(Transforms, KeptWorldValuesEqualFreshlyComposedOnesBitForBit) {
    // A fixed seed repeats the same sequence of changes on each run with the same standard
    // library, so a failing step number can be reproduced.
    std::mt19937 chance(77);
    auto unit = [&] { return std::uniform_real_distribution<float>(-2.0f, 2.0f)(chance); };
    auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(chance); };
    // Starts with one object, so roll is not called with 0. No step destroys an object, so the raw
    // pointers stay usable throughout.
    std::vector<Object*> objects{&engine.createObject("root")};
    for (int i = 0; i < 3000; ++i) {
        Object& o = *objects[roll(static_cast<int>(objects.size()))];
        Object& other = *objects[roll(static_cast<int>(objects.size()))];
        switch (roll(8)) {
        case 0: objects.push_back(&o.createChild("c")); break;
        case 1: o.setLocalPosition({unit(), unit(), unit()}); break;
        // Uniform and at least 0.5, up to 2.5. A scale of zero could not be undone when a world
        // position has to be turned into a local one.
        case 2: o.setLocalScale(glm::vec3(0.5f + std::abs(unit()))); break;
        // The 1 in the axis keeps its length above zero whatever the random parts are; the fixed 1
        // in case 5 does the same for normalize.
        case 3: o.rotateLocal({unit(), 1.0f, unit()}, unit() * 90.0f); break;
        case 4: o.setPosition({unit(), unit(), unit()}); break;
        case 5: o.setRotation(glm::angleAxis(unit(), glm::normalize(glm::vec3(1.0f, unit(), 0.0f)))); break;
        case 6:
            // An object must not go under itself or its own descendants, which would close a loop
            // in the tree. One time in five it becomes a root, and half of the moves keep the
            // world placement.
            if (&other != &o && !other.isDescendantOf(o)) o.setParent(roll(5) ? &other : nullptr, roll(2) == 0);
            break;
        default: break;
        }
        // Read a few objects so some values are kept and some stale.
        for (int r = 0; r < 2; ++r) (void)objects[roll(static_cast<int>(objects.size()))]->position();
        // The full check reads every object and so refreshes all of them. Doing it each step would
        // leave no older stale values to find; every 100 steps lets changes pile up on partly
        // refreshed trees.
        if (i % 100 == 0) {
            for (Object* x : objects) {
                const Composed fresh = compose(*x);
                ASSERT_TRUE(sameBits(x->localToWorld(), fresh.world)) << "step " << i;
                ASSERT_TRUE(sameBits(x->position(), fresh.position)) << "step " << i;
                ASSERT_TRUE(sameBits(x->rotation(), fresh.rotation)) << "step " << i;
                ASSERT_TRUE(sameBits(x->lossyScale(), fresh.scale)) << "step " << i;
            }
        }
    }
}

TEST_F(Transforms, SiblingIndexMovesAChildWithinItsParent) {
    Object& p = engine.createObject("p");
    Object& a = p.createChild("a");
    Object& b = p.createChild("b");
    Object& c = p.createChild("c");
    // The order becomes c, a, b. The index 99 below is past the end and puts a last, giving c, b,
    // a.
    c.setSiblingIndex(0);
    EXPECT_EQ(c.siblingIndex(), 0);
    EXPECT_EQ(a.siblingIndex(), 1);
    EXPECT_EQ(b.siblingIndex(), 2);
    a.setSiblingIndex(99);
    EXPECT_EQ(a.siblingIndex(), 2);
    EXPECT_EQ(p.findPath("c"), &c);
}

} // namespace
