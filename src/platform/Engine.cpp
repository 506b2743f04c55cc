#include "platform/Engine.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace engine {

namespace {
thread_local Engine* g_current = nullptr;

class CopyMap final : public ReferenceMap {
public:
    Object* map(Object* original) const override {
        auto it = objects.find(original);
        return it == objects.end() ? nullptr : it->second;
    }
    Component* map(Component* original) const override {
        auto it = components.find(original);
        return it == components.end() ? nullptr : it->second;
    }
    std::unordered_map<Object*, Object*> objects;
    std::unordered_map<Component*, Component*> components;
    std::vector<Component*> copies;
};

} // namespace

Engine::Engine()
    : _clock(std::make_shared<SystemClock>()), _prefs(std::make_shared<MemoryPreferenceStore>()), _previous(g_current) {
    g_current = this;
}

Engine::~Engine() {
    // The scene is freed without lifecycle hooks: nothing of the game runs
    // while the engine itself goes away. Routines are stopped as their
    // owners are freed.
    _pendingLoad = nullptr;
    _updateList.clear();
    _uiRegistry.clear();
    _startQueue.clear();
    _loadingRoots.clear();
    _roots.clear();
    if (g_current == this) g_current = _previous;
}

Engine* Engine::current() { return g_current; }

// ---- Scene ------------------------------------------------------------------

Object& Engine::createObject(std::string name, Object* parent) {
    if (parent) return parent->createChild(std::move(name));
    auto o = std::make_unique<Object>(std::move(name), this);
    Object& ref = *o;
    if (_loading) {
        _loadingRoots.push_back(std::move(o));
    } else {
        adoptRoot(std::move(o));
    }
    return ref;
}

void Engine::adoptRoot(std::unique_ptr<Object> root, bool refresh) {
    Object& ref = *root;
    root->_parent = nullptr;
    ref.invalidateWorld();
    if (_loading) {
        ref.setInScene(false, this);
        _loadingRoots.push_back(std::move(root));
        return;
    }
    _roots.push_back(std::move(root));
    ref.setInScene(true, this);
    if (refresh) ref.refreshActive();
}

std::unique_ptr<Object> Engine::releaseRoot(Object& root) {
    for (auto* list : {&_roots, &_loadingRoots}) {
        auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &root; });
        if (it != list->end()) {
            auto owned = std::move(*it);
            list->erase(it);
            return owned;
        }
    }
    assert(false && "not a root of this engine");
    return nullptr;
}

void Engine::destroy(Object& object) {
    if (object._destroyPending) return;
    struct Mark {
        static void run(Object& o) {
            o._destroyPending = true;
            for (auto& ch : o._children) run(*ch);
        }
    };
    Mark::run(object);
    _destroyQueue.push_back(Handle<Object>(object));
}

void Engine::dontDestroyOnLoad(Object& object) { object.root()._persistent = true; }

void Engine::destroyHooks(Object& object) {
    // onDisable for what was active, then onDestroy for what had awoken.
    if (object._activeInHierarchy) {
        object.markInactive();
        object.goInactive();
    }
    struct Walk {
        static void run(Object& o) {
            for (std::size_t i = 0; i < o._components.size(); ++i) {
                Component& c = *o._components[i];
                c.stopAllRoutines();
                if (c._awoken) c.onDestroy();
            }
            for (std::size_t i = 0; i < o._children.size(); ++i) run(*o._children[i]);
        }
    };
    Walk::run(object);
}

void Engine::removeNow(Object& object) {
    destroyHooks(object);
    std::unique_ptr<Object> owned = object._parent ? object._parent->detachChild(object) : releaseRoot(object);
    owned.reset();
}

void Engine::sweepDestroyed() {
    // During a frame the walks of the frame may hold what would be freed;
    // the frame's end removes it.
    if (_inFrame) return;
    sweepNow();
}

