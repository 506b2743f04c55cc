#pragma once
// Small builders for the UI parts of test scenes: a named child object with
// a label, an image, or a button whose target graphic is its own image.

#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace testsupport {

inline engine::Text& addText(engine::Object& parent, const std::string& name) {
    return parent.createChild(name).addComponent<engine::Text>();
}

inline engine::Image& addImage(engine::Object& parent, const std::string& name) {
    return parent.createChild(name).addComponent<engine::Image>();
}

inline engine::Button& addButton(engine::Object& parent, const std::string& name) {
    engine::Object& o = parent.createChild(name);
    engine::Image& image = o.addComponent<engine::Image>();
    engine::Button& button = o.addComponent<engine::Button>();
    button.targetGraphic = engine::Handle<engine::Image>(image);
    return button;
}

} // namespace testsupport
