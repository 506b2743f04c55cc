#pragma once
// Arranges the children of a UI object in a grid: row by row from the top
// left corner of the object's rectangle, in sibling order, `columns` cells
// a row. Children are placed every frame, so cells added at run time (or
// re-ordered) take their place on the next frame, and on `arrange()`.
// The cell pitch and the padding are in the object's own units: they scale
// with the object's world scale, as its cells (its children) do.

#include "platform/Component.h"

#include <glm/vec2.hpp>

namespace engine {

class GridLayout : public Behaviour<GridLayout> {
public:
    int columns = 3;
    glm::vec2 cellSize{200.0f, 200.0f}; // distance from one cell's centre to the next
    glm::vec2 padding{0.0f, 0.0f};      // from the rectangle's top-left corner to the first cell's corner

    void arrange();

protected:
    void start() override { arrange(); }
    void update() override { arrange(); }
};

} // namespace engine
