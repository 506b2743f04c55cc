/*
 * Keeps a tree of objects consistent while it changes: who owns whom, which objects are active,
 * and which world transforms are still valid. Changes that can switch an object on or off end in
 * refreshActive, which starts the two passes only if the outcome differs from the current flag.
 * Moves within the tree take the subtree out of the engine's lists first and put it back
 * afterwards. World values are lazy: a local change marks the subtree stale, and the next read
 * recomputes what it needs from the parents down. Hooks run inside these calls and may change the
 * same objects, so flags are read again after them.
 */
#include "platform/Object.h"

#include "platform/Engine.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Becoming active runs in two passes over the subtree: first every object
// that is now active in the hierarchy gets its flag (markActive), then the
// hooks run depth-first, parent before children, components in their order
// (goActive). So a hook sees the final flags of the whole subtree, and an
// object that a hook deactivates again is skipped. Becoming inactive does
// the same: flags first (markInactive), then onDisable (goInactive), which
// also stops the routines of each component.

Object::Object(std::string name, Engine* engine) : _name(std::move(name)), _engine(engine) {}

Object::~Object() = default;

// Under an inactive parent, or outside the scene, only the own flag changes here; it takes effect
// when a later refreshActive finds the other conditions met.
void Object::setActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    refreshActive();
}

void Object::refreshActive() {
    const bool should = _inScene && _activeSelf && (!_parent || _parent->_activeInHierarchy);
    if (should == _activeInHierarchy) return;
    if (should) {
        markActive();
        goActive();
    } else {
        markInactive();
        goInactive();
    }
}

// A child whose own flag is off is not entered, so its whole subtree stays inactive whatever the
// flags below it say.
void Object::markActive() {
    _activeInHierarchy = true;
    for (auto& ch : _children)
        if (ch->_activeSelf && !ch->_activeInHierarchy) ch->markActive();
}

void Object::markInactive() {
    _activeInHierarchy = false;
    for (auto& ch : _children)
        if (ch->_activeInHierarchy) ch->markInactive();
}

void Object::goActive() {
    if (!_activeInHierarchy) return;
    // Indexed rather than iterated, because a hook may add a component and make the vector
    // reallocate. The reference c survives that, since the vector holds pointers.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        if (!_activeInHierarchy) return;
        Component& c = *_components[i];
        if (!c._awoken) {
            c._awoken = true;
            c.awake();
            // If awake switched the object off, the component stays awoken but not enabled: it
            // gets no onDisable now, and the next activation goes straight to onEnable.
            if (!_activeInHierarchy) return;
        }
        if (!c._enabled) {
            // Set before the hook, so that an onEnable which deactivates the object gets its
            // matching onDisable from goInactive.
            c._enabled = true;
            _engine->syncLists(c);
            c.onEnable();
        }
        if (!c._started && !c._startPending) _engine->queueStart(c);
    }
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (!_activeInHierarchy) return;
        _children[i]->goActive();
    }
}

void Object::goInactive() {
    // An earlier hook may have activated this object again; its components are then left enabled.
    if (_activeInHierarchy) return;
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component& c = *_components[i];
        if (c._enabled) {
            // Cleared before onDisable, so a nested goInactive cannot run the hook a second time.
            c._enabled = false;
            _engine->syncLists(c);
            c.stopAllRoutines();
            c.onDisable();
        }
    }
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->goInactive();
}

// Changes only the fields of the subtree and runs no hooks; setParent calls refreshActive once the
// move is complete.
void Object::setInScene(bool inScene, Engine* engine) {
    _inScene = inScene;
    _engine = engine;
    for (auto& ch : _children) ch->setInScene(inScene, engine);
}

// On an inactive object the component is only stored, and its awake waits for goActive. On an
// active one awake and onEnable run before this returns.
void Object::attach(std::unique_ptr<Component> c) {
    c->_object = this;
    _components.push_back(std::move(c));
    if (_activeInHierarchy) {
        // Only the new component: goActive skips what already ran.
        Component& added = *_components.back();
        added._awoken = true;
        added.awake();
        if (!_activeInHierarchy) return;
        added._enabled = true;
        _engine->syncLists(added);
        added.onEnable();
        if (!added._started && !added._startPending) _engine->queueStart(added);
    }
}

