#pragma once
// The building blocks every screen of the scene is made of: named UI
// objects placed by their centre in screen pixels, labels, images, buttons
// with their <name>Label child, anchors to the screen's edges, and pop-ups.
// One look for the whole game: the colours and the sprite cache live here.

#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnchor.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <utility>

namespace game::parts {

// What every screen's builder names.
using engine::Handle;
using engine::Object;
using glm::vec2;
using glm::vec4;

// Colours are RGBA.
inline constexpr glm::vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 GOLD{1.0f, 0.85f, 0.25f, 1.0f};
inline constexpr glm::vec4 DARK{0.08f, 0.09f, 0.12f, 0.88f};
inline constexpr glm::vec4 DIM{0.0f, 0.0f, 0.0f, 0.55f};

// A label's font size is its em; one line of the game's font (Dosis) is a
// little over 1.26 em from ascent to descent, the height a one-line label's
// box needs.
inline constexpr float LINE_BOX = 1.27f;

inline constexpr auto BOTTOM = engine::UIAnchor::Edge::Start;
inline constexpr auto MIDDLE = engine::UIAnchor::Edge::Center;
inline constexpr auto TOP = engine::UIAnchor::Edge::End;

// Sprites are named; the renderer resolves the names. One sprite a name.
engine::SpriteRef sprite(const std::string& name);

// A child with a UI element of `size` at `centre`.
engine::Object& uiObject(engine::Object& parent, const std::string& name, glm::vec2 centre, glm::vec2 size,
                         bool blocksPointer = false);
engine::Text& label(engine::Object& parent, const std::string& name, glm::vec2 centre, glm::vec2 size,
                    const std::string& text, int fontSize, glm::vec4 colour = WHITE,
                    engine::TextAlignment align = engine::TextAlignment::MiddleCenter);
engine::Image& image(engine::Object& parent, const std::string& name, glm::vec2 centre, glm::vec2 size,
                     const std::string& spriteName, glm::vec4 colour = WHITE, bool blocksPointer = false);
// A button: an image that takes the pointer, a Button, and (for a non-empty
// text) a label child named <name>Label.
engine::Button& button(engine::Object& parent, const std::string& name, glm::vec2 centre, glm::vec2 size,
                       const std::string& spriteName, const std::string& text, int fontSize = 44);
// The <name>Label child of a button made by `button`.
engine::Text& labelOf(engine::Button& b);

// Where a button's icon stands: above its label, or at its left end.
enum class IconPlace { Above, Left };
// Gives a button made by `button` the icon `spriteName` as a child named
// <name>Icon that never takes the pointer, and moves its label beside the
// icon; both stay on the button's face, clear of its lip.
engine::Image& buttonIcon(engine::Button& b, const std::string& spriteName, IconPlace place);

// Keeps `o` at its distance from an edge or the centre of the screen when
// the screen is not the layout's size (see UIAnchor).
void anchor(engine::Object& o, glm::vec2 designScreen, engine::UIAnchor::Edge vertical, bool stretch = false);

template <class F>
void onClick(engine::Button& b, F&& fn) {
    b.onClick().addListener(std::forward<F>(fn));
}

// A pop-up: a dimmed full-screen blocker with its panel <name>Panel and the
// title <name>Title, hidden at start, with the opening animation each time
// it is shown.
engine::Object& popup(engine::Object& canvas, const std::string& name, glm::vec2 screen, const std::string& title,
                      float panelHeight,
                      float panelWidth = 900.0f);
// A glow named `name` behind `button` (a child of `group` drawn just before
// it), pulsing while the button shows `affordableSprite` and takes taps.
engine::Image& glowBehind(engine::Object& group, engine::Button& button, const std::string& name,
                          const std::string& affordableSprite);

// Moves what each pop-up of `canvas` holds (its rows, texts and buttons)
// under its panel, in the same order and at the same place, so the panel's
// opening and closing animation scales the whole panel as one. The scene
// calls it once every pop-up is built.
void gatherPopupContents(engine::Object& canvas);
// Parts of a template (a pool's icon, a bag cell), on `o` itself, placed
// by their owner: a picture and a text that never take the pointer.
engine::Image& picture(engine::Object& o, glm::vec2 size, const std::string& spriteName);
engine::Text& caption(engine::Object& o, glm::vec2 size, int fontSize, const std::string& text = "",
                      engine::TextAlignment align = engine::TextAlignment::MiddleCenter);

// A button of a pop-up that hides it.
engine::Object& closer(engine::Object& popupRoot, const std::string& name, glm::vec2 centre,
                       const std::string& text = "CLOSE");

} // namespace game::parts
