#pragma once
// Keeps a UI object where the layout put it relative to an edge or the
// centre of the screen, when the screen is not the size the layout was made
// for (a taller phone, a wider window). The layout is made for
// `designScreen`; whenever the screen's size changes the object is placed at
// the same distance from its anchor on the real screen, and with `stretch`
// its rectangle grows or shrinks with the screen (a full-screen layer, a
// dimming blocker). The anchored object itself is not moved by anything else.
//
//   anchor | x measured from   | y measured from
//   Start  | the left edge     | the bottom edge
//   Center | the centre        | the middle
//   End    | the right edge    | the top edge

#include "platform/Component.h"

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class UIAnchor : public Behaviour<UIAnchor> {
public:
    enum class Edge { Start, Center, End };

    Edge horizontal = Edge::Center;
    Edge vertical = Edge::Start;
    glm::vec2 designScreen{1080.0f, 1920.0f};
    bool stretch = false;
    // Where the object stands in the layout for `designScreen`. Without it,
    // its position when it first wakes, which for an object that wakes after
    // the screen changed (a pop-up first opened on a taller phone, under a
    // parent already moved) is not the layout's any more: builders set it.
    std::optional<glm::vec2> designPosition;

    // Places the object for the current screen size.
    void apply();

protected:
    void awake() override;
    void onEnable() override { apply(); }
    void update() override { apply(); }

private:
    glm::vec2 _offset{0.0f};
    std::vector<glm::vec2> _designSizes; // of each UI element of the object, in component order
    glm::vec2 _appliedScreen{0.0f};
    bool _applied = false;
};

} // namespace engine