// ---- Tree -------------------------------------------------------------------

int Object::siblingIndex() const {
    if (_parent) {
        auto& v = _parent->_children;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i].get() == this) return static_cast<int>(i);
        return -1;
    }
    if (_engine) {
        for (std::size_t i = 0; i < _engine->_roots.size(); ++i)
            if (_engine->_roots[i].get() == this) return static_cast<int>(i);
    }
    // A root that is not among the engine's roots, such as a template's, reports 0, while a child
    // missing from its parent's list gives -1.
    return 0;
}

void Object::setSiblingIndex(int index) {
    std::vector<std::unique_ptr<Object>>* list = nullptr;
    if (_parent) {
        list = &_parent->_children;
    } else if (_engine && _inScene) {
        list = &_engine->_roots;
    }
    if (!list || list->empty()) return;
    const int from = siblingIndex();
    if (from < 0) return;
    // Out-of-range indices go to the nearest end: with four siblings, -5 becomes 0 and 99 becomes
    // 3.
    const int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (to == from) return;
    // The subtree's entries in the engine's lists go back in at its new place.
    const bool listed = _engine && _engine->takeOutOfLists(*this);
    auto self = std::move((*list)[from]);
    // `to` is the final index, counted after the removal: moving A to 2 in A B C D leaves B C D,
    // then gives B C A D.
    list->erase(list->begin() + from);
    list->insert(list->begin() + to, std::move(self));
    if (listed) _engine->putBackInLists();
}

// Hands ownership to the caller, who must keep the result or the subtree is deleted. The world
// values are not marked stale here; setParent does that after linking the new parent.
std::unique_ptr<Object> Object::detachChild(Object& child) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](auto& p) { return p.get() == &child; });
    assert(it != _children.end());
    auto owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    return owned;
}

