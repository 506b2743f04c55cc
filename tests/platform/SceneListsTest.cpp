// The engine keeps the components to update and the UI elements in lists
// instead of searching the scene every frame. Whatever happens to the tree
// between frames (objects created, enabled, disabled, re-parented, moved
// among their siblings, destroyed; components added), the next frame must
// call exactly what a walk of the scene would find, in scene order, and the
// UI registry must hold exactly the enabled UI elements, in scene order.
#include "platform/Engine.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIRaycast.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

class Probe : public Behaviour<Probe> {
public:
    Journal* journal = nullptr;
    std::string tag;

protected:
    void start() override { journal->push_back(tag + ".start"); }
    void update() override { journal->push_back(tag + ".update"); }
};

class SceneLists : public ::testing::Test {
protected:
    Probe& probe(Object& o) {
        return o.addComponentWith<Probe>([&](Probe& p) {
            p.journal = &journal;
            p.tag = "p" + std::to_string(nextTag++);
        });
    }

    // What a walk of the scene finds: the probes on active objects not
    // marked for destroy, in scene order, split into those that have
    // started and those that start next frame.
    struct Expected {
        Journal starts, updates;
    };
    Expected walk() const {
        Expected out;
        for (Probe* p : engine.findObjectsOfType<Probe>()) {
            if (p->object().destroyPending()) continue;
            const bool started = std::find(startedTags.begin(), startedTags.end(), p->tag) != startedTags.end();
            if (!started) out.starts.push_back(p->tag + ".start");
        }
        for (Probe* p : engine.findObjectsOfType<Probe>())
            if (!p->object().destroyPending()) out.updates.push_back(p->tag + ".update");
        return out;
    }
    std::vector<UIElement*> enabledUiByWalk() const {
        std::vector<UIElement*> out;
        for (UIElement* e : engine.findObjectsOfType<UIElement>())
            if (e->isActiveAndEnabled()) out.push_back(e);
        return out;
    }
    std::vector<UIElement*> registry() const {
        std::vector<UIElement*> out;
        for (Component* c : engine.uiElements()) out.push_back(static_cast<UIElement*>(c));
        return out;
    }

    Engine engine;
    Journal journal;
    std::vector<std::string> startedTags;
    int nextTag = 0;
};

TEST_F(SceneLists, EveryFrameCallsWhatAWalkOfTheSceneFindsAfterRandomChangesToTheTree) {
    std::mt19937 chance(2112);
    std::vector<Handle<Object>> objects;
    auto pick = [&]() -> Object* {
        std::erase_if(objects, [](const Handle<Object>& h) { return !h || h->destroyPending(); });
        if (objects.empty()) return nullptr;
        return objects[std::uniform_int_distribution<std::size_t>(0, objects.size() - 1)(chance)].get();
    };
    auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(chance); };

    for (int frame = 0; frame < 400; ++frame) {
        for (int change = roll(4); change > 0; --change) {
            Object* a = pick();
            Object* b = pick();
            switch (roll(8)) {
            case 0:
            case 1: { // a new object with probes, and sometimes a UI element
                Object& o = engine.createObject("o", roll(3) ? a : nullptr);
                for (int n = roll(3); n > 0; --n) probe(o);
                if (roll(2)) o.addComponent<UIElement>();
                objects.emplace_back(o);
                break;
            }
            case 2:
                if (a) a->setActive(!a->activeSelf());
                break;
            case 3: // re-parent, never under its own subtree
                if (a && b && b != a && !b->isDescendantOf(*a)) a->setParent(roll(4) ? b : nullptr, roll(2) == 0);
                break;
            case 4:
                if (a) a->setSiblingIndex(roll(6));
                break;
            case 5:
                if (a && roll(3) == 0) a->destroy();
                break;
            case 6:
                if (a) roll(2) ? (void)probe(*a) : (void)a->addComponent<UIElement>();
                break;
            default:
                break;
            }
        }
        ASSERT_EQ(registry(), enabledUiByWalk()) << "frame " << frame;
        const Expected expected = walk();
        journal.clear();
        engine.tick(FIXED_STEP);
        Journal starts, updates;
        for (const std::string& line : journal) {
            if (line.ends_with(".start")) {
                starts.push_back(line);
                startedTags.push_back(line.substr(0, line.size() - 6));
            } else {
                updates.push_back(line);
            }
        }
        ASSERT_EQ(starts, expected.starts) << "frame " << frame;
        ASSERT_EQ(updates, expected.updates) << "frame " << frame;
        ASSERT_EQ(registry(), enabledUiByWalk()) << "frame " << frame << ", after the removals";
    }
}

// A component activated, then deactivated before its first frame keeps its
// first-frame call for the frame after it is active again.
TEST_F(SceneLists, AComponentDeactivatedBeforeItsFirstFrameStartsOnceActiveAgain) {
    Object& popup = engine.createObject("popup");
    probe(popup);
    popup.setActive(false);
    engine.tick(FIXED_STEP);
    engine.tick(FIXED_STEP);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(engine.pendingStartCount(), 1u);
    popup.setActive(true);
    engine.tick(FIXED_STEP);
    EXPECT_EQ(journal, (Journal{"p0.start", "p0.update"}));
    EXPECT_EQ(engine.pendingStartCount(), 0u);
}

// The lists hold raw pointers: an object freed while inactive, with a start
// it never got, must leave them (AddressSanitizer reads any that dangles).
TEST_F(SceneLists, FreedComponentsLeaveEveryList) {
    Object& keep = engine.createObject("keep");
    probe(keep);
    Object& inactive = engine.createObject("inactive");
    probe(inactive);
    inactive.addComponent<UIElement>();
    inactive.setActive(false);
    Object& active = engine.createObject("active");
    probe(active);
    active.addComponent<UIElement>().size = {1000.0f, 1000.0f};
    engine.tick(FIXED_STEP);
    EXPECT_EQ(engine.updateList().size(), 2u) << "the probes; the UI element has no update of its own";
    EXPECT_EQ(engine.uiElements().size(), 1u);
    EXPECT_EQ(engine.pendingStartCount(), 2u) << "inactive's probe and UI element";

    inactive.destroy();
    active.destroy();
    engine.tick(FIXED_STEP);
    EXPECT_EQ(engine.updateList().size(), 1u);
    EXPECT_TRUE(engine.uiElements().empty());
    EXPECT_EQ(engine.pendingStartCount(), 0u);
    EXPECT_EQ(topmostUIElement(engine, {0.0f, 0.0f}), nullptr);
    journal.clear();
    engine.tick(FIXED_STEP);
    EXPECT_EQ(journal, (Journal{"p0.update"}));
}

} // namespace