void Engine::sweepNow() {
    while (!_destroyQueue.empty()) {
        auto queue = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& h : queue)
            if (Object* o = h.get()) removeNow(*o);
    }
}

void Engine::loadScene(std::function<void(Engine&)> build) {
    if (_inFrame) {
        _pendingLoad = std::move(build);
        return;
    }
    performSceneLoad(std::move(build));
}

void Engine::unloadScene() {
    loadScene([](Engine&) {});
}

void Engine::performSceneLoad(std::function<void(Engine&)> build) {
    beginSceneLoad();
    build(*this);
    endSceneLoad();
}

void Engine::beginSceneLoad() {
    for (auto& r : _roots)
        if (!r->_persistent) destroy(*r);
    sweepNow();
    _loading = true;
}

void Engine::endSceneLoad() {
    _loading = false;

    // Every new object joins the scene and gets its active flag first; then
    // the hooks run root by root in scene order, so a creation step can find
    // every active object of the new scene.
    auto loaded = std::move(_loadingRoots);
    _loadingRoots.clear();
    std::vector<Object*> added;
    for (auto& r : loaded) {
        added.push_back(r.get());
        r->setInScene(true, this);
        _roots.push_back(std::move(r));
    }
    for (Object* r : added)
        if (r->_activeSelf && !r->_activeInHierarchy) r->markActive();
    for (Object* r : added) r->goActive();
}

Object* Engine::find(std::string_view name) const {
    struct Walk {
        static Object* run(Object& o, std::string_view n) {
            if (!o.activeInHierarchy()) return nullptr;
            if (o.name() == n) return &o;
            for (std::size_t i = 0; i < o.childCount(); ++i)
                if (auto* f = run(o.child(i), n)) return f;
            return nullptr;
        }
    };
    for (auto& r : _roots)
        if (auto* f = Walk::run(*r, name)) return f;
    return nullptr;
}

Object& Engine::instantiate(const Template& t, glm::vec3 position, glm::quat rotation, Object* parent) {
    return instantiateImpl(t, parent, &position, &rotation);
}

Object& Engine::instantiate(const Template& t, Object* parent) { return instantiateImpl(t, parent, nullptr, nullptr); }

// The copy is placed before it enters the scene, so its hooks see its final
// placement.
Object& Engine::instantiateImpl(const Template& t, Object* parent, const glm::vec3* position,
                                const glm::quat* rotation) {
    CopyMap map;
    struct Copy {
        static std::unique_ptr<Object> run(const Object& src, Object* parent, Engine* e, CopyMap& map) {
            auto o = std::make_unique<Object>(src._name, e);
            o->_parent = parent;
            o->_activeSelf = src._activeSelf;
            o->_localPosition = src._localPosition;
            o->_localRotation = src._localRotation;
            o->_localScale = src._localScale;
            map.objects[const_cast<Object*>(&src)] = o.get();
            for (auto& c : src._components) {
                auto copy = c->clone();
                assert(copy && "a component in a template must be copyable");
                copy->_object = o.get();
                map.components[c.get()] = copy.get();
                map.copies.push_back(copy.get());
                o->_components.push_back(std::move(copy));
            }
            for (auto& ch : src._children) o->_children.push_back(run(*ch, o.get(), e, map));
            return o;
        }
    };
    auto copy = Copy::run(t.root(), parent, this, map);
    for (Component* c : map.copies) c->remapReferences(map);
    Object& ref = *copy;
    if (position) ref.setPosition(*position);
    if (rotation) ref.setRotation(*rotation);
    if (parent) {
        parent->_children.push_back(std::move(copy));
        ref.setInScene(parent->_inScene, this);
        ref.refreshActive();
    } else {
        adoptRoot(std::move(copy));
    }
    return ref;
}

std::size_t Engine::objectCount() const {
    struct Count {
        static std::size_t run(const Object& o) {
            std::size_t n = 1;
            for (std::size_t i = 0; i < o.childCount(); ++i) n += run(o.child(i));
            return n;
        }
    };
    std::size_t n = 0;
    for (auto& r : _roots) n += Count::run(*r);
    return n;
}

