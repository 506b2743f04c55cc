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

SpriteLook rounded(vec4 fill, float radius = 0.22f, float border = 0.0f, vec4 borderColour = vec4(0.0f)) {
    return SpriteLook{UiShape::Rounded, fill, radius, border, borderColour};
}

const vec4 OUTLINE{0.0f, 0.0f, 0.0f, 0.35f};

const std::map<std::string, SpriteLook, std::less<>>& looks() {
    static const std::map<std::string, SpriteLook, std::less<>> table = {
        {"blank", SpriteLook{}},
        {"line", SpriteLook{}},
        {"panel", rounded(vec4(1.0f), 0.06f, 0.008f, vec4(1.0f, 0.85f, 0.25f, 0.9f))},
        {"field", rounded(vec4(1.0f), 0.3f, 0.05f, vec4(0.3f, 0.3f, 0.35f, 1.0f))},
        {"bar", rounded(vec4(1.0f), 0.5f)},
        {"item_frame", rounded(vec4(0.15f, 0.17f, 0.24f, 0.85f), 0.12f, 0.02f, vec4(1.0f, 1.0f, 1.0f, 0.35f))},
        {"button_green", rounded(vec4(0.25f, 0.72f, 0.32f, 1.0f), 0.25f, 0.04f, OUTLINE)},
        {"button_grey", rounded(vec4(0.48f, 0.5f, 0.54f, 1.0f), 0.25f, 0.04f, OUTLINE)},
        {"button_blue", rounded(vec4(0.22f, 0.5f, 0.9f, 1.0f), 0.25f, 0.04f, OUTLINE)},
        {"button_pink", rounded(vec4(0.92f, 0.4f, 0.62f, 1.0f), 0.25f, 0.04f, OUTLINE)},
        {"button_orange", rounded(vec4(0.96f, 0.55f, 0.15f, 1.0f), 0.25f, 0.04f, OUTLINE)},
        {"button_video", rounded(vec4(0.62f, 0.3f, 0.88f, 1.0f), 0.25f, 0.04f, OUTLINE)},
        {"button_lift", SpriteLook{UiShape::Circle, vec4(0.9f, 0.2f, 0.2f, 1.0f), 0.0f, 0.05f, vec4(1.0f, 1.0f, 1.0f, 0.8f)}},
        {"offer_x2", rounded(vec4(0.95f, 0.7f, 0.1f, 1.0f), 0.3f, 0.04f, OUTLINE)},
        {"offer_auto", rounded(vec4(0.2f, 0.75f, 0.8f, 1.0f), 0.3f, 0.04f, OUTLINE)},
        {"offer_dual", rounded(vec4(0.9f, 0.35f, 0.3f, 1.0f), 0.3f, 0.04f, OUTLINE)},
        {"icon_money", SpriteLook{UiShape::Circle, vec4(1.0f, 0.8f, 0.15f, 1.0f), 0.0f, 0.12f, vec4(0.85f, 0.55f, 0.05f, 1.0f)}},
        {"icon_muscle", SpriteLook{UiShape::Circle, vec4(0.95f, 0.45f, 0.35f, 1.0f), 0.0f, 0.12f, vec4(0.7f, 0.2f, 0.15f, 1.0f)}},
        {"badge_red", SpriteLook{UiShape::Circle, vec4(0.9f, 0.15f, 0.15f, 1.0f), 0.0f, 0.08f, vec4(1.0f)}},
        {"badge", rounded(vec4(0.1f, 0.1f, 0.12f, 0.8f), 0.5f)},
        {"hand", SpriteLook{UiShape::Circle, vec4(0.98f, 0.85f, 0.7f, 0.9f), 0.0f, 0.1f, vec4(0.3f, 0.2f, 0.15f, 0.9f)}},
        {"star_off", SpriteLook{UiShape::Star, vec4(0.35f, 0.35f, 0.4f, 1.0f)}},
        {"star_on", SpriteLook{UiShape::Star, vec4(1.0f, 0.8f, 0.15f, 1.0f)}},
        {"cell_lock", rounded(vec4(0.2f, 0.2f, 0.24f, 1.0f), 0.12f, 0.02f, OUTLINE)},
        {"cell_owned", rounded(vec4(0.25f, 0.4f, 0.7f, 1.0f), 0.12f, 0.02f, OUTLINE)},
        {"cell_equipped", rounded(vec4(0.25f, 0.65f, 0.35f, 1.0f), 0.12f, 0.02f, OUTLINE)},
        {"cell_selected", rounded(vec4(0.0f), 0.12f, 0.035f, vec4(1.0f, 0.85f, 0.2f, 1.0f))},
    };
    return table;
}

engine::Rect shrink(engine::Rect r, float fraction) {
    const glm::vec2 d = (r.max - r.min) * fraction * 0.5f;
    return {r.min + d, r.max - d};
}

} // namespace

