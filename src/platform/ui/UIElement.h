#pragma once
// A rectangle of the UI layer. UI objects are placed in screen pixels
// (origin at the bottom-left corner): the object's world position is the
// pivot point of its rectangle, and the rectangle is `size` scaled by the
// object's lossy scale. Rotation of UI objects does not turn the rectangle;
// the UI of the game is axis-aligned.
//
// Text labels and images are UI elements; a plain UIElement is an invisible
// rectangle (a marker line, a panel that only blocks the pointer).

#include "platform/Component.h"

#include <glm/vec2.hpp>

namespace engine {

// A screen rectangle from `min` (bottom-left) to `max` (top-right).
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Half-open: the left and bottom edges belong to the rectangle, the right
    // and top edges do not, so two rectangles side by side never both
    // contain a point of their shared edge.
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

class UIElement : public Behaviour<UIElement> {
public:
    // Every enabled UI element is in the engine's registry, in scene order;
    // the UI raycast reads that instead of searching the scene.
    UIElement() { markAsUIElement(); }

    glm::vec2 size{100.0f, 100.0f}; // width and height in pixels, before scale
    glm::vec2 pivot{0.5f, 0.5f};    // the point of the rectangle at the object's position (0,0 bottom-left)
    bool raycastTarget = true;      // takes part in UI raycasts (blocks the pointer)

    // The element's rectangle on screen. A negative scale mirrors the
    // rectangle about the pivot; the result is always a proper rectangle.
    Rect screenRect() const;
};

} // namespace engine
