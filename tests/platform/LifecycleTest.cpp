// The order in which the engine calls component hooks.
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// Writes "<tag>.<hook>" into a journal for every hook, and can run an
// action from inside a hook.
class Recorder : public Behaviour<Recorder> {
public:
    // Not owned. It has to be set in the callback given to addComponentWith, because note() uses
    // it without a null check and awake may run before that call returns.
    Journal* journal = nullptr;
    std::string tag;
    // The three actions are optional; an empty one is skipped. Each runs after its hook has been
    // noted, so whatever it causes appears later in the journal than the hook itself.
    std::function<void(Recorder&)> onUpdateDo;
    std::function<void(Recorder&)> onAwakeDo;
    std::function<void(Recorder&)> onStartDo;

protected:
    void awake() override {
        note("awake");
        if (onAwakeDo) onAwakeDo(*this);
    }
    void onEnable() override { note("enable"); }
    void start() override {
        note("start");
        if (onStartDo) onStartDo(*this);
    }
    void update() override {
        note("update");
        if (onUpdateDo) onUpdateDo(*this);
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const char* hook) { journal->push_back(tag + "." + hook); }
};

class LifecycleTest : public ::testing::Test {
protected:
    // Sets journal and tag before the first hook can run. On an active object awake and enable
    // happen inside this call, so an update action may be assigned to the returned reference, but
    // an awake action must be set in a callback like this one.
    Recorder& add(Object& o, const std::string& tag) {
        return o.addComponentWith<Recorder>([&](Recorder& r) {
            r.journal = &journal;
            r.tag = tag;
        });
    }
    // Returns the entries so far and leaves the journal empty, so each expectation covers only the
    // hooks since the previous take().
    Journal take() { return std::exchange(journal, {}); }

    Engine engine;
    Journal journal;
};

TEST_F(LifecycleTest, ComponentAddedToActiveObjectAwakesAtOnceAndStartsOnTheNextFrame) {
    Object& o = engine.createObject("a");
    add(o, "a");
    EXPECT_EQ(take(), (Journal{"a.awake", "a.enable"}));
    engine.tick(FIXED_STEP);
    EXPECT_EQ(take(), (Journal{"a.start", "a.update"}));
    engine.tick(FIXED_STEP);
    EXPECT_EQ(take(), (Journal{"a.update"}));
}

TEST_F(LifecycleTest, ObjectThatStartsInactiveAwakesWhenFirstActivated) {
    Object& o = engine.createObject("popup");
    // Switched off before the component is added, so that adding it runs no hook.
    o.setActive(false);
    add(o, "p");
    engine.tick(FIXED_STEP);
    EXPECT_TRUE(take().empty());

    o.setActive(true);
    EXPECT_EQ(take(), (Journal{"p.awake", "p.enable"}));
    engine.tick(FIXED_STEP);
    EXPECT_EQ(take(), (Journal{"p.start", "p.update"}));

    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(take(), (Journal{"p.disable", "p.enable"})) << "awake and start run once in a life";
}

TEST_F(LifecycleTest, ObjectActivatedDuringAFrameStartsOnTheNextFrame) {
    Object& a = engine.createObject("a");
    Object& b = engine.createObject("b");
    b.setActive(false);
    add(b, "b");
    add(a, "a").onUpdateDo = [&](Recorder&) { b.setActive(true); };
    // Drops a's awake and enable; b is inactive and has written nothing yet.
    take();
    engine.tick(FIXED_STEP);
    // b wakes inside a's update and comes later in the scene, yet gets neither start nor update in
    // this frame.
    EXPECT_EQ(take(), (Journal{"a.start", "a.update", "b.awake", "b.enable"}));
    engine.tick(FIXED_STEP);
    // The pending starts run before the first update, so b.start precedes a.update although a
    // comes first in the scene.
    EXPECT_EQ(take(), (Journal{"b.start", "a.update", "b.update"}));
}

