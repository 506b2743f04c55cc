#pragma once
// Scene objects: a name, an own active flag, a place in a tree of objects,
// a transform (local position, rotation and scale relative to the parent)
// and a list of components. The parent owns its children; an object owns
// its components. An object belongs to an engine's scene when its root is
// one of the scene's roots; objects of a template belong to none and never
// get lifecycle calls.

#include "platform/Component.h"
#include "platform/Handle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

class Object {
public:
    Object(std::string name, Engine* engine);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    // The engine of the scene this object is or will be in; null for template objects.
    Engine* engine() const { return _engine; }
    // Attached to a root of the engine's scene (not a template, not being loaded).
    bool inScene() const { return _inScene; }
    bool destroyPending() const { return _destroyPending; }

    // Active flags. Activating an object that is in the scene runs the
    // awake/onEnable hooks of it and of its active descendants at once,
    // parent first; deactivating runs onDisable and stops their routines.
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void setActive(bool active);

    // Tree.
    Object* parent() const { return _parent; }
    std::size_t childCount() const { return _children.size(); }
    Object& child(std::size_t index) const { return *_children[index]; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // Moves this object under `parent` (nullptr: a root of the scene), last
    // among its siblings. With `keepWorld` the world position, rotation and
    // scale stay as they are; otherwise the local values stay.
    void setParent(Object* parent, bool keepWorld = true);
    // Creates a child object, last among the children.
    Object& createChild(std::string name);
    // The first descendant with this name, depth-first (this object excluded).
    Object* findChild(std::string_view name) const;
    // A descendant by a '/'-separated path of names from this object.
    Object* findPath(std::string_view path) const;
    Object& root();
    bool isDescendantOf(const Object& other) const;

    // Transform: local values.
    glm::vec3 localPosition() const { return _localPosition; }
    glm::quat localRotation() const { return _localRotation; }
    glm::vec3 localScale() const { return _localScale; }
    // Setting the value an object already has, bit for bit, changes nothing
    // and leaves the world values below it kept.
    void setLocalPosition(glm::vec3 p) {
        if (sameBits(p, _localPosition)) return;
        _localPosition = p;
        invalidateWorld();
    }
    void setLocalRotation(glm::quat r) {
        if (sameBits(r, _localRotation)) return;
        _localRotation = r;
        invalidateWorld();
    }
    void setLocalScale(glm::vec3 s) {
        if (sameBits(s, _localScale)) return;
        _localScale = s;
        invalidateWorld();
    }
    // Transform: world values. They are kept once computed and computed
    // again only after a local value of this object or of an ancestor
    // changed, or the object moved in the tree; the values are the same,
    // bit for bit, as composing the chain of parents on every read.
    const glm::mat4& localToWorld() const;
    // The inverse of localToWorld.
    const glm::mat4& worldToLocal() const;
    glm::vec3 position() const;
    glm::quat rotation() const;
    // The product of the local scales up the tree (exact for axis-aligned trees).
    glm::vec3 lossyScale() const;
    void setPosition(glm::vec3 world);
    void setRotation(glm::quat world);
    // Directions of the local axes in the world.
    glm::vec3 right() const;
    glm::vec3 up() const;
    glm::vec3 forward() const;
    // Moves by a world-space offset.
    void translate(glm::vec3 worldOffset) { setPosition(position() + worldOffset); }
    // Turns about a local axis by `degrees`.
    void rotateLocal(glm::vec3 axis, float degrees);
    glm::vec3 transformPoint(glm::vec3 local) const;
    glm::vec3 inverseTransformPoint(glm::vec3 world) const;

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Adds a component and lets `configure` set it up before its awake runs.
    template <class T, class F>
    T& addComponentWith(F&& configure) {
        auto c = std::make_unique<T>();
        configure(*c);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The first component of kind T on this object or its descendants,
    // depth-first; inactive objects only with `includeInactive`.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : _children)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : _children) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    std::size_t componentCount() const { return _components.size(); }
    Component& component(std::size_t index) const { return *_components[index]; }

    // Marks this object for removal at the end of the frame (see Engine::destroy).
    void destroy();

    std::weak_ptr<detail::Anchor> weakAnchor() const { return _anchor; }

private:
    friend class Engine;
    friend class Template;

    void attach(std::unique_ptr<Component> c);
    void refreshActive(); // recompute activeInHierarchy and run the hooks
    void markActive();    // pass 1 of becoming active: flags only
    void markInactive();  // pass 1 of becoming inactive: flags only
    void goActive();      // pass 2: awake / onEnable
    void goInactive();    // pass 2: onDisable
    void setInScene(bool inScene, Engine* engine);
    std::unique_ptr<Object> detachChild(Object& child);
    // Marks the world values of this object and its descendants stale. The
    // world matrix is kept apart from the world position, rotation and
    // scale (which need only the parent's matrix): an object whose matrix
    // is stale has only stale descendants, so the walk stops at one.
    void invalidateWorld() {
        if (!_worldDirty || !_matrixDirty) invalidateSubtree();
    }
    void invalidateSubtree();
    // Compared as words of the same bits (a NaN equals itself, -0 is not 0).
    template <class T>
    static bool sameBits(const T& a, const T& b) {
        static_assert(sizeof(T) % sizeof(std::uint32_t) == 0);
        std::array<std::uint32_t, sizeof(T) / sizeof(std::uint32_t)> x, y;
        std::memcpy(x.data(), &a, sizeof(T));
        std::memcpy(y.data(), &b, sizeof(T));
        return x == y;
    }
    void updateWorld() const;  // position, rotation, scale
    void updateMatrix() const; // the world matrix

    std::string _name;
    Engine* _engine;
    Object* _parent = nullptr;
    std::vector<std::unique_ptr<Object>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    // World values as of the last read (see localToWorld).
    mutable glm::mat4 _world{1.0f};
    mutable glm::mat4 _worldInverse{1.0f};
    mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 _worldPosition{0.0f};
    mutable glm::vec3 _worldScale{1.0f};
    mutable bool _worldDirty = true;
    mutable bool _matrixDirty = true;
    mutable bool _inverseValid = false;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _inScene = false;
    bool _destroyPending = false;
    bool _persistent = false;
    std::shared_ptr<detail::Anchor> _anchor = std::make_shared<detail::Anchor>();
};

} // namespace engine
