/*
 * The building blocks of the canvas: elements with a picture, text or click, and the pop-up frame
 * made from them. Positions are canvas coordinates with y growing upward, not offsets from the
 * parent, so a button and its label share one centre. Parts find each other by name: a button's
 * text is its name plus "Label", a pop-up's panel its name plus "Panel". Builders add contents to
 * the root that popup() returns; gatherPopupContents has to run after them to move those contents
 * onto the panel.
 */
#include "game/screens/SceneParts.h"

#include "gameplay/HudGoals.h"
#include "platform/UIOpenCloseAnimation.h"
#include "platform/ui/UIAnchor.h"
#include "platform/ui/UIElement.h"
#include "screens/TweenAutoStart.h"

#include <algorithm>
#include <map>

namespace game::parts {

engine::SpriteRef sprite(const std::string& name) {
    static std::map<std::string, engine::SpriteRef> cache;
    // The lookup adds an empty entry for a new name, which the next lines fill, so elements that
    // use the same name share one sprite for the life of the program.
    auto& s = cache[name];
    if (!s) s = engine::makeSprite(name);
    return s;
}

Object& uiObject(Object& parent, const std::string& name, vec2 centre, vec2 size, bool blocksPointer) {
    Object& o = parent.createChild(name);
    o.setPosition({centre, 0.0f});
    o.addComponentWith<engine::UIElement>([&](engine::UIElement& e) {
        e.size = size;
        e.raycastTarget = blocksPointer;
    });
    return o;
}

engine::Text& label(Object& parent, const std::string& name, vec2 centre, vec2 size, const std::string& text,
                    int fontSize, vec4 colour, engine::TextAlignment align) {
    Object& o = parent.createChild(name);
    o.setPosition({centre, 0.0f});
    return o.addComponentWith<engine::Text>([&](engine::Text& t) {
        t.size = size;
        // Text lets the pointer through; otherwise a button's label, as large as the button
        // itself, would take the clicks meant for the image under it.
        t.raycastTarget = false;
        t.text = text;
        t.fontSize = fontSize;
        t.color = colour;
        t.alignment = align;
    });
}

engine::Image& image(Object& parent, const std::string& name, vec2 centre, vec2 size, const std::string& spriteName,
                     vec4 colour, bool blocksPointer) {
    Object& o = parent.createChild(name);
    o.setPosition({centre, 0.0f});
    return o.addComponentWith<engine::Image>([&](engine::Image& i) {
        i.size = size;
        i.raycastTarget = blocksPointer;
        i.sprite = sprite(spriteName);
        i.color = colour;
    });
}

engine::Button& button(Object& parent, const std::string& name, vec2 centre, vec2 size, const std::string& spriteName,
                       const std::string& text, int fontSize) {
    engine::Image& img = image(parent, name, centre, size, spriteName, WHITE, true);
    engine::Button& b = img.object().addComponentWith<engine::Button>(
        [&](engine::Button& btn) { btn.targetGraphic = Handle<engine::Image>(img); });
    // An empty text makes no label at all, and such a button must not be passed to labelOf or
    // buttonIcon.
    if (!text.empty()) label(img.object(), name + "Label", centre, size, text, fontSize);
    return b;
}

engine::Text& labelOf(engine::Button& b) {
    // The result is dereferenced unchecked: the button needs a label and must still have the name
    // it was built with.
    return *b.object().findChild(b.object().name() + "Label")->getComponent<engine::Text>();
}

engine::Image& buttonIcon(engine::Button& b, const std::string& spriteName, IconPlace place) {
    // The face of a raised button is all but its bottom tenth (its lip).
    constexpr float LIP = 0.1f;
    constexpr float GAP = 6.0f;
    Object& o = b.object();
    const vec2 size = o.getComponent<engine::UIElement>()->size;
    // The centre moves up by half the lip to sit in the middle of the face: on a button 132 high
    // it rises 6.6 and the face is 118.8 high.
    const vec2 centre = vec2(o.position()) + vec2(0.0f, size.y * LIP * 0.5f);
    const float faceH = size.y * (1.0f - LIP);
    engine::Text& text = labelOf(b);
    const float textH = static_cast<float>(text.fontSize) * LINE_BOX;
    if (place == IconPlace::Above) {
        // Icon and text are stacked without a gap and centred as one block. On a 200 by 200 button
        // with textH 40, side is min(100, 128) = 100, so the block reaches 70 above and below the
        // centre, with the icon centred at +20 and the text at -50. The face must be taller than
        // the text plus 12, or the side falls to zero or below.
        const float side = std::min(size.x * 0.5f, faceH - textH - 2.0f * GAP);
        const float top = centre.y + (side + textH) * 0.5f;
        text.object().setPosition({centre.x, top - side - textH * 0.5f, 0.0f});
        text.size = {size.x - 2.0f * GAP, textH};
        return image(o, o.name() + "Icon", {centre.x, top - side * 0.5f}, {side, side}, spriteName);
    }
    // For a 320 by 132 button the icon is about 74 square and starts 148 left of the centre; the
    // text gets the remaining 216 or so, up to 148 right of it.
    const float side = faceH * 0.62f;
    const float left = centre.x - size.x * 0.5f + 2.0f * GAP;
    const float textLeft = left + side + GAP;
    const float right = centre.x + size.x * 0.5f - 2.0f * GAP;
    text.object().setPosition({(textLeft + right) * 0.5f, centre.y, 0.0f});
    text.size = {right - textLeft, faceH};
    return image(o, o.name() + "Icon", {left + side * 0.5f, centre.y}, {side, side}, spriteName);
}

void anchor(Object& o, vec2 designScreen, engine::UIAnchor::Edge vertical, bool stretch) {
    o.addComponentWith<engine::UIAnchor>([&](engine::UIAnchor& a) {
        a.designScreen = designScreen;
        // The position is read once, here, so the object must be placed before it is anchored.
        a.designPosition = glm::vec2(o.position());
        a.horizontal = engine::UIAnchor::Edge::Center;
        a.vertical = vertical;
        a.stretch = stretch;
    });
}

engine::Image& picture(Object& o, vec2 size, const std::string& spriteName) {
    return o.addComponentWith<engine::Image>([&](engine::Image& i) {
        i.size = size;
        i.raycastTarget = false;
        if (!spriteName.empty()) i.sprite = sprite(spriteName);
    });
}

engine::Text& caption(Object& o, vec2 size, int fontSize, const std::string& text, engine::TextAlignment align) {
    return o.addComponentWith<engine::Text>([&](engine::Text& t) {
        t.size = size;
        t.raycastTarget = false;
        t.fontSize = fontSize;
        t.text = text;
        t.alignment = align;
    });
}

Object& popup(Object& canvas, const std::string& name, vec2 screen, const std::string& title, float panelHeight,
              float panelWidth) {
    Object& blocker = uiObject(canvas, name, screen * 0.5f, screen, true);
    blocker.addComponentWith<engine::Image>([&](engine::Image& i) {
        i.size = screen;
        i.sprite = sprite("blank");
        i.color = DIM;
    });
    blocker.getComponent<engine::UIElement>()->raycastTarget = false; // the image blocks
    anchor(blocker, screen, MIDDLE, true);
    Object& panel = image(blocker, name + "Panel", screen * 0.5f, {panelWidth, panelHeight}, "panel", DARK, true).object();
    panel.addComponent<engine::UIOpenCloseAnimation>();
    panel.addComponentWith<TweenAutoStart>([](TweenAutoStart& t) { t.startOnEnanble = true; });
    label(panel, name + "Title", {screen.x * 0.5f, screen.y * 0.5f + panelHeight * 0.5f - 80.0f}, {820.0f, 90.0f},
          title, 56, GOLD);
    // The root starts hidden, and callers open the pop-up by activating this object, not the
    // panel.
    blocker.setActive(false);
    return blocker;
}

engine::Image& glowBehind(Object& group, engine::Button& button, const std::string& name,
                          const std::string& affordableSprite) {
    const engine::UIElement* face = button.object().getComponent<engine::UIElement>();
    // The glow is 36 larger than the button each way, so 18 shows on every side: 356 by 168 behind
    // a 320 by 132 button.
    engine::Image& glow =
        image(group, name, vec2(button.object().position()), face->size + vec2(36.0f), "button_green", GOLD);
    // Taking the button's index puts the glow just before it among the siblings, and so beneath
    // it. This needs the button to be a direct child of group.
    glow.object().setSiblingIndex(button.object().siblingIndex());
    glow.object().setActive(false);
    group.addComponentWith<AffordableGlow>([&](AffordableGlow& g) {
        g.button = Handle<engine::Button>(button);
        g.affordableSprite = affordableSprite;
        g.glow = Handle<engine::Image>(glow);
    });
    return glow;
}

void gatherPopupContents(Object& canvas) {
    for (std::size_t i = 0; i < canvas.childCount(); ++i) {
        Object& popupRoot = canvas.child(i);
        Object* panel = popupRoot.findChild(popupRoot.name() + "Panel");
        // Only a direct child with the panel's name and the open-close animation marks a pop-up;
        // the canvas's other children are left as they are.
        if (!panel || panel->parent() != &popupRoot || !panel->getComponent<engine::UIOpenCloseAnimation>()) continue;
        std::vector<Object*> contents;
        for (std::size_t k = 0; k < popupRoot.childCount(); ++k)
            if (Object& o = popupRoot.child(k); &o != panel && !o.getComponent<engine::UIAnchor>()) contents.push_back(&o);
        // Moved in a second pass, because reparenting during the walk would shift the indices and
        // skip children. Children with their own UIAnchor stay on the root.
        for (Object* o : contents) o->setParent(panel, true);
    }
}

Object& closer(Object& popupRoot, const std::string& name, vec2 centre, const std::string& text) {
    engine::Button& b = button(popupRoot, name, centre, {320.0f, 132.0f}, "button_grey", text);
    onClick(b, [p = Handle<Object>(popupRoot)] {
        if (p) p->setActive(false);
    });
    return b.object();
}

} // namespace game::parts
