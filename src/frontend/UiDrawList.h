#pragma once
// The UI of a frame as a list of flat primitives, read from the scene's UI
// model. No graphics calls here: the renderer draws the list in order (a
// later primitive covers an earlier one), and tests read it.
//
// What is drawn, in scene order (roots in order, each object before its
// children), for every object active in the scene and not being destroyed:
//
//   component  | primitives
//   Image      | its sprite's look (a shape and colour, an icon of the icon
//              | atlas, or an item picture) tinted by the image's colour;
//              | alpha 0 draws nothing; a fill amount below 1 draws the left
//              | part only (a ring look: that share of its turn); a look
//              | with a lip is a raised key: the darker
//              | lip along the bottom, the face above it with a gradient and
//              | a highlight at its top; a button's target image looks
//              | pressed while the event system holds it (the lip gone, the
//              | face and everything under the button moved down onto its
//              | place, a little darker; a look without a lip darkens and
//              | shrinks slightly), greyed while not interactable
//   Text       | a soft shadow, then one glyph per character in its run's
//              | colour; an input field's label shows the placeholder (dim)
//              | while the field shows it, and a blinking caret while focused
//
// Coordinates are the game's screen pixels (origin bottom-left).

#include "frontend/FontAtlas.h"
#include "platform/ui/UIElement.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace frontend {

enum class UiShape : int {
    Rect = 0,    // a plain rectangle
    Rounded = 1, // a rectangle with rounded corners of `radius`
    Circle = 2,  // the largest circle in the rectangle
    Star = 3,    // a five-pointed star in the rectangle
    Glyph = 4,   // the font atlas's distance field at `uvMin`..`uvMax`, inked above `edge`
    Picture = 5, // colours from the picture atlas at `uvMin`..`uvMax`
    KeyFace = 6,   // a Rounded face shaded as a raised key: lighter at the top, a highlight along it
    KeyCircle = 7, // a Circle face shaded the same way
    Icon = 8,      // colours from the icon atlas at `uvMin`..`uvMax`
    Ring = 9,      // the largest circle's rim, `radius` thick, drawn clockwise from the top over
                   // the share `edge` (0 to 1) of its turn: a timer that runs out
};

struct UiPrimitive {
    engine::Rect rect;
    glm::vec4 colour{1.0f};
    UiShape shape = UiShape::Rect;
    float radius = 0.0f;          // Rounded
    float borderWidth = 0.0f;     // Rounded, Circle, Star: an inner outline
    glm::vec4 borderColour{0.0f};
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};
    float edge = 0.5f;            // Glyph: the field's value where the ink ends (lower is bolder)
};

// How a sprite name looks. A look may show an item picture on top of its
// shape (`picture`); scene sprites without a look draw as plain rectangles.
struct SpriteLook {
    UiShape shape = UiShape::Rect;
    glm::vec4 fill{1.0f};
    float radius = 0.0f;       // as a fraction of the shorter side
    float borderWidth = 0.0f;  // as a fraction of the shorter side
    glm::vec4 borderColour{0.0f};
    float lip = 0.0f;          // a raised key's lip under the face, as a fraction of the height
};

// Whether a look is drawn as held down (a pressed button).
enum class LookState { Released, Pressed };

// The look of a sprite name, or none for a name this build does not know.
std::optional<SpriteLook> spriteLook(std::string_view sprite);

// Where an item picture (or an icon) lies in its atlas, by sprite name, in
// texture coordinates; none when the name is not in that atlas.
using PictureLookup = std::function<std::optional<engine::Rect>(const std::string& sprite)>;

class UiDrawList {
public:
    std::vector<UiPrimitive> primitives;

    void add(const UiPrimitive& p) { primitives.push_back(p); }
    // Draws a look in `rect`. A look with a lip takes two primitives (the
    // lip, then the face) released and one pressed; the return value is how
    // far down the face moved from its released place (0 without a lip), so
    // what lies on it can follow.
    float addLook(const SpriteLook& look, engine::Rect rect, glm::vec4 tint, LookState state = LookState::Released);
    void addText(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                 engine::TextAlignment alignment, engine::Rect rect, bool shadow = true);
};

// The UI of the scene as it stands; `time` (seconds) blinks the caret. A
// sprite that `icons` knows draws as that icon, before any look of its name.
void buildSceneUi(UiDrawList& out, engine::Engine& engine, const FontAtlas& font, const PictureLookup& pictures,
                  double time, const PictureLookup& icons = {});

} // namespace frontend
