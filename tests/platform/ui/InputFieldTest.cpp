// The text input field: its text, the character limit and typing.
#include "platform/Engine.h"
#include "platform/ui/InputField.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Checks how an input field limits its text, copies it to a label and accepts typing only while
// focused. make() builds a field with a label as its child, and the tests then call setText, type
// and backspace directly. No frame is run, so the field and its label must be up to date as soon
// as a call returns.
class InputFieldTest : public ::testing::Test {
protected:
    InputField& make(int limit, std::string startText = "") {
        Object& o = engine.createObject("input");
        Text& label = engine.createObject("text", &o).addComponent<Text>();
        return o.addComponentWith<InputField>([&](InputField& f) {
            // The limit is set before the text, so that it already applies to the starting text.
            f.characterLimit = limit;
            f.setText(std::move(startText)); // before the label is known: awake shows it
            f.textComponent = label;
        });
    }
    Engine engine;
};

TEST_F(InputFieldTest, TextIsKeptWithinTheCharacterLimit) {
    struct Case {
        const char* name;
        int limit;
        std::string text;
        std::string kept;
    };
    // A limit of 0 means no limit. Characters are counted, not bytes: "Zoë" is three characters
    // but four bytes in UTF-8, so a cut after three bytes would split the ë.
    const Case cases[] = {
        {"no limit", 0, "Arnold Strong", "Arnold Strong"},
        {"under the limit", 8, "Ann", "Ann"},
        {"exactly the limit", 3, "Ann", "Ann"},
        {"over the limit", 4, "Arnold", "Arno"},
        {"characters, not bytes", 3, "Zoë Li", "Zoë"},
        {"multibyte at the cut", 2, "ÅÖÄ", "ÅÖ"},
        {"empty", 5, "", ""},
    };
    for (const Case& c : cases) {
        InputField& f = make(c.limit);
        f.setText(c.text);
        EXPECT_EQ(f.text(), c.kept) << c.name;
        EXPECT_EQ(f.textComponent->text, c.kept) << c.name;
    }
}

TEST_F(InputFieldTest, LabelShowsTheStartingTextFromAwake) {
    InputField& f = make(0, "Player");
    EXPECT_EQ(f.textComponent->text, "Player");
    EXPECT_FALSE(f.showsPlaceholder());
    f.setText("");
    EXPECT_TRUE(f.showsPlaceholder());
}

TEST_F(InputFieldTest, TypingNeedsTheFocusAndStopsAtTheLimit) {
    InputField& f = make(5);
    f.type("Bob");
    EXPECT_EQ(f.text(), "") << "not focused";

    f.focus();
    // Focus alone hides the placeholder; the text is still empty here.
    EXPECT_FALSE(f.showsPlaceholder());
    f.type("Bob");
    // Three of the five characters are used, so only "by" still fits.
    f.type("bysaurus");
    EXPECT_EQ(f.text(), "Bobby");
    f.backspace();
    f.backspace();
    EXPECT_EQ(f.text(), "Bob");
    f.type("ë");
    f.backspace();
    EXPECT_EQ(f.text(), "Bob") << "a backspace removes a whole character";

    f.object().setActive(false);
    EXPECT_FALSE(f.isFocused()) << "a hidden field loses the focus";
    // Without focus a backspace is ignored, just like typing.
    f.backspace();
    EXPECT_EQ(f.text(), "Bob");
}

} // namespace
