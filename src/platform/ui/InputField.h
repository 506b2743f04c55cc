#pragma once
// A one-line text input: the typed text, shown by a text label, with a
// placeholder hint while it is empty. The event system focuses the field
// when the pointer presses on it and takes the focus away on a press
// anywhere else; while focused, typed text (from the keyboard of the
// platform, a script or a test) is appended.
//
// The character limit counts characters (UTF-8 code points), not bytes;
// 0 means no limit. Every way of changing the text keeps it within the
// limit, cutting off what is beyond it.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ui/Text.h"

#include <string>
#include <string_view>

namespace engine {

class InputField : public Behaviour<InputField> {
public:
    std::string placeholder; // hint shown while the text is empty
    int characterLimit = 0;
    // The label that shows the text; it is kept equal to `text()` from the
    // moment the field awakes.
    Handle<Text> textComponent;

    const std::string& text() const { return _text; }
    void setText(std::string text);

    // What the field shows: the text, or the placeholder while the text is
    // empty and the field is not focused.
    bool showsPlaceholder() const { return _text.empty() && !_focused; }

    bool isFocused() const { return _focused; }
    void focus() { _focused = true; }
    void unfocus() { _focused = false; }

    // Typing while focused: appends `typed` within the limit; ignored when
    // the field is not focused.
    void type(std::string_view typed);
    // Removes the last character while focused.
    void backspace();

    void remapReferences(const ReferenceMap& map) override { map.remap(textComponent); }

protected:
    void awake() override;
    void onDisable() override { _focused = false; }

private:
    void showText();

    std::string _text;
    bool _focused = false;
};

// The number of characters (UTF-8 code points) of a text.
std::size_t countCharacters(std::string_view text);
// The text cut after its first `limit` characters.
std::string_view firstCharacters(std::string_view text, std::size_t limit);

} // namespace engine