// ---- The engine's lists --------------------------------------------------------

void Engine::syncLists(Component& c) {
    const bool update = c._started && c._enabled && !c._noUpdate;
    if (update != c._inUpdateList) {
        if (update)
            insertInOrder(_updateList, c);
        else
            std::erase(_updateList, &c);
        c._inUpdateList = update;
    }
    const bool ui = c._uiElement && c._enabled;
    if (ui != c._inUiRegistry) {
        if (ui)
            insertInOrder(_uiRegistry, c);
        else
            std::erase(_uiRegistry, &c);
        c._inUiRegistry = ui;
    }
}

void Engine::queueStart(Component& c) {
    c._startPending = true;
    _startQueue.push_back(&c);
}

void Engine::forget(Component& c) {
    if (c._inUpdateList) std::erase(_updateList, &c);
    if (c._inUiRegistry) std::erase(_uiRegistry, &c);
    if (c._startPending) std::erase(_startQueue, &c);
    if (c._moving) std::erase(_moving, &c);
    c._inUpdateList = c._inUiRegistry = c._startPending = c._moving = false;
}

bool Engine::takeOutOfLists(Object& subtree) {
    struct Walk {
        static void run(Object& o, std::vector<Component*>& out) {
            for (auto& c : o._components)
                if (c->_inUpdateList || c->_inUiRegistry) {
                    c->_moving = true;
                    out.push_back(c.get());
                }
            for (auto& ch : o._children) run(*ch, out);
        }
    };
    _moving.clear();
    Walk::run(subtree, _moving);
    if (_moving.empty()) return false;
    const auto moving = [](const Component* c) { return c->_moving; };
    std::erase_if(_updateList, moving);
    std::erase_if(_uiRegistry, moving);
    return true;
}

void Engine::putBackInLists() {
    auto moved = std::move(_moving);
    _moving.clear();
    for (Component* c : moved) {
        c->_moving = false;
        if (c->_inUpdateList) insertInOrder(_updateList, *c);
        if (c->_inUiRegistry) insertInOrder(_uiRegistry, *c);
    }
}

void Engine::insertInOrder(std::vector<Component*>& list, Component& c) {
    // Most insertions go to the end (objects are created last among their
    // siblings); the binary search covers the rest.
    if (list.empty() || sceneOrderBefore(list.back(), &c)) {
        list.push_back(&c);
        return;
    }
    auto at = std::lower_bound(list.begin(), list.end(), &c,
                               [this](const Component* a, const Component* b) { return sceneOrderBefore(a, b); });
    list.insert(at, &c);
}

bool Engine::sceneOrderBefore(const Component* a, const Component* b) const {
    const Object* x = a->_object;
    const Object* y = b->_object;
    if (x == y) {
        for (auto& c : x->_components) {
            if (c.get() == a) return true;
            if (c.get() == b) return false;
        }
        return false;
    }
    const auto depth = [](const Object* o) {
        int d = 0;
        for (; o->_parent; o = o->_parent) ++d;
        return d;
    };
    int dx = depth(x), dy = depth(y);
    for (; dx > dy; --dx) x = x->_parent;
    for (; dy > dx; --dy) y = y->_parent;
    // One is an ancestor of the other: the ancestor comes first.
    if (x == y) return a->_object == x;
    while (x->_parent != y->_parent) {
        x = x->_parent;
        y = y->_parent;
    }
    // Siblings under one parent, or two roots.
    if (const Object* parent = x->_parent) {
        for (auto& ch : parent->_children) {
            if (ch.get() == x) return true;
            if (ch.get() == y) return false;
        }
        return false;
    }
    for (auto& r : _roots) {
        if (r.get() == x) return true;
        if (r.get() == y) return false;
    }
    return false;
}