std::optional<SpriteLook> spriteLook(std::string_view sprite) {
    const auto& t = looks();
    auto it = t.find(sprite);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

void UiDrawList::addLook(const SpriteLook& look, engine::Rect rect, glm::vec4 tint) {
    UiPrimitive p;
    p.rect = rect;
    p.colour = look.fill * tint;
    p.shape = look.shape;
    const float shorter = std::min(rect.width(), rect.height());
    p.radius = look.radius * shorter;
    p.borderWidth = look.borderWidth * shorter;
    p.borderColour = look.borderColour;
    p.borderColour.a *= tint.a;
    if (p.colour.a <= 0.0f && p.borderColour.a <= 0.0f) return;
    add(p);
}

void UiDrawList::addText(const FontAtlas& font, const std::vector<engine::TextRun>& runs, float fontSize,
                         engine::TextAlignment alignment, engine::Rect rect, bool shadow) {
    const auto quads = layoutText(font, runs, fontSize, alignment, rect);
    auto emit = [&](glm::vec2 offset, bool asShadow) {
        for (const GlyphQuad& q : quads) {
            UiPrimitive p;
            p.rect = {q.min + offset, q.max + offset};
            p.shape = UiShape::Glyph;
            p.uvMin = q.uvMin;
            p.uvMax = q.uvMax;
            p.colour = asShadow ? vec4(0.0f, 0.0f, 0.0f, 0.45f * q.colour.a) : q.colour;
            if (p.colour.a > 0.0f) add(p);
        }
    };
    if (shadow) emit({fontSize * 0.05f, -fontSize * 0.05f}, true);
    emit({0.0f, 0.0f}, false);
}

void buildSceneUi(UiDrawList& out, engine::Engine& engine, const FontAtlas& font, const PictureLookup& pictures,
                  double time) {
    const engine::EventSystem* events = engine.findObjectOfType<engine::EventSystem>();
    const engine::Button* pressed = events ? events->pressedButton() : nullptr;

    // Input fields by the label that shows their text.
    std::unordered_map<const engine::Text*, const engine::InputField*> fields;
    for (const engine::InputField* f : engine.findObjectsOfType<engine::InputField>())
        if (const engine::Text* t = f->textComponent.get()) fields[t] = f;

    auto drawImage = [&](const engine::Image& img) {
        if (img.color.a <= 0.0f) return;
        engine::Rect rect = img.screenRect();
        const float fill = img.fillAmount();
        if (fill <= 0.0f) return;
        const std::string name = img.sprite ? img.sprite->name : std::string();
        const std::optional<engine::Rect> picture = pictures ? pictures(name) : std::nullopt;
        SpriteLook look = spriteLook(name).value_or(SpriteLook{});
        // The state of a button changes the colour as drawn (the look's
        // colour times the image's tint), so a green button greys too.
        glm::vec4 colour = (picture ? vec4(1.0f) : look.fill) * img.color;
        const engine::Button* button = img.object().getComponent<engine::Button>();
        if (button && button->targetGraphic.get() != &img) button = nullptr;
        if (button && !button->interactable) {
            const float grey = (colour.r + colour.g + colour.b) / 3.0f * 0.7f;
            colour = vec4(glm::mix(glm::vec3(colour), glm::vec3(grey), 0.8f), colour.a * 0.85f);
        } else if (button && button == pressed) {
            colour = vec4(glm::vec3(colour) * 0.75f, colour.a);
            rect = shrink(rect, 0.06f);
        }
        const float fullWidth = rect.width();
        if (fill < 1.0f) rect.max.x = rect.min.x + fullWidth * fill;
        if (picture) {
            UiPrimitive p;
            p.rect = rect;
            p.shape = UiShape::Picture;
            p.colour = colour;
            p.uvMin = picture->min;
            p.uvMax = {picture->min.x + picture->width() * fill, picture->max.y};
            out.add(p);
            return;
        }
        look.fill = colour;
        look.borderColour.a *= img.color.a;
        out.addLook(look, rect, vec4(1.0f));
    };

    auto drawText = [&](const engine::Text& text) {
        const engine::Rect rect = text.screenRect();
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
        out.addText(font, runs, size, text.alignment, rect, !field);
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

    std::function<void(const engine::Object&)> walk = [&](const engine::Object& o) {
        if (!o.activeInHierarchy() || o.destroyPending()) return;
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            const engine::Component& c = o.component(i);
            if (auto* img = dynamic_cast<const engine::Image*>(&c)) drawImage(*img);
            else if (auto* text = dynamic_cast<const engine::Text*>(&c)) drawText(*text);
        }
        for (std::size_t i = 0; i < o.childCount(); ++i) walk(o.child(i));
    };
    for (std::size_t i = 0; i < engine.rootCount(); ++i) walk(engine.root(i));
}

} // namespace frontend