// Created during a frame, by an update or by a start: awake and onEnable
// at once, the first-frame call and the first update in the next frame.
TEST_F(LifecycleTest, ObjectCreatedDuringAFrameStartsOnTheNextFrame) {
    struct Case {
        const char* during;
        bool fromStart;
    };
    for (const Case& c : {Case{"update", false}, Case{"start", true}}) {
        Engine e;
        Journal j;
        // Does the same as the fixture's add(), for the engine and journal that each case creates
        // for itself.
        auto addTo = [&](Object& o, const std::string& tag) -> Recorder& {
            return o.addComponentWith<Recorder>([&](Recorder& r) {
                r.journal = &j;
                r.tag = tag;
            });
        };
        Recorder& maker = addTo(e.createObject("maker"), "m");
        bool made = false;
        auto make = [&](Recorder&) {
            // Without this guard the update case would create another object in the second frame
            // and change its journal.
            if (made) return;
            made = true;
            addTo(e.createObject("new"), "n");
        };
        if (c.fromStart)
            maker.onStartDo = make;
        else
            maker.onUpdateDo = make;
        j.clear();
        e.tick(FIXED_STEP);
        // Made from an update, the order is m.start, m.update, n.awake, n.enable; made from a
        // start, it is m.start, n.awake, n.enable, m.update. In both, n's hooks directly follow
        // the maker's entry that caused them, and n.start is missing even when the starts were
        // still running.
        EXPECT_EQ(j, (Journal{"m.start", c.fromStart ? "n.awake" : "m.update", c.fromStart ? "n.enable" : "n.awake",
                              c.fromStart ? "m.update" : "n.enable"}))
            << "made during " << c.during;
        j.clear();
        e.tick(FIXED_STEP);
        EXPECT_EQ(j, (Journal{"n.start", "m.update", "n.update"})) << "made during " << c.during;
    }
}

// An update that moves or destroys objects does not disturb the frame's
// walk: it goes on in the order the frame began with, skips what was
// deactivated or marked for destroy, and the next frame follows the new
// scene order.
TEST_F(LifecycleTest, ChangesToTheTreeDuringUpdatesLeaveTheFramesWalkIntact) {
    Object& a = engine.createObject("a");
    Object& b = engine.createObject("b");
    Object& c = engine.createObject("c");
    Object& d = engine.createObject("d");
    add(b, "b");
    add(c, "c");
    add(d, "d");
    int frame = 0;
    add(a, "a").onUpdateDo = [&](Recorder&) {
        // The first frame is left alone so that all the starts are done; the second one makes the
        // changes.
        if (++frame != 2) return;
        d.setParent(&a);    // d moves before b and c
        c.setSiblingIndex(0); // c moves before a
        b.setActive(false);
        Object& extra = engine.createObject("x", &a);
        add(extra, "x");
        a.destroy();        // a and, with it, d and x
    };
    engine.tick(FIXED_STEP);
    take();
    engine.tick(FIXED_STEP);
    // b is disabled and x awakes at once, inside a's update. c still gets its update although it
    // now stands before a. d and x are marked along with a, so they get none. At the frame end the
    // whole subtree is disabled first, in the order a, d, x, and only then destroyed in the same
    // order.
    EXPECT_EQ(take(), (Journal{"a.update", "b.disable", "x.awake", "x.enable", "c.update", "a.disable", "d.disable",
                               "x.disable", "a.destroy", "d.destroy", "x.destroy"}));
    engine.tick(FIXED_STEP);
    EXPECT_EQ(take(), (Journal{"c.update"}));
    b.setActive(true);
    // Drops b's enable, which setActive(true) ran at once.
    take();
    engine.tick(FIXED_STEP);
    // c moved to the front, so b now follows it. b had its start in the first frame and does not
    // get another.
    EXPECT_EQ(take(), (Journal{"c.update", "b.update"}));
}

TEST_F(LifecycleTest, UpdatesRunInSceneOrderParentsBeforeChildren) {
    Object& root1 = engine.createObject("r1");
    Object& child = root1.createChild("c");
    Object& root2 = engine.createObject("r2");
    // Components are added in an order that differs from the scene's, so the expected result
    // cannot come from the order of adding.
    add(root2, "r2");
    add(child, "c");
    add(root1, "r1");
    engine.tick(FIXED_STEP);
    take();
    engine.tick(FIXED_STEP);
    // The walk goes depth first: r1's child comes before the next root.
    EXPECT_EQ(take(), (Journal{"r1.update", "c.update", "r2.update"}));
}

