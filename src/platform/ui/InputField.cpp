/*
 * Holds a field's text and mirrors it to the label. setText and backspace both end in showText;
 * type and awake go through setText, which cuts to the limit, while backspace only shortens and
 * needs no cut.
 */
#include "platform/ui/InputField.h"

namespace engine {

namespace {
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0u) == 0x80u; }
} // namespace

std::size_t countCharacters(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!isContinuationByte(c)) ++n;
    return n;
}

std::string_view firstCharacters(std::string_view text, std::size_t limit) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(text[i])) continue;
        // Cuts where the first character beyond the limit starts, so no character is split: "éa"
        // with limit 1 keeps both bytes of "é".
        if (seen == limit) return text.substr(0, i);
        ++seen;
    }
    return text;
}

void InputField::setText(std::string text) {
    if (characterLimit > 0) text = std::string(firstCharacters(text, static_cast<std::size_t>(characterLimit)));
    _text = std::move(text);
    showText();
}

void InputField::type(std::string_view typed) {
    if (!_focused) return;
    setText(_text + std::string(typed));
}

void InputField::backspace() {
    if (!_focused || _text.empty()) return;
    // Steps back over continuation bytes to the last character's first byte.
    std::size_t end = _text.size() - 1;
    while (end > 0 && isContinuationByte(_text[end])) --end;
    _text.erase(end);
    showText();
}

void InputField::awake() { setText(std::move(_text)); }

void InputField::showText() {
    if (Text* label = textComponent.get()) label->text = _text;
}

} // namespace engine
