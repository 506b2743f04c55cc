#pragma once
// The UI raycast: which UI elements are under a screen point.
//
// UI elements are drawn in scene order (roots in order, each object before
// its children, children in sibling order), so a later element covers an
// earlier one. The raycast answers the elements that are hit, topmost
// first, that is in reverse scene order. An element is hit when it is
// active in the scene and not being destroyed, has `raycastTarget` set and
// its screen rectangle contains the point (see Rect::contains).

#include "platform/Object.h"
#include "platform/ui/UIElement.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

class Engine;

std::vector<UIElement*> raycastUI(Engine& engine, glm::vec2 screenPoint);

// The topmost element hit at the point, or null.
UIElement* topmostUIElement(Engine& engine, glm::vec2 screenPoint);

// The first component of kind T on `object` or its nearest ancestor that
// has one; null when none up to the root.
template <class T>
T* findInParents(Object& object) {
    for (Object* o = &object; o; o = o->parent())
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

} // namespace engine