TEST_F(LifecycleTest, DestroyDuringAnUpdateStopsFurtherCallsAndRemovesAtTheFrameEnd) {
    Object& a = engine.createObject("a");
    Object& b = engine.createObject("b");
    Object& bChild = b.createChild("bc");
    add(b, "b");
    add(bChild, "bc");
    // A handle can be tested after its object is freed, which a plain reference does not allow.
    Handle<Object> hb(b);
    add(a, "a").onUpdateDo = [&](Recorder&) {
        if (hb) hb->destroy();
    };
    take();
    engine.tick(FIXED_STEP);
    // b and its child got their start before a's update marked them, then no update.
    EXPECT_EQ(take(), (Journal{"a.start", "b.start", "bc.start", "a.update", "b.disable", "bc.disable",
                               "b.destroy", "bc.destroy"}));
    EXPECT_FALSE(hb) << "the handle reads empty once the object is freed";
    // Only a is left, so the child was removed together with b.
    EXPECT_EQ(engine.objectCount(), 1u);
}

TEST_F(LifecycleTest, DeactivatingInsideAwakeSkipsOnEnable) {
    Object& o = engine.createObject("tutorial");
    o.addComponentWith<Recorder>([&](Recorder& r) {
        r.journal = &journal;
        r.tag = "t";
        // Set inside the callback because the object is active and awake runs before
        // addComponentWith returns.
        r.onAwakeDo = [](Recorder& self) { self.object().setActive(false); };
    });
    // No disable follows either, since the component was never enabled.
    EXPECT_EQ(take(), (Journal{"t.awake"}));
    engine.tick(FIXED_STEP);
    // The object stays inactive, so the frame brings neither start nor update.
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, ChildHooksSeeTheWholeSubtreeActive) {
    Object& parent = engine.createObject("p");
    // With the parent off, adding the two components runs no hook; both wait for the
    // setActive(true) below.
    parent.setActive(false);
    Object& child = parent.createChild("c");
    bool childSawParentActive = false;
    child.addComponentWith<Recorder>([&](Recorder& r) {
        r.journal = &journal;
        r.tag = "c";
        r.onAwakeDo = [&](Recorder&) { childSawParentActive = parent.activeInHierarchy(); };
    });
    bool parentSawChildActive = false;
    parent.addComponentWith<Recorder>([&](Recorder& r) {
        r.journal = &journal;
        r.tag = "p";
        r.onAwakeDo = [&](Recorder&) { parentSawChildActive = child.activeInHierarchy(); };
    });
    parent.setActive(true);
    EXPECT_TRUE(childSawParentActive);
    EXPECT_TRUE(parentSawChildActive);
    // The parent finishes awake and enable before the child's awake, yet its awake already saw the
    // child active. So the active state of the whole subtree is settled before the first hook
    // runs. The child's component was added first, which does not matter.
    EXPECT_EQ(take(), (Journal{"p.awake", "p.enable", "c.awake", "c.enable"}));
}

