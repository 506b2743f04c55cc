// Shared instances: cached lookup, re-search after a destroy, and the
// duplicate rule.
#include "core/Singleton.h"

#include <gtest/gtest.h>

namespace {

// Exercises the shared lookup of Singleton with two empty managers, one keeping the inherited
// creation step and one replacing it. The tests create objects in the fixture's engine, add
// managers to them and ask Instant(), ticking first where a destroy has to take effect. Instant()
// takes no engine, so its answer depends on which engine is running and on what an earlier call
// cached.
class Manager : public Singleton<Manager> {};

class ManagerWithOwnCreationStep : public Singleton<ManagerWithOwnCreationStep> {
protected:
    void awake() override {} // replaces the duplicate rule
};

class SingletonTest : public ::testing::Test {
protected:
    engine::Engine engine;
};

TEST_F(SingletonTest, InstantIsNullWhileNoActiveManagerExists) {
    EXPECT_EQ(Manager::Instant(), nullptr);
    engine::Object& o = engine.createObject("m");
    o.setActive(false);
    o.addComponent<Manager>();
    EXPECT_EQ(Manager::Instant(), nullptr) << "inactive objects are not searched";
    o.setActive(true);
    EXPECT_EQ(Manager::Instant(), o.getComponent<Manager>()) << "the next access searches again";
}

TEST_F(SingletonTest, InstantKeepsTheCachedInstanceAndSearchesAgainAfterADestroy) {
    engine::Object& first = engine.createObject("first");
    Manager& m1 = first.addComponent<Manager>();
    EXPECT_EQ(Manager::Instant(), &m1);

    engine::Object& later = engine.createObject("later");
    later.setActive(false);
    Manager& m2 = later.addComponent<Manager>();
    // m2 was added while its object was off, so its creation step, and with it the duplicate
    // check, runs only here.
    later.setActive(true); // awakes alongside m1: the duplicate rule removes it
    engine.tick(engine::FIXED_STEP);
    EXPECT_EQ(Manager::Instant(), &m1);

    engine::Object& third = engine.createObject("third");
    (void)m2;
    first.destroy();
    engine.tick(engine::FIXED_STEP);
    EXPECT_EQ(Manager::Instant(), nullptr);
    // The lookup just before this one found nothing. A null result must not be kept, or m3 would
    // never be found.
    Manager& m3 = third.addComponent<Manager>();
    EXPECT_EQ(Manager::Instant(), &m3);
}

TEST_F(SingletonTest, DuplicateRuleDestroysTheNewcomersObjectOnly) {
    engine::Object& a = engine.createObject("a");
    a.addComponent<Manager>();
    engine::Object& b = engine.createObject("b");
    b.addComponent<Manager>();
    // Handles are used because b's object is gone after the tick: a handle then tests false, while
    // a reference would dangle.
    engine::Handle<engine::Object> ha(a), hb(b);
    engine.tick(engine::FIXED_STEP);
    EXPECT_TRUE(ha);
    EXPECT_FALSE(hb);
}

TEST_F(SingletonTest, DuplicateRuleAtSceneLoadRemovesEveryCopyThatSeesAnother) {
    // At scene load every creation step sees the whole scene, so both
    // copies find two managers and both remove themselves.
    engine.loadScene([](engine::Engine& e) {
        e.createObject("a").addComponent<Manager>();
        e.createObject("b").addComponent<Manager>();
    });
    engine.tick(engine::FIXED_STEP);
    EXPECT_EQ(Manager::Instant(), nullptr);
}

TEST_F(SingletonTest, ManagerWithItsOwnCreationStepSkipsTheRule) {
    engine.createObject("a").addComponent<ManagerWithOwnCreationStep>();
    engine.createObject("b").addComponent<ManagerWithOwnCreationStep>();
    engine.tick(engine::FIXED_STEP);
    EXPECT_EQ(engine.findObjectsOfType<ManagerWithOwnCreationStep>().size(), 2u);
}

TEST_F(SingletonTest, InstantDoesNotReturnAManagerOfAnotherEngine) {
    engine.createObject("a").addComponent<Manager>();
    ASSERT_NE(Manager::Instant(), nullptr);
    // The fixture's engine and its manager are still alive, so the null below comes from the
    // change of running engine and not from a destroy.
    engine::Engine second; // becomes the running engine
    EXPECT_EQ(Manager::Instant(), nullptr);
}

} // namespace