// ---- Frame ------------------------------------------------------------------

void Engine::runStarts() {
    if (_startQueue.empty()) return;
    _startScratch.clear();
    for (Component* c : _startQueue)
        if (c->_enabled && c->_object->_activeInHierarchy) _startScratch.push_back(c);
    if (_startScratch.empty()) return;
    std::sort(_startScratch.begin(), _startScratch.end(),
              [this](const Component* a, const Component* b) { return sceneOrderBefore(a, b); });
    // Components of objects that are inactive keep their place in the
    // queue and start on the first frame after they are active again.
    // A component made active by a start waits for the next frame.
    auto starts = std::move(_startScratch);
    _startScratch.clear();
    for (Component* c : starts) {
        if (!c->_enabled || !c->_object->_activeInHierarchy || c->_object->_destroyPending) continue;
        c->_startPending = false;
        c->_started = true;
        syncLists(*c);
        c->start();
    }
    std::erase_if(_startQueue, [](const Component* c) { return !c->_startPending; });
    _startScratch = std::move(starts);
}

void Engine::runUpdates() {
    // The calls walk a copy of the update list as it was when the step
    // began: a call may enable, disable, create, move or destroy anything,
    // which changes the list but not the walk. Nothing is freed during a
    // frame, so the pointers stay valid; a component disabled or marked for
    // destroy by an earlier call is skipped, and one that was not in the
    // list when the step began waits for the next frame.
    _updateScratch.assign(_updateList.begin(), _updateList.end());
    for (std::size_t i = 0; i < _updateScratch.size(); ++i) {
        Component* c = _updateScratch[i];
        if (!c->_enabled || !c->_object->_activeInHierarchy || c->_object->_destroyPending) continue;
        c->update();
        // A component without an update of its own has said so: it leaves
        // the list (the walk goes on over its copy).
        if (c->_noUpdate) syncLists(*c);
    }
}

// One frame, in this order:
//   1. input is sampled (button down / up / held, pointer position, drag axis);
//   2. components made active since the last frame and not started yet get
//      their first-frame call (start), in scene order;
//   3. every active started component gets its per-frame call (update), in
//      scene order; objects created during the frame wait for the next one;
//   4. the tween engine advances its tweens (on-update, then on-complete);
//      a tween made during this frame takes its first step in the next;
//   5. routines waiting for time, for the next frame or for a condition
//      resume, then delayed calls fire;
//   6. the frame is drawn (when a renderer is attached), between the
//      beforeDraw and afterDraw signals;
//   7. routines waiting for the end of the frame resume; objects marked for
//      destroy are removed; a scene load requested during the frame runs.
void Engine::tick(double dt) {
    assert(!_inFrame && "tick() is not re-entrant");
    _inFrame = true;
    ++_time._frame;
    _time._dt = dt;
    _time._time += dt;
    const long long frame = _time._frame;
    _scheduler.setFrame(frame, false);
    _tweens.setFrame(frame);

    _input.sample();                           // 1
    runStarts();                               // 2
    runUpdates();                              // 3
    _tweens.advance(frame, dt);                // 4
    _scheduler.resumeFrameWaits(frame, dt);    // 5
    if (_draw) {                               // 6
        _beforeDraw.raise();
        _draw();
        _afterDraw.raise();
    }
    _scheduler.setFrame(frame, true);          // 7
    _scheduler.resumeEndOfFrame(frame);
    sweepNow();
    _scheduler.setFrame(frame, false);
    _inFrame = false;
    if (_pendingLoad) {
        auto build = std::move(_pendingLoad);
        _pendingLoad = nullptr;
        performSceneLoad(std::move(build));
    }
}

void runFixedFrames(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.tick(FIXED_STEP);
}

void runFixedSeconds(Engine& engine, double seconds) {
    const double end = engine.time().time() + seconds - 1e-9;
    while (engine.time().time() < end) engine.tick(FIXED_STEP);
}

} // namespace engine
