#pragma once
// The engine: one scene of objects, the frame that runs it, and the
// services the game reaches through it (time, input, chance, wall clock,
// preferences, application, debug log, tweens, routines, outside services).

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Signal.h"
#include "platform/Template.h"
#include "platform/Tween.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Time {
public:
    float deltaTime() const { return static_cast<float>(_dt); }
    double deltaTimeExact() const { return _dt; }
    double time() const { return _time; }     // seconds of frame time since the engine began
    long long frameCount() const { return _frame; }

private:
    friend class Engine;
    double _dt = 0.0;
    double _time = 0.0;
    long long _frame = 0;
};

// Outside services by interface type; the game assembly registers them.
class Services {
public:
    template <class S>
    void set(std::shared_ptr<S> service) {
        const std::size_t i = slot<S>();
        if (_slots.size() <= i) _slots.resize(i + 1);
        _slots[i] = std::move(service);
    }
    // A look-up is an index into a vector: every service type gets its slot
    // number the first time it is named (services are read every frame).
    template <class S>
    S* get() const {
        const std::size_t i = slot<S>();
        return i < _slots.size() ? static_cast<S*>(_slots[i].get()) : nullptr;
    }

private:
    static std::size_t nextSlot() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    template <class S>
    static std::size_t slot() {
        static const std::size_t mine = nextSlot();
        return mine;
    }
    std::vector<std::shared_ptr<void>> _slots;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine created last on this thread (and not yet destroyed). Shared
    // instances find their scene through it.
    static Engine* current();

    // ---- Scene -------------------------------------------------------------
    // A new object: a root of the scene, or the last child of `parent`.
    Object& createObject(std::string name, Object* parent = nullptr);
    // Marks the object for removal; it is removed, with its descendants, at
    // the end of the frame (step 7): onDisable, then onDestroy of each
    // component, then freed. From the mark on it gets no per-frame calls and
    // its routines are not resumed. Outside a frame it waits for the end of
    // the next one, unless `sweepDestroyed` is called.
    void destroy(Object& object);
    // Keeps the object's root alive across `loadScene`.
    void dontDestroyOnLoad(Object& object);
    // Replaces the scene: every root not kept alive is removed, then `build`
    // creates the new objects; their awake/onEnable hooks run only once the
    // whole scene is built, in scene order. During a frame the load happens
    // at the frame's end.
    void loadScene(std::function<void(Engine&)> build);
    void unloadScene();
    bool loading() const { return _loading; }
    // The same load in parts, outside a frame, for a caller that builds the
    // scene over several turns of its own: beginSceneLoad removes the old
    // scene and starts the new one, every object made until endSceneLoad
    // belongs to it, and endSceneLoad runs their hooks as loadScene does.
    // Nothing may tick the engine in between.
    void beginSceneLoad();
    void endSceneLoad();

