#pragma once
// Colour markup of text labels: the text is split into runs of one colour
// each, for the renderer.
//
//   markup               | colour of the enclosed text
//   <color=NAME>…</color>    | a named colour (aqua, black, blue, brown, cyan,
//                            | darkblue, fuchsia, green, grey, lightblue, lime,
//                            | magenta, maroon, navy, olive, orange, purple,
//                            | red, silver, teal, white, yellow), any case
//   <color=#RRGGBB>…</color>   | opaque colour from hex digits, any case
//   <color=#RRGGBBAA>…</color> | colour with alpha
//
// The value may also be written in double quotes: <color="red">. Tags nest:
// a </color> closes the innermost open tag. A tag's colour keeps its own
// red, green and blue; its alpha is multiplied by the base colour's alpha,
// so fading a label fades its coloured parts too.
//
// Nothing is ever lost: an opening tag without its closing tag, a closing
// tag without an opening one, an unknown colour, a malformed tag and any
// other text between '<' and '>' stay in the text as written, in the colour
// around them.

#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
    std::string text;
    glm::vec4 color{1.0f};

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The runs of `markup`, in order; neighbouring runs have different colours
// and no run is empty (an empty text gives no runs). Linear in the length of
// the text; never fails.
std::vector<TextRun> parseColorMarkup(std::string_view markup, glm::vec4 baseColour);

// The colour of a name of the table above (any case), or none.
std::optional<glm::vec4> namedColour(std::string_view name);

// The colour of "#RRGGBB" or "#RRGGBBAA", or none.
std::optional<glm::vec4> hexColour(std::string_view text);

// The text without its markup: the runs' texts joined.
std::string stripColorMarkup(std::string_view markup);

} // namespace engine