void Object::setParent(Object* parent, bool keepWorld) {
    // Naming the current parent again changes nothing, not even the place among the siblings.
    if (parent == _parent) return;
    assert(parent != this && (!parent || !parent->isDescendantOf(*this)) && "an object cannot be its own ancestor");
    assert(_engine && "template objects cannot be re-parented");

    // Read before the detach, while the old chain of parents still defines them.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    // The subtree leaves the engine's lists while it moves and goes back in
    // at its new place in scene order, before any hook can run.
    const bool listed = _engine->takeOutOfLists(*this);
    std::unique_ptr<Object> self = _parent ? _parent->detachChild(*this) : _engine->releaseRoot(*this);
    if (parent) {
        self->_parent = parent;
        parent->_children.push_back(std::move(self));
        setInScene(parent->_inScene, _engine);
    } else {
        _engine->adoptRoot(std::move(self), false); // sets inScene
    }
    if (listed) _engine->putBackInLists();
    invalidateWorld();
    if (keepWorld) {
        // The setters convert through the new parent, so the link must already be in place.
        setPosition(worldPos);
        setRotation(worldRot);
        const glm::vec3 ps = _parent ? _parent->lossyScale() : glm::vec3(1.0f);
        // A world scale of 2 under a parent scale of 4 gives a local 0.5. On an axis where the
        // parent's scale is 0 the world scale is stored as it is, avoiding the division.
        for (int i = 0; i < 3; ++i) _localScale[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : worldScale[i];
        invalidateWorld();
    }
    // Last, so that hooks see the final place and transform. Moving between two active parents
    // leaves the flag as it was and runs no hooks.
    refreshActive();
}

Object& Object::createChild(std::string name) {
    auto child = std::make_unique<Object>(std::move(name), _engine);
    child->_parent = this;
    child->_inScene = _inScene;
    Object& ref = *child;
    _children.push_back(std::move(child));
    ref.refreshActive();
    return ref;
}

// A match deep under the first child wins over a direct child further on. Inactive objects are
// found too.
Object* Object::findChild(std::string_view name) const {
    for (auto& ch : _children) {
        if (ch->_name == name) return ch.get();
        if (auto* found = ch->findChild(name)) return found;
    }
    return nullptr;
}

// Takes the first child with each name and never backtracks: if two children are called "a" and
// only the second has a "b", "a/b" gives nullptr. An empty path gives this object.
Object* Object::findPath(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (auto& ch : at->_children)
            if (ch->_name == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

Object& Object::root() {
    Object* o = this;
    while (o->_parent) o = o->_parent;
    return *o;
}

// Strict: an object is not its own descendant, which is why setParent tests for itself separately.
bool Object::isDescendantOf(const Object& other) const {
    for (const Object* p = _parent; p; p = p->_parent)
        if (p == &other) return true;
    return false;
}

void Object::destroy() {
    assert(_engine && "template objects are not destroyed through the scene");
    _engine->destroy(*this);
}

// ---- Transform --------------------------------------------------------------

void Object::invalidateSubtree() {
    // Set before the early return, because reading a position can leave these values fresh while
    // the matrix is still stale.
    _worldDirty = true;
    if (_matrixDirty) return;
    _matrixDirty = true;
    _inverseValid = false;
    for (auto& ch : _children) ch->invalidateSubtree();
}

// The same expressions, in the same order, as composing the parents' values
// on every read: a kept value equals the one computed afresh exactly.
void Object::updateMatrix() const {
    if (!_matrixDirty) return;
    // Scale applies first, then rotation, then translation: with scale 2 and position x = 5, the
    // local point x = 1 lands at x = 7.
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                            glm::scale(glm::mat4(1.0f), _localScale);
    if (_parent) {
        _parent->updateMatrix();
        _world = _parent->_world * local;
    } else {
        _world = local;
    }
    _matrixDirty = false;
    _inverseValid = false;
}

void Object::updateWorld() const {
    if (!_worldDirty) return;
    if (_parent) {
        _parent->updateMatrix();
        _parent->updateWorld();
        // Uses the parent's matrix, so the parent's scale and rotation move the child: local x = 3
        // under a parent at x = 10 with scale 2 gives 16.
        _worldPosition = glm::vec3(_parent->_world * glm::vec4(_localPosition, 1.0f));
        _worldRotation = _parent->_worldRotation * _localRotation;
        _worldScale = _parent->_worldScale * _localScale;
    } else {
        _worldPosition = _localPosition;
        _worldRotation = _localRotation;
        _worldScale = _localScale;
    }
    _worldDirty = false;
}

const glm::mat4& Object::localToWorld() const {
    updateMatrix();
    return _world;
}

const glm::mat4& Object::worldToLocal() const {
    updateMatrix();
    // The inverse is computed only on request and kept until updateMatrix rebuilds the matrix.
    if (!_inverseValid) {
        _worldInverse = glm::inverse(_world);
        _inverseValid = true;
    }
    return _worldInverse;
}

glm::vec3 Object::position() const {
    updateWorld();
    return _worldPosition;
}

glm::quat Object::rotation() const {
    updateWorld();
    return _worldRotation;
}

glm::vec3 Object::lossyScale() const {
    updateWorld();
    return _worldScale;
}

void Object::setPosition(glm::vec3 world) {
    setLocalPosition(_parent ? glm::vec3(_parent->worldToLocal() * glm::vec4(world, 1.0f)) : world);
}

void Object::setRotation(glm::quat world) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // removes rounding drift.
    setLocalRotation(_parent ? glm::normalize(glm::inverse(_parent->rotation()) * world) : world);
}

glm::vec3 Object::right() const { return rotation() * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 Object::up() const { return rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }
glm::vec3 Object::forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }

void Object::rotateLocal(glm::vec3 axis, float degrees) {
    // Multiplying on the right turns about the object's own axis. The axis may have any length
    // except zero.
    _localRotation = glm::normalize(_localRotation * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
    invalidateWorld();
}

glm::vec3 Object::transformPoint(glm::vec3 local) const { return glm::vec3(localToWorld() * glm::vec4(local, 1.0f)); }

glm::vec3 Object::inverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

} // namespace engine