    std::size_t rootCount() const { return _roots.size(); }
    Object& root(std::size_t index) const { return *_roots[index]; }
    // The first active object with this name, in scene order.
    Object* find(std::string_view name) const;
    // Components of kind T on active objects, in scene order.
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (auto& r : _roots) r->getComponentsInChildren<T>(out, false);
        return out;
    }
    template <class T>
    T* findObjectOfType() const {
        for (auto& r : _roots)
            if (auto* t = r->getComponentInChildren<T>(false)) return t;
        return nullptr;
    }

    // A copy of the template at a world position and rotation, as the last
    // child of `parent` or as a root. Its hooks run as it enters the scene.
    Object& instantiate(const Template& t, glm::vec3 position, glm::quat rotation, Object* parent = nullptr);
    Object& instantiate(const Template& t, Object* parent = nullptr);

    // ---- Frame -------------------------------------------------------------
    // Runs one frame of `dt` seconds (the order is at its definition).
    void tick(double dt);
    bool inFrame() const { return _inFrame; }
    // Step 6: called by a renderer; empty for the headless runner and tests.
    void setDrawCallback(std::function<void()> draw) { _draw = std::move(draw); }
    // Whether frames are drawn: a renderer has set its draw callback. Work
    // whose result is only seen may skip itself when none is (see Animator).
    bool drawsFrames() const { return static_cast<bool>(_draw); }
    // Looks that exist only while a frame is drawn (a camera shake): in step
    // 6, `beforeDraw` is raised just before the draw callback and `afterDraw`
    // just after it; neither is raised on a frame that is not drawn (the
    // headless runner's). An `afterDraw` handler puts back exactly what its
    // `beforeDraw` handler changed, so no step of the game ever sees it.
    Signal<>& beforeDraw() { return _beforeDraw; }
    Signal<>& afterDraw() { return _afterDraw; }
    // Removes the objects marked for destroy now (outside a frame).
    void sweepDestroyed();

    // ---- Services ----------------------------------------------------------
    Time& time() { return _time; }
    Input& input() { return _input; }
    Application& app() { return _app; }
    Random& random() { return _random; }
    Log& log() { return _log; }
    TweenEngine& tweens() { return _tweens; }
    Scheduler& scheduler() { return _scheduler; }

    WallClock& clock() { return *_clock; }
    void setClock(std::shared_ptr<WallClock> clock) { _clock = std::move(clock); }

    // In-memory until a persistent store is given.
    PreferenceStore& prefs() { return *_prefs; }
    void setPrefs(std::shared_ptr<PreferenceStore> prefs) { _prefs = std::move(prefs); }

    Services& services() { return _services; }

    // Every enabled UI element (only UIElement components), in scene order:
    // the registry the UI raycast reads (see UIRaycast.h). It changes as
    // elements are enabled, disabled, moved in the tree or removed, so a
    // caller walks a copy when the walk may do any of that.
    const std::vector<Component*>& uiElements() const { return _uiRegistry; }
    // The components that get the per-frame call (started and enabled), in
    // scene order; components whose object is marked for destroy are still
    // in it until the object is removed (the frame skips them). A component
    // whose update is the base one, which does nothing, leaves it after its
    // first call.
    const std::vector<Component*>& updateList() const { return _updateList; }
    // Components made active that wait for their first-frame call.
    std::size_t pendingStartCount() const { return _startQueue.size(); }

    // Counters for tests and soak runs.
    std::size_t objectCount() const;

private:
    friend class Object;
    friend class Component;
    void adoptRoot(std::unique_ptr<Object> root, bool refresh = true);
    std::unique_ptr<Object> releaseRoot(Object& root);
    void removeNow(Object& object);
    void sweepNow();
    // The lists the frame and the UI raycast read instead of searching the
    // scene. A component is in the update list while it is started and
    // enabled, in the UI registry while it is an enabled UI element, and in
    // the start queue while it waits for its first-frame call.
    void syncLists(Component& c);
    void queueStart(Component& c);
    // A freed component leaves every list.
    void forget(Component& c);
    // Before an object moves in the tree: takes the entries of its subtree
    // out of the ordered lists (false when it had none); after the move
    // putBackInLists inserts them at their new place.
    bool takeOutOfLists(Object& subtree);
    void putBackInLists();
    // Depth-first scene order: roots in order, an object before its
    // children, the components of an object in their order.
    bool sceneOrderBefore(const Component* a, const Component* b) const;
    void insertInOrder(std::vector<Component*>& list, Component& c);
    void runStarts();
    void runUpdates();
    void performSceneLoad(std::function<void(Engine&)> build);
    void destroyHooks(Object& object);
    Object& instantiateImpl(const Template& t, Object* parent, const glm::vec3* position, const glm::quat* rotation);

    std::vector<std::unique_ptr<Object>> _roots;
    std::vector<std::unique_ptr<Object>> _loadingRoots;
    std::vector<Handle<Object>> _destroyQueue;
    // Raw pointers: a component leaves these lists before it is freed (see
    // forget), and nothing is freed during a frame, so the frame's copies
    // (the scratch lists) stay valid while they are walked.
    std::vector<Component*> _updateList;
    std::vector<Component*> _uiRegistry;
    std::vector<Component*> _startQueue;
    std::vector<Component*> _moving;
    std::vector<Component*> _updateScratch;
    std::vector<Component*> _startScratch;
    std::function<void(Engine&)> _pendingLoad;
    std::function<void()> _draw;
    Signal<> _beforeDraw;
    Signal<> _afterDraw;
    bool _inFrame = false;
    bool _loading = false;

    Time _time;
    Input _input;
    Application _app;
    Random _random;
    Log _log;
    TweenEngine _tweens;
    Scheduler _scheduler;
    std::shared_ptr<WallClock> _clock;
    std::shared_ptr<PreferenceStore> _prefs;
    Services _services;
    Engine* _previous = nullptr;
};

// Runs `frames` frames of a fixed 1/60 s each.
void runFixedFrames(Engine& engine, int frames);
// Runs fixed 1/60 s frames until at least `seconds` of frame time have passed.
void runFixedSeconds(Engine& engine, double seconds);

constexpr double FIXED_STEP = 1.0 / 60.0;

} // namespace engine
