/*
 * Turns the label's text into coloured runs or plain text, working from the current fields on each
 * call.
 */
#include "platform/ui/Text.h"

namespace engine {

std::vector<TextRun> Text::runs() const {
    if (!richText) {
        if (text.empty()) return {};
        return {TextRun{text, color}};
    }
    return parseColorMarkup(text, color);
}

std::string Text::displayedText() const { return richText ? stripColorMarkup(text) : text; }

} // namespace engine
