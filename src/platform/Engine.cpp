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

void Engine::adoptRoot(std::unique_ptr<Object> root) {
    Object& ref = *root;
    root->_parent = nullptr;
    if (_loading) {
        ref.setInScene(false, this);
        _loadingRoots.push_back(std::move(root));
        return;
    }
    _roots.push_back(std::move(root));
    ref.setInScene(true, this);
    ref.refreshActive();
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
    for (auto& r : _roots)
        if (!r->_persistent) destroy(*r);
    sweepDestroyed();

    _loading = true;
    build(*this);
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

// ---- Frame ------------------------------------------------------------------

void Engine::notePendingStart(Component&) { ++_pendingStarts; }

void Engine::runStarts() {
    if (_pendingStarts == 0) return;
    _pendingStarts = 0;
    _startScratch.clear();
    struct Walk {
        static void run(Object& o, std::vector<Component*>& out) {
            if (!o._activeInHierarchy) return;
            for (auto& c : o._components)
                if (c->_startPending && c->_enabled) out.push_back(c.get());
            for (auto& ch : o._children) run(*ch, out);
        }
    };
    for (auto& r : _roots) Walk::run(*r, _startScratch);
    // Components of objects that are inactive keep their pending start and
    // note it again when they are enabled.
    auto starts = std::move(_startScratch);
    _startScratch.clear();
    for (Component* c : starts) {
        if (!c->_enabled || !c->_object->_activeInHierarchy || c->_object->_destroyPending) continue;
        c->_startPending = false;
        c->_started = true;
        c->start();
    }
    _startScratch = std::move(starts);
}

void Engine::runUpdates() {
    _updateScratch.clear();
    struct Walk {
        static void run(Object& o, std::vector<Component*>& out) {
            if (!o._activeInHierarchy || o._destroyPending) return;
            for (auto& c : o._components)
                if (c->_started && c->_enabled) out.push_back(c.get());
            for (auto& ch : o._children) run(*ch, out);
        }
    };
    for (auto& r : _roots) Walk::run(*r, _updateScratch);
    // Nothing is freed during a frame, so the pointers stay valid; a
    // component disabled or marked for destroy by an earlier call is skipped.
    for (std::size_t i = 0; i < _updateScratch.size(); ++i) {
        Component* c = _updateScratch[i];
        if (!c->_enabled || !c->_object->_activeInHierarchy || c->_object->_destroyPending) continue;
        c->update();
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
//   6. the frame is drawn (when a renderer is attached);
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
    if (_draw) _draw();                        // 6
    _scheduler.setFrame(frame, true);          // 7
    _scheduler.resumeEndOfFrame(frame);
    sweepDestroyed();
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
