// Transforms in a tree: world placement, re-parenting, sibling order.
#include "platform/Engine.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

using namespace engine;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-5f))) << a.x << "," << a.y << "," << a.z << " vs " << b.x
                                                            << "," << b.y << "," << b.z;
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

    item.setParent(&b);
    expectNear(item.position(), before);
    expectNear(item.lossyScale(), glm::vec3(3.0f));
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
    o.setParent(&a, false);
    expectNear(o.localPosition(), {1.0f, 0.0f, 0.0f});
    expectNear(o.position(), {6.0f, 0.0f, 0.0f});
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDeactivates) {
    Object& hidden = engine.createObject("hidden");
    hidden.setActive(false);
    Object& o = engine.createObject("o");
    o.setParent(&hidden);
    EXPECT_TRUE(o.activeSelf());
    EXPECT_FALSE(o.activeInHierarchy());
}

TEST_F(Transforms, SiblingIndexMovesAChildWithinItsParent) {
    Object& p = engine.createObject("p");
    Object& a = p.createChild("a");
    Object& b = p.createChild("b");
    Object& c = p.createChild("c");
    c.setSiblingIndex(0);
    EXPECT_EQ(c.siblingIndex(), 0);
    EXPECT_EQ(a.siblingIndex(), 1);
    EXPECT_EQ(b.siblingIndex(), 2);
    a.setSiblingIndex(99);
    EXPECT_EQ(a.siblingIndex(), 2);
    EXPECT_EQ(p.findPath("c"), &c);
}

} // namespace
