// The object pool: reuse of deactivated instances, one list per template,
// components attached on demand, and instances removed behind its back.
#include "core/ObjectPooling.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

namespace {

// The value tells which template an instance was made from: the fixture gives the icon 1 and the
// coin 2, so an instance handed out for the wrong template shows.
class Tag : public engine::Behaviour<Tag> {
public:
    int value = 0;
};

// Neither template carries this component, so a request for it can succeed only if the pool
// attaches one.
class Extra : public engine::Behaviour<Extra> {};

class ObjectPoolingTest : public ::testing::Test {
protected:
    // The pool stands at z = 9, not 0, so that the test for instances without a position can tell
    // a dropped z from a copied one.
    ObjectPoolingTest() {
        engine::Object& o = engine.createObject("pool");
        o.setPosition(glm::vec3(7.0f, 8.0f, 9.0f));
        pool = &o.addComponent<ObjectPooling>();
        icon->root().addComponent<Tag>().value = 1;
        coin->root().addComponent<Tag>().value = 2;
    }

    // Declared first and therefore destroyed last: the templates below go before the engine does.
    engine::Engine engine;
    ObjectPooling* pool = nullptr;
    engine::TemplateRef icon = engine::makeTemplate("icon");
    engine::TemplateRef coin = engine::makeTemplate("coin");
};

TEST_F(ObjectPoolingTest, ReusesTheFirstFreeInstanceMovedAndStillInactive) {
    // The request takes a plane position; the instance's z becomes 0.
    engine::Object* first = pool->GetObject(icon, glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(first->position(), glm::vec3(10.0f, 20.0f, 0.0f));
    EXPECT_TRUE(first->activeSelf()) << "a new instance is as active as its template";

    engine::Object* second = pool->GetObject(icon, glm::vec2(1.0f, 2.0f));
    EXPECT_NE(second, first) << "the first one is still in use";

    // Both are freed before the next request, so the result shows which of two free instances is
    // preferred.
    first->setActive(false);
    second->setActive(false);
    engine::Object* again = pool->GetObject(icon, glm::vec2(30.0f, 40.0f));
    EXPECT_EQ(again, first) << "the first free instance in creation order";
    EXPECT_EQ(again->position(), glm::vec3(30.0f, 40.0f, 0.0f));
    EXPECT_FALSE(again->activeSelf()) << "the caller activates it";

    const ObjectKeyDict::List* list = pool->ObjectList.tryGetValue(icon);
    ASSERT_NE(list, nullptr);
    // Three requests leave two entries, because a reuse adds nothing to the list.
    EXPECT_EQ(list->size(), 2u);
}

TEST_F(ObjectPoolingTest, EachTemplateHasItsOwnList) {
    engine::Object* i = pool->GetObject(icon, glm::vec2(0.0f));
    i->setActive(false);
    engine::Object* c = pool->GetObject(coin, glm::vec2(0.0f));
    EXPECT_NE(c, i) << "a free icon is never handed out for a coin";
    EXPECT_EQ(c->getComponent<Tag>()->value, 2);
    EXPECT_EQ(pool->GetObject(icon, glm::vec2(0.0f)), i);
    EXPECT_EQ(pool->ObjectList.size(), 2u);
}

TEST_F(ObjectPoolingTest, AnInactiveTemplateGivesInactiveNewInstances) {
    // New instances take over the active flag of the template's root, so this one change makes
    // them start inactive.
    icon->root().setActive(false);
    engine::Object* a = pool->GetObject(icon, glm::vec2(0.0f));
    EXPECT_FALSE(a->activeSelf());
    engine::Object* b = pool->GetObject(icon, glm::vec2(0.0f));
    EXPECT_EQ(b, a) << "an inactive new instance is free until its caller activates it";
}

TEST_F(ObjectPoolingTest, AnInstanceUnderAnInactiveParentCountsAsInUse) {
    engine::Object& hidden = engine.createObject("hidden");
    hidden.setActive(false);
    engine::Object* a = pool->GetObject(icon, glm::vec2(0.0f));
    // The instance's own flag stays set while its parent's is off, which separates activeSelf from
    // activeInHierarchy. A pool that tested the latter would hand out an instance still in use.
    a->setParent(&hidden, true);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_NE(pool->GetObject(icon, glm::vec2(0.0f)), a) << "only the instance's own flag makes it free";
}

TEST_F(ObjectPoolingTest, GetObjectTypeReturnsTheComponentOrAttachesOne) {
    Tag* tag = pool->GetObjectType<Tag>(icon, glm::vec2(0.0f));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->value, 1) << "the template's own component";
    Extra* extra = pool->GetObjectType<Extra>(coin, glm::vec2(0.0f));
    ASSERT_NE(extra, nullptr);
    // The attached component must sit on the instance's root, not on a child.
    EXPECT_EQ(&extra->object(), &extra->object().root());
    EXPECT_NE(extra->object().getComponent<Tag>(), nullptr) << "attached beside the template's components";
}

TEST_F(ObjectPoolingTest, WithoutAPositionTheInstanceComesAtThePoolsPlaneSpot) {
    engine::Object* a = pool->GetObject(icon);
    // The pool's (7, 8, 9) becomes (7, 8, 0).
    EXPECT_EQ(a->position(), glm::vec3(7.0f, 8.0f, 0.0f));
    Tag* t = pool->GetObjectType<Tag>(coin);
    EXPECT_EQ(t->object().position(), glm::vec3(7.0f, 8.0f, 0.0f));
}

TEST_F(ObjectPoolingTest, InstancesRemovedFromTheSceneAreNeverHandedOut) {
    engine::Object* a = pool->GetObject(icon, glm::vec2(0.0f));
    engine::Object* b = pool->GetObject(icon, glm::vec2(0.0f));
    engine::Handle<engine::Object> hb(b);
    a->setActive(false);
    a->destroy(); // marked: removed at the end of the frame
    // Inactive and not yet freed, the marked instance still looks reusable by its flag alone. As b
    // is active, this request has to create a third instance.
    EXPECT_NE(pool->GetObject(icon, glm::vec2(0.0f)), a);

    // The list now holds the marked a, the free b and the active third instance, so b is the only
    // valid answer once the tick has freed a.
    b->setActive(false);
    engine.tick(engine::FIXED_STEP); // a is freed
    EXPECT_EQ(pool->GetObject(icon, glm::vec2(0.0f)), hb.get()) << "the dead entry is passed over";
}

TEST_F(ObjectPoolingTest, APreFilledListIsUsedAsItsOwn) {
    engine::Object& ready = engine.instantiate(*icon);
    ready.setActive(false);
    // The list is filled through the dictionary and not by a request; the pool must search it
    // before it creates anything.
    pool->ObjectList.set(icon, {engine::Handle<engine::Object>(ready)});
    EXPECT_EQ(pool->GetObject(icon, glm::vec2(3.0f, 4.0f)), &ready);
}

TEST_F(ObjectPoolingTest, ThePoolOutlivesASceneChangeFromItsFirstFrame) {
    // The pool needs this first frame before the scene change in order to survive it.
    engine.tick(engine::FIXED_STEP);
    engine.loadScene([](engine::Engine&) {});
    EXPECT_EQ(ObjectPooling::Instant(), pool);
}

} // namespace

namespace {

TEST(ObjectKeyDictTest, AddingAKeyTwiceKeepsItsList) {
    engine::Engine engine;
    engine::TemplateRef t = engine::makeTemplate("t");
    ObjectKeyDict dict;
    EXPECT_EQ(dict.tryGetValue(t), nullptr);
    dict.add(t);
    ASSERT_NE(dict.tryGetValue(t), nullptr);
    engine::Object& o = engine.createObject("o");
    // One entry makes the list distinguishable from a fresh one: a second add that replaced the
    // list would leave it empty.
    dict.tryGetValue(t)->emplace_back(o);
    dict.add(t);
    EXPECT_EQ(dict.tryGetValue(t)->size(), 1u);
    // Unlike add, set replaces the list of a key that already exists, and the number of keys stays
    // 1.
    dict.set(t, {});
    EXPECT_TRUE(dict.tryGetValue(t)->empty());
    EXPECT_EQ(dict.size(), 1u);
}

} // namespace
