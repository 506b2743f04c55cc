#include "frontend/UiDrawList.h"

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace frontend {

namespace {

using glm::vec4;

// Radius and border are fractions, which addLook multiplies by the shorter side of the drawn face,
// so a look keeps its proportions at any size.
SpriteLook rounded(vec4 fill, float radius = 0.22f, float border = 0.0f, vec4 borderColour = vec4(0.0f)) {
    return SpriteLook{UiShape::Rounded, fill, radius, border, borderColour};
}

// A raised key: a rounded face on a lip `lip` of its height.
SpriteLook key(vec4 fill, float lip, float radius = 0.25f, float border = 0.03f, vec4 borderColour = vec4(0.0f, 0.0f, 0.0f, 0.3f)) {
    SpriteLook l{UiShape::Rounded, fill, radius, border, borderColour};
    l.lip = lip;
    return l;
}

SpriteLook keyCircle(vec4 fill, float lip, float border, vec4 borderColour) {
    SpriteLook l{UiShape::Circle, fill, 0.0f, border, borderColour};
    l.lip = lip;
    return l;
}

// The lip of a button is a tenth of its height: about 3 window pixels on a
// 360 pixel wide phone, enough to read as a key.
constexpr float BUTTON_LIP = 0.1f;
// How much darker the lip is than the face.
constexpr float LIP_SHADE = 0.62f;

const std::map<std::string, SpriteLook, std::less<>>& looks() {
    static const std::map<std::string, SpriteLook, std::less<>> table = {
        {"blank", SpriteLook{}},
        {"line", SpriteLook{}},
        {"panel", key(vec4(1.0f), 0.012f, 0.06f, 0.008f, vec4(1.0f, 0.85f, 0.25f, 0.9f))},
        {"field", rounded(vec4(1.0f), 0.3f, 0.05f, vec4(0.3f, 0.3f, 0.35f, 1.0f))},
        {"bar", rounded(vec4(1.0f), 0.5f)},
        {"item_frame", key(vec4(0.15f, 0.17f, 0.24f, 0.85f), 0.04f, 0.12f, 0.02f, vec4(1.0f, 1.0f, 1.0f, 0.35f))},
        {"button_green", key(vec4(0.3f, 0.78f, 0.34f, 1.0f), BUTTON_LIP)},
        {"button_grey", key(vec4(0.52f, 0.55f, 0.6f, 1.0f), BUTTON_LIP)},
        {"button_blue", key(vec4(0.24f, 0.55f, 0.95f, 1.0f), BUTTON_LIP)},
        {"button_pink", key(vec4(0.95f, 0.42f, 0.65f, 1.0f), BUTTON_LIP)},
        {"button_orange", key(vec4(1.0f, 0.58f, 0.15f, 1.0f), BUTTON_LIP)},
        {"button_video", key(vec4(0.65f, 0.33f, 0.92f, 1.0f), BUTTON_LIP)},
        {"button_lift", keyCircle(vec4(0.93f, 0.22f, 0.22f, 1.0f), 0.06f, 0.045f, vec4(1.0f, 1.0f, 1.0f, 0.85f))},
        {"offer_x2", key(vec4(0.98f, 0.72f, 0.1f, 1.0f), BUTTON_LIP, 0.3f)},
        {"offer_auto", key(vec4(0.2f, 0.76f, 0.82f, 1.0f), BUTTON_LIP, 0.3f)},
        {"offer_dual", key(vec4(0.93f, 0.36f, 0.3f, 1.0f), BUTTON_LIP, 0.3f)},
        {"icon_money", SpriteLook{UiShape::Circle, vec4(1.0f, 0.8f, 0.15f, 1.0f), 0.0f, 0.12f, vec4(0.85f, 0.55f, 0.05f, 1.0f)}},
        {"icon_muscle", SpriteLook{UiShape::Circle, vec4(0.95f, 0.45f, 0.35f, 1.0f), 0.0f, 0.12f, vec4(0.7f, 0.2f, 0.15f, 1.0f)}},
        {"badge_red", SpriteLook{UiShape::Circle, vec4(0.9f, 0.15f, 0.15f, 1.0f), 0.0f, 0.08f, vec4(1.0f)}},
        {"badge_dark", SpriteLook{UiShape::Circle, vec4(0.1f, 0.1f, 0.14f, 0.85f)}},
        {"badge", rounded(vec4(0.1f, 0.1f, 0.12f, 0.8f), 0.5f)},
        {"star_off", SpriteLook{UiShape::Star, vec4(0.35f, 0.35f, 0.4f, 1.0f)}},
        {"star_on", SpriteLook{UiShape::Star, vec4(1.0f, 0.8f, 0.15f, 1.0f)}},
        {"cell_lock", key(vec4(0.2f, 0.2f, 0.24f, 1.0f), 0.06f, 0.12f, 0.02f)},
        {"cell_owned", key(vec4(0.25f, 0.4f, 0.7f, 1.0f), 0.06f, 0.12f, 0.02f)},
        {"cell_equipped", key(vec4(0.25f, 0.65f, 0.35f, 1.0f), 0.06f, 0.12f, 0.02f)},
        {"row_back", rounded(vec4(1.0f, 1.0f, 1.0f, 0.07f), 0.16f, 0.012f, vec4(1.0f, 1.0f, 1.0f, 0.12f))},
        // A timer's rim: its radius field is the rim's thickness.
        {"ring", SpriteLook{UiShape::Ring, vec4(1.0f), 0.13f}},
        {"cell_next", rounded(vec4(0.3f, 0.78f, 0.34f, 0.18f), 0.12f, 0.04f, vec4(0.4f, 0.95f, 0.45f, 1.0f))},
        {"cell_selected", rounded(vec4(0.0f), 0.12f, 0.035f, vec4(1.0f, 0.85f, 0.2f, 1.0f))},
    };
    return table;
}

// `fraction` is the share of the whole size taken away, half on each side: 0.06 turns a width of
// 100 into 94 around the same centre.
engine::Rect shrink(engine::Rect r, float fraction) {
    const glm::vec2 d = (r.max - r.min) * fraction * 0.5f;
    return {r.min + d, r.max - d};
}

} // namespace

// An unknown name gives nullopt, so a caller can tell it from a plain look such as "blank";
// buildSceneUi falls back to a default look.
std::optional<SpriteLook> spriteLook(std::string_view sprite) {
    const auto& t = looks();
    auto it = t.find(sprite);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

// Returns how far the face has moved down, for the caller to move what lies on it. That is zero
// for a released, flat or invisible look.
float UiDrawList::addLook(const SpriteLook& look, engine::Rect rect, glm::vec4 tint, LookState state) {
    UiPrimitive p;
    p.colour = look.fill * tint;
    p.shape = look.shape;
    p.borderColour = look.borderColour;
    p.borderColour.a *= tint.a;
    // Both must be transparent to skip the drawing: "cell_selected" has a clear fill and is seen
    // by its border alone.
    if (p.colour.a <= 0.0f && p.borderColour.a <= 0.0f) return 0.0f;
    const bool raised = look.lip > 0.0f && (look.shape == UiShape::Rounded || look.shape == UiShape::Circle);
    // For a rect from y 0 to 100 and a lip of 0.1, the released face covers 10 to 100 and the
    // pressed one 0 to 90. The face keeps its height of 90 and slides by 10.
    const float lip = raised ? look.lip * rect.height() : 0.0f;
    // Released, the face stands on the lip; pressed, it sits where the lip was.
    const engine::Rect face = !raised ? rect
                              : state == LookState::Pressed ? engine::Rect{rect.min, {rect.max.x, rect.max.y - lip}}
                                                            : engine::Rect{{rect.min.x, rect.min.y + lip}, rect.max};
    // Taken from the face and not the whole rect, so the corners and border do not change between
    // the two states.
    const float shorter = std::min(face.width(), face.height());
    p.rect = face;
    p.radius = look.radius * shorter;
    p.borderWidth = look.borderWidth * shorter;
    if (raised) {
        if (state == LookState::Released) {
            // Copied before the face's shape becomes KeyFace or KeyCircle, so the lip keeps the
            // plain outline. It is added first so that the face covers all but its lowest strip.
            UiPrimitive under = p;
            under.rect = {rect.min, {rect.max.x, rect.max.y - lip}};
            under.colour = vec4(glm::vec3(p.colour) * LIP_SHADE, p.colour.a);
            under.borderWidth = 0.0f;
            add(under);
        } else {
            // The pressed face hides the lip completely, so no second primitive is added; a
            // slightly darker colour marks the state.
            p.colour = vec4(glm::vec3(p.colour) * 0.9f, p.colour.a);
        }
        p.shape = look.shape == UiShape::Circle ? UiShape::KeyCircle : UiShape::KeyFace;
    }
    add(p);
    return state == LookState::Pressed ? lip : 0.0f;
}

void UiDrawList::addText(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                         engine::TextAlignment alignment, engine::Rect rect, bool shadow) {
    const auto quads = layoutText(font, runs, fontSize, alignment, rect);
    // Each glyph is drawn over its box grown by the field's pad, so the
    // shadow's wider ink and the edge's smoothing are never cut off. The
    // shadow is the glyph made bolder, dropped below it.
    auto emit = [&](glm::vec2 offset, bool asShadow) {
        for (const GlyphQuad& q : quads) {
            UiPrimitive p;
            // The screen box grows by `pad` and the atlas box below by `uvPad`; the two must go
            // together or the glyph would be stretched.
            p.rect = {q.min + offset - glm::vec2(q.pad), q.max + offset + glm::vec2(q.pad)};
            p.shape = UiShape::Glyph;
            // v runs down the atlas while y runs up the screen.
            p.uvMin = {q.uvMin.x - q.uvPad, q.uvMin.y + q.uvPad};
            p.uvMax = {q.uvMax.x + q.uvPad, q.uvMax.y - q.uvPad};
            // The shadow's opacity follows the glyph's, so fading text takes its shadow with it:
            // at alpha 0.5 the shadow has 0.3.
            p.colour = asShadow ? vec4(0.05f, 0.04f, 0.1f, 0.6f * q.colour.a) : q.colour;
            p.edge = asShadow ? 0.36f : 0.5f;
            if (p.colour.a > 0.0f) add(p);
        }
    };
    // A whole pass of shadows comes before the letters, so one letter's shadow cannot fall on its
    // neighbour. At font size 30 the shadow drops 2.1 pixels.
    if (shadow) emit({0.0f, -fontSize * 0.07f}, true);
    emit({0.0f, 0.0f}, false);
}

void buildSceneUi(UiDrawList& out, engine::Engine& engine, const FontAtlas& font, const PictureLookup& pictures,
                  double time, const PictureLookup& icons) {
    const engine::EventSystem* events = engine.findObjectOfType<engine::EventSystem>();
    const engine::Button* pressed = events ? events->pressedButton() : nullptr;

    // Input fields by the label that shows their text.
    std::unordered_map<const engine::Text*, const engine::InputField*> fields;
    for (const engine::InputField* f : engine.findObjectsOfType<engine::InputField>())
        if (const engine::Text* t = f->textComponent.get()) fields[t] = f;

    // Draws an image `drop` pixels down; returns how far what lies on it
    // moves down with it (a pressed key's face).
    auto drawImage = [&](const engine::Image& img, float drop) -> float {
        if (img.color.a <= 0.0f) return 0.0f;
        engine::Rect rect = img.screenRect();
        rect.min.y -= drop;
        rect.max.y -= drop;
        const float fill = img.fillAmount();
        if (fill <= 0.0f) return 0.0f;
        const std::string name = img.sprite ? img.sprite->name : std::string();
        std::optional<engine::Rect> picture = icons ? icons(name) : std::nullopt;
        const bool icon = picture.has_value();
        if (!picture && pictures) picture = pictures(name);
        SpriteLook look = spriteLook(name).value_or(SpriteLook{});
        // The state of a button changes the colour as drawn (the look's
        // colour times the image's tint), so a green button greys too.
        glm::vec4 colour = (picture ? vec4(1.0f) : look.fill) * img.color;
        const engine::Button* button = img.object().getComponent<engine::Button>();
        if (button && button->targetGraphic.get() != &img) button = nullptr;
        const bool held = button && button->interactable && button == pressed;
        if (button && !button->interactable) {
            const float grey = (colour.r + colour.g + colour.b) / 3.0f * 0.7f;
            colour = vec4(glm::mix(glm::vec3(colour), glm::vec3(grey), 0.8f), colour.a * 0.85f);
        } else if (held && (picture || look.lip <= 0.0f)) {
            colour = vec4(glm::vec3(colour) * 0.75f, colour.a);
            rect = shrink(rect, 0.06f);
        }
        if (!picture && look.shape == UiShape::Ring) {
            // A ring shows its fill as the share of its turn, not a cut.
            look.fill = colour;
            out.addLook(look, rect, vec4(1.0f));
            if (!out.primitives.empty() && out.primitives.back().shape == UiShape::Ring) out.primitives.back().edge = fill;
            return 0.0f;
        }
        const float fullWidth = rect.width();
        if (fill < 1.0f) rect.max.x = rect.min.x + fullWidth * fill;
        if (picture) {
            UiPrimitive p;
            p.rect = rect;
            p.shape = icon ? UiShape::Icon : UiShape::Picture;
            p.colour = colour;
            p.uvMin = picture->min;
            p.uvMax = {picture->min.x + picture->width() * fill, picture->max.y};
            out.add(p);
            return 0.0f;
        }
        look.fill = colour;
        look.borderColour.a *= img.color.a;
        return out.addLook(look, rect, vec4(1.0f), held ? LookState::Pressed : LookState::Released);
    };

    auto drawText = [&](const engine::Text& text, float drop) {
        engine::Rect rect = text.screenRect();
        rect.min.y -= drop;
        rect.max.y -= drop;
        const float size = static_cast<float>(text.fontSize) * text.object().lossyScale().y;
        auto it = fields.find(&text);
        const engine::InputField* field = it == fields.end() ? nullptr : it->second;
        if (field && field->showsPlaceholder()) {
            glm::vec4 dim = text.color;
            dim.a *= 0.45f;
            out.addText(font, {engine::TextRun{field->placeholder, dim}}, size, text.alignment, rect, false);
            return;
        }
        const auto runs = text.runs();
        const FittedText fitted = fitText(font, runs, size, rect);
        out.addText(font, fitted.runs, fitted.fontSize, text.alignment, rect, !field);
        if (field && field->isFocused() && std::fmod(time, 1.0) < 0.6) {
            // The caret stands after the text, as tall as the font.
            const float width = font.measure(text.displayedText(), size);
            float x = rect.center().x + width * 0.5f;
            using A = engine::TextAlignment;
            if (text.alignment == A::UpperLeft || text.alignment == A::MiddleLeft || text.alignment == A::LowerLeft)
                x = rect.min.x + width;
            UiPrimitive caret;
            caret.rect = {{x + 2.0f, rect.center().y - size * 0.5f}, {x + 2.0f + std::max(2.0f, size * 0.07f), rect.center().y + size * 0.5f}};
            caret.colour = text.color;
            out.add(caret);
        }
    };

    // `drop` is how far a pressed key above has moved its face down: its
    // labels and icons move with it. It changes only the drawing, never the
    // objects' places or what a tap hits.
    std::function<void(const engine::Object&, float)> walk = [&](const engine::Object& o, float drop) {
        if (!o.activeInHierarchy() || o.destroyPending()) return;
        float below = drop;
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            const engine::Component& c = o.component(i);
            if (auto* img = dynamic_cast<const engine::Image*>(&c)) below += drawImage(*img, drop);
            else if (auto* text = dynamic_cast<const engine::Text*>(&c)) drawText(*text, drop);
        }
        for (std::size_t i = 0; i < o.childCount(); ++i) walk(o.child(i), below);
    };
    for (std::size_t i = 0; i < engine.rootCount(); ++i) walk(engine.root(i), 0.0f);
}

} // namespace frontend
