#pragma once
// A text label: a UI element that shows a line (or lines, split at '\n') of
// text in one font size, aligned inside its rectangle. With `richText` on
// (the default) the text may hold colour markup (see ColorMarkup.h).

#include "platform/Component.h"
#include "platform/ui/ColorMarkup.h"
#include "platform/ui/UIElement.h"

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Behaviour<Text, UIElement> {
public:
    std::string text;
    glm::vec4 color{1.0f}; // RGBA of the text outside colour markup
    int fontSize = 32;     // pixels
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool richText = true;

    // The coloured runs to draw, in order: the markup parsed against
    // `color`, or the whole text in `color` when `richText` is off.
    std::vector<TextRun> runs() const;
    // The text as it reads on screen, without its markup.
    std::string displayedText() const;
};

} // namespace engine
