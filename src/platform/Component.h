#pragma once
// Components: the behaviour attached to scene objects. The engine calls the
// lifecycle hooks; the order in which it calls them is written once, in
// Engine.cpp (see the comment at Engine::tick and at Object::setActive).
//
//   hook        | when
//   awake       | once, when the object is first active in the scene
//   onEnable    | after awake, and every time the object becomes active again
//   start       | once, on the first frame after the component became active
//               | (step 2 of that frame), before its first update
//   update      | every frame while active (step 3), in scene order
//   onDisable   | when the object stops being active, and before onDestroy
//   onDestroy   | once, when the object is removed (end of the frame of the
//               | destroy), only for components that had awoken
//
// Game components derive from `Behaviour<Derived>`, which makes them
// copyable into template instances.

#include "platform/Handle.h"
#include "platform/Routine.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class Engine;
class Object;
class Component;

// Maps the objects and components of a template to those of its new
// instance, so references inside the copied tree point into the copy.
class ReferenceMap {
public:
    virtual ~ReferenceMap() = default;
    virtual Object* map(Object* original) const = 0;
    virtual Component* map(Component* original) const = 0;

    template <class T>
    void remap(Handle<T>& h) const {
        T* target = h.get();
        if (!target) return;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* m = map(static_cast<Component*>(target))) h = Handle<T>(static_cast<T*>(m));
        } else {
            if (auto* m = map(static_cast<Object*>(target))) h = Handle<T>(static_cast<T*>(m));
        }
    }
};

class Component {
public:
    Component() = default;
    // A copy has the settings of the original and none of its life: it is
    // attached to no object, has not awoken and is in none of the engine's
    // lists. What kind of component it is (a UI element or not) is copied.
    Component(const Component& other) : _anchor(std::make_shared<detail::Anchor>()), _uiElement(other._uiElement) {}
    Component& operator=(const Component&) { return *this; }
    virtual ~Component();

    Object& object() const { return *_object; }
    Engine& engine() const;

    // Awoken, enabled and on an object that is active in the scene.
    bool isActiveAndEnabled() const;

    // Starts a routine owned by this component (see Routine.h).
    RoutineRef startRoutine(Routine routine);
    // Stops every routine this component started.
    void stopAllRoutines();
    // Calls `fn` once after `delay` seconds of frame time (see Scheduler).
    void invoke(std::function<void()> fn, double delay);

    std::weak_ptr<detail::Anchor> weakAnchor() const { return _anchor; }

    // A copy of this component with its settings, for template instances.
    virtual std::unique_ptr<Component> clone() const = 0;
    // Points references into the copied tree at the copies (see ReferenceMap).
    virtual void remapReferences(const ReferenceMap&) {}

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base does nothing and notes so: the engine then leaves the
    // component out of the per-frame calls. An override must not call it.
    virtual void update();
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // For UIElement: the engine keeps every enabled UI element in its
    // registry for the UI raycast.
    void markAsUIElement() { _uiElement = true; }

private:
    friend class Object;
    friend class Engine;

    Object* _object = nullptr;
    std::shared_ptr<detail::Anchor> _anchor = std::make_shared<detail::Anchor>();
    std::vector<RoutineRef> _routines;
    bool _awoken = false;
    bool _enabled = false;      // onEnable ran and onDisable has not
    bool _started = false;
    bool _startPending = false; // waiting for its first-frame call; in the engine's start queue
    bool _uiElement = false;    // a UIElement (see markAsUIElement)
    // Membership of the engine's lists (see Engine::syncLists); kept so a
    // component leaves them exactly once, at the latest when it is freed.
    bool _inUpdateList = false;
    bool _inUiRegistry = false;
    bool _moving = false;       // taken out of the lists while its object moves in the tree
    bool _noUpdate = false;     // its update is the base one, which does nothing
};

// Base of concrete components: gives them `clone()` through their copy
// constructor, so the most derived kind is what a template instance gets.
// `Base` is the kind the component extends (a text label is a UI element, a
// mesh renderer is a renderer); a plain component extends Component. A
// component that cannot be copied cannot be in a template.
template <class Derived, class Base = Component>
class Behaviour : public Base {
    static_assert(std::is_base_of_v<Component, Base>, "the base of a component must be a component");

public:
    std::unique_ptr<Component> clone() const override {
        if constexpr (std::is_copy_constructible_v<Derived>) {
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        } else {
            return nullptr;
        }
    }
};

} // namespace engine