TEST_F(LifecycleTest, SceneLoadRunsCreationHooksOnlyAfterTheWholeSceneIsBuilt) {
    // Gets one entry each time a's awake runs: the number of recorders it can find at that moment.
    std::vector<std::size_t> seenByFirst;
    engine.loadScene([&](Engine& e) {
        Object& a = e.createObject("a");
            a.addComponentWith<Recorder>([&](Recorder& r) {
            r.journal = &journal;
            r.tag = "a";
            r.onAwakeDo = [&](Recorder&) { seenByFirst.push_back(e.findObjectsOfType<Recorder>().size()); };
        });
        Object& b = e.createObject("b");
        add(b, "b");
        EXPECT_TRUE(take().empty()) << "nothing runs while the scene is being built";
    });
    // A single entry means awake ran once; the 2 means b, created after a, was already in place.
    EXPECT_EQ(seenByFirst, (std::vector<std::size_t>{2}));
    EXPECT_EQ(take(), (Journal{"a.awake", "a.enable", "b.awake", "b.enable"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsObjectsMarkedToLive) {
    engine.loadScene([&](Engine& e) {
        Object& keep = e.createObject("keep");
        add(keep, "k");
        e.dontDestroyOnLoad(keep);
        add(e.createObject("drop"), "d");
    });
    take();
    engine.loadScene([&](Engine& e) { add(e.createObject("new"), "n"); });
    // The old scene is disabled and destroyed before the new one awakes. k has no entry: the kept
    // object is neither switched off nor woken again.
    EXPECT_EQ(take(), (Journal{"d.disable", "d.destroy", "n.awake", "n.enable"}));
    ASSERT_EQ(engine.rootCount(), 2u);
    // The kept object stands before the roots of the new scene.
    EXPECT_EQ(engine.root(0).name(), "keep");
    EXPECT_EQ(engine.root(1).name(), "new");
}

TEST_F(LifecycleTest, SceneLoadRequestedDuringAFrameHappensAtItsEnd) {
    Object& a = engine.createObject("a");
    bool requested = false;
    add(a, "a").onUpdateDo = [&](Recorder&) {
        if (requested) return;
        requested = true;
        // The builder runs after this update has returned, so it may only use what outlives the
        // callback, here the fixture's members.
        engine.loadScene([&](Engine& e) { add(e.createObject("n"), "n"); });
    };
    take();
    engine.tick(FIXED_STEP);
    // a's update completes before a is torn down. The new object gets awake and enable in this
    // same tick, but its start has to wait for the next one.
    EXPECT_EQ(take(), (Journal{"a.start", "a.update", "a.disable", "a.destroy", "n.awake", "n.enable"}));
}

TEST_F(LifecycleTest, FindObjectsOfTypeSkipsInactiveObjectsAndKeepsSceneOrder) {
    Object& a = engine.createObject("a");
    Object& b = engine.createObject("b");
    Object& c = a.createChild("c");
    // Added in the order b, c, a, so that the result a, c, b can only follow the scene.
    auto& rb = add(b, "b");
    auto& rc = add(c, "c");
    auto& ra = add(a, "a");
    EXPECT_EQ(engine.findObjectsOfType<Recorder>(), (std::vector<Recorder*>{&ra, &rc, &rb}));
    a.setActive(false);
    // c itself was not switched off, but its parent was, so it is left out; find() below follows
    // the same rule.
    EXPECT_EQ(engine.findObjectsOfType<Recorder>(), (std::vector<Recorder*>{&rb}));
    EXPECT_EQ(engine.find("c"), nullptr);
    EXPECT_EQ(engine.find("b"), &b);
}

TEST_F(LifecycleTest, HandleToADestroyedComponentReadsEmpty) {
    Object& o = engine.createObject("o");
    Handle<Recorder> h(add(o, "o"));
    // A handle to the base type made from the derived one; it follows the same component and reads
    // empty at the same time.
    Handle<Component> base(h);
    o.destroy();
    EXPECT_TRUE(h) << "removal waits for the end of the frame";
    engine.tick(FIXED_STEP);
    EXPECT_FALSE(h);
    EXPECT_FALSE(base);
}

} // namespace

namespace {

// The draw signals wrap the draw of step 6, and only a frame that is drawn.
TEST(DrawSignals, AreRaisedAroundTheDrawAndOnlyWhenAFrameIsDrawn) {
    engine::Engine e;
    std::vector<std::string> order;
    e.beforeDraw().subscribe([&] { order.push_back("before"); });
    e.afterDraw().subscribe([&] { order.push_back("after"); });
    // Both subscriptions are already in place, so the empty list shows that the signals stayed
    // silent, not that nobody listened.
    e.tick(engine::FIXED_STEP);
    EXPECT_TRUE(order.empty()) << "a frame without a renderer is not drawn";
    // Registered after both subscribers, so "draw" in the middle reflects the engine's order and
    // not that of registration.
    e.setDrawCallback([&] { order.push_back("draw"); });
    e.tick(engine::FIXED_STEP);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "draw", "after"}));
}

} // namespace
