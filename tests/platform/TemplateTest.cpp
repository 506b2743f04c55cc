// Template instances: copies of the tree, its components and their settings.
#include "platform/Engine.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Component with one plain setting, one reference into its own template and one reference out of
// it, so that a copy can be checked for each kind. It also records how often and where it awoke.
class Icon : public Behaviour<Icon> {
public:
    float speed = 1.0f;
    Handle<Object> label;   // points inside the template
    Handle<Object> outside; // points into the scene
    int awakes = 0;
    glm::vec3 positionAtAwake{0.0f};

    // Offers both handles to the map. A handle to an object in the copied tree is changed to that
    // object's copy; one to anything else stays as it was, which is what outside tests.
    void remapReferences(const ReferenceMap& map) override {
        map.remap(label);
        map.remap(outside);
    }

protected:
    void awake() override {
        ++awakes;
        positionAtAwake = object().position();
    }
};

class Templates : public ::testing::Test {
protected:
    // Builds the template with values that differ from the defaults (speed 42 instead of 1, scale
    // 2 instead of 1), so an instance with a freshly made Icon instead of a copied one would fail.
    // The scene object belongs to the engine, not to the template.
    void SetUp() override {
        icon = makeTemplate("icon");
        Object& labelObj = icon->root().createChild("label");
        Icon& c = icon->root().addComponent<Icon>();
        c.speed = 42.0f;
        c.label = Handle<Object>(labelObj);
        c.outside = Handle<Object>(engine.createObject("scene object"));
        icon->root().setLocalScale(glm::vec3(2.0f));
    }
    Engine engine;
    TemplateRef icon;
};

TEST_F(Templates, TemplateObjectsGetNoLifecycleCalls) {
    EXPECT_EQ(icon->root().getComponent<Icon>()->awakes, 0);
    EXPECT_FALSE(icon->root().inScene());
    EXPECT_TRUE(engine.findObjectsOfType<Icon>().empty());
}

TEST_F(Templates, InstanceCopiesSettingsAndRemapsInternalReferences) {
    Object& parent = engine.createObject("ui");
    parent.setLocalPosition({100.0f, 0.0f, 0.0f});
    // The position is a world position: under a parent at x = 100 the instance must stand at x = 3
    // when awake() runs. Taken as a local value it would give 103.
    Object& a = engine.instantiate(*icon, {3.0f, 4.0f, 0.0f}, glm::quat(1, 0, 0, 0), &parent);
    Icon* c = a.getComponent<Icon>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->speed, 42.0f);
    EXPECT_EQ(c->awakes, 1);
    EXPECT_EQ(c->positionAtAwake, glm::vec3(3.0f, 4.0f, 0.0f)) << "placed before entering the scene";
    EXPECT_EQ(a.parent(), &parent);
    EXPECT_EQ(c->label.get(), a.findChild("label")) << "internal reference points into the copy";
    EXPECT_EQ(c->outside.get(), engine.find("scene object")) << "outside reference is kept";
    EXPECT_EQ(a.localScale(), glm::vec3(2.0f));

    // A second copy must have a label of its own, shared neither with the first copy nor with the
    // template.
    Object& b = engine.instantiate(*icon);
    EXPECT_NE(b.getComponent<Icon>()->label.get(), c->label.get());
    EXPECT_EQ(icon->root().getComponent<Icon>()->awakes, 0) << "the template itself is untouched";
}

TEST_F(Templates, InactiveTemplateGivesInactiveInstancesThatAwakeWhenShown) {
    icon->root().setActive(false);
    // The copy takes over the inactive state of the template's root, so awake() waits until
    // setActive(true) and then runs once.
    Object& a = engine.instantiate(*icon);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_EQ(a.getComponent<Icon>()->awakes, 0);
    a.setActive(true);
    EXPECT_EQ(a.getComponent<Icon>()->awakes, 1);
}

} // namespace
