// Colour markup of text labels: runs, nesting, and text that is never lost.
#include "platform/Engine.h"
#include "platform/ui/ColorMarkup.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Checks how colour markup is split into runs, each a piece of text with one colour.
// parseColorMarkup gets the markup and a base colour for text outside tags; tables of fixed cases
// cover its rules, and random mixes of pieces check that broken markup loses no text. A text label
// passes its own text and colour through the same rules, or shows the markup as written when rich
// text is off.
const glm::vec4 WHITE{1.0f};
const glm::vec4 RED{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 BLUE{0.0f, 0.0f, 1.0f, 1.0f};
const glm::vec4 YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
// 128 / 255 is about 0.502, so a rounded 0.5 would not equal the parsed channels.
const glm::vec4 GREY{128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};

std::string describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& r : runs) {
        // std::to_string prints six decimals, so 128 / 255 appears as 0.501961; colours that
        // differ by less than that look alike in a failure message.
        out += "[" + r.text + " | " + std::to_string(r.color.r) + "," + std::to_string(r.color.g) + "," +
               std::to_string(r.color.b) + "," + std::to_string(r.color.a) + "]";
    }
    return out;
}

struct MarkupCase {
    const char* name;
    std::string markup;
    std::vector<TextRun> runs; // against a white base colour
};

TEST(ColorMarkup, SplitsTextIntoColouredRuns) {
    // A tag takes effect only with a known colour and a closing tag; otherwise its characters stay
    // as text. A closing tag pairs with the innermost open one: in
    // "<color=red>a<color=blue>b</color>" it ends blue, so red has no end and "<color=red>a" comes
    // out white, followed by a blue "b". Neighbours of equal colour merge, which is why an empty
    // tag between "a" and "b" leaves the single run "ab".
    const MarkupCase cases[] = {
        {"plain text", "Lift!", {{"Lift!", WHITE}}},
        {"empty text", "", {}},
        {"name and height", "<color=yellow>Bob</color> 1.25ft", {{"Bob", YELLOW}, {" 1.25ft", WHITE}}},
        {"named colour in any case", "<COLOR=Red>a</Color>", {{"a", RED}}},
        {"quoted name", "<color=\"blue\">a</color>", {{"a", BLUE}}},
        {"six hex digits", "<color=#0000FF>a</color>", {{"a", BLUE}}},
        {"eight hex digits", "<color=#ff000080>a</color>", {{"a", {1.0f, 0.0f, 0.0f, 128.0f / 255.0f}}}},
        {"grey", "x<color=grey>y</color>", {{"x", WHITE}, {"y", GREY}}},
        {"nested tags",
         "a<color=red>b<color=blue>c</color>d</color>e",
         {{"a", WHITE}, {"b", RED}, {"c", BLUE}, {"d", RED}, {"e", WHITE}}},
        {"empty tag content", "a<color=red></color>b", {{"ab", WHITE}}},
        {"same colour as around merges", "a<color=white>b</color>c", {{"abc", WHITE}}},
        {"unclosed tag stays as text", "<color=red>abc", {{"<color=red>abc", WHITE}}},
        {"closing tag alone stays as text", "abc</color>", {{"abc</color>", WHITE}}},
        {"extra closing tag stays as text",
         "<color=red>a</color>b</color>",
         {{"a", RED}, {"b</color>", WHITE}}},
        {"outer tag unclosed, inner closed",
         "<color=red>a<color=blue>b</color>",
         {{"<color=red>a", WHITE}, {"b", BLUE}}},
        {"unknown colour name", "<color=pink>a</color>", {{"<color=pink>a</color>", WHITE}}},
        {"five hex digits", "<color=#12345>a</color>", {{"<color=#12345>a</color>", WHITE}}},
        {"bad hex digit", "<color=#12345g>a</color>", {{"<color=#12345g>a</color>", WHITE}}},
        {"tag without its end", "<color=red a", {{"<color=red a", WHITE}}},
        {"tag broken by another tag", "<color=<color=red>a</color>", {{"<color=", WHITE}, {"a", RED}}},
        {"other tags are text", "<b>bold</b>", {{"<b>bold</b>", WHITE}}},
        {"angle brackets of the text", "1 < 2 > 0 <", {{"1 < 2 > 0 <", WHITE}}},
        {"line break inside a run", "<color=red>BUY\n$</color>5", {{"BUY\n$", RED}, {"5", WHITE}}},
    };
    for (const MarkupCase& c : cases) {
        const auto runs = parseColorMarkup(c.markup, WHITE);
        EXPECT_EQ(runs, c.runs) << c.name << ": " << describe(runs);
    }
}

TEST(ColorMarkup, TagAlphaIsScaledByTheBaseAlpha) {
    // Only the base alpha of 0.5 reaches the tagged text. Red has alpha 1 and ends at 0.5; the
    // inner blue has 0x80, or 128 / 255, and ends at about 0.251. The base counts once, although
    // the tags are nested.
    const glm::vec4 base{0.2f, 0.4f, 0.6f, 0.5f};
    const auto runs = parseColorMarkup("a<color=red>b<color=#0000ff80>c</color></color>", base);
    ASSERT_EQ(runs.size(), 3u) << describe(runs);
    EXPECT_EQ(runs[0].color, base);
    EXPECT_EQ(runs[1].color, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
    // Compared with a tolerance, since the product may round differently depending on the order of
    // the operations.
    EXPECT_FLOAT_EQ(runs[2].color.a, 0.5f * 128.0f / 255.0f);
    EXPECT_EQ(glm::vec3(runs[2].color), glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST(ColorMarkup, KnowsTheUsualColourNames) {
    const char* names[] = {"aqua",   "black", "blue",  "brown",   "cyan",   "darkblue", "fuchsia", "green",
                           "grey",   "lightblue", "lime", "magenta", "maroon", "navy", "olive", "orange",
                           "purple", "red",   "silver", "teal",   "white",  "yellow"};
    for (const char* n : names) {
        const auto c = namedColour(n);
        // The assertion must stop the test here, because the result is dereferenced on the next
        // line.
        ASSERT_TRUE(c) << n;
        EXPECT_EQ(c->a, 1.0f) << n;
    }
    // Two empty results would also compare equal, but the loop above has already shown that these
    // names are known.
    EXPECT_EQ(namedColour("orange"), hexColour("#FFA500"));
    EXPECT_EQ(namedColour("darkblue"), hexColour("#0000a0"));
    EXPECT_EQ(namedColour("cyan"), namedColour("aqua"));
    EXPECT_FALSE(namedColour("gray ")) << "no trimming";
    EXPECT_FALSE(namedColour(""));
}

// Characters that no tag contains must all come out, in order, whatever
// mix of well-formed and broken markup surrounds them; runs are never empty
// and neighbours differ in colour.
TEST(ColorMarkup, RandomMixesOfTagsNeverLoseText) {
    // None of the tag pieces contains x, y or a line break, so these three characters can serve as
    // markers for text that must survive.
    const std::vector<std::string> pieces = {"<color=red>", "<color=#00ff00>", "</color>", "<color=", "<",
                                             ">",           "\"",              "#",        "x",       "y",
                                             "<color=nope>", "</colo",         "\n"};
    // The fixed seed makes the generator produce the same numbers in each run, so a failure can be
    // repeated.
    std::mt19937 rng(1234);
    // The upper bound is inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 30);
    auto kept = [](std::string_view s) {
        std::string out;
        for (char ch : s)
            if (ch == 'x' || ch == 'y' || ch == '\n') out += ch;
        return out;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string markup;
        // The length is drawn once, when the loop starts; the countdown does not draw it again.
        for (int i = length(rng); i > 0; --i) markup += pieces[pick(rng)];
        const auto runs = parseColorMarkup(markup, WHITE);
        std::string joined;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            ASSERT_FALSE(runs[i].text.empty()) << markup;
            if (i > 0) {
                ASSERT_NE(runs[i].color, runs[i - 1].color) << markup;
            }
            joined += runs[i].text;
        }
        ASSERT_EQ(kept(joined), kept(markup)) << markup;
        // Catches text that is output twice but holds no marker character, such as a repeated "<",
        // which the comparison above would not notice.
        ASSERT_LE(joined.size(), markup.size()) << markup;
    }
}

class TextLabel : public ::testing::Test {
protected:
    Engine engine;
    Text& label = engine.createObject("label").addComponent<Text>();
};

TEST_F(TextLabel, RunsUseTheLabelColourAsBase) {
    label.text = "<color=yellow>Ann</color> 2.50ft";
    // Black differs from both the tag's yellow and the default white, so the second run shows that
    // the base really comes from the label.
    label.color = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto runs = label.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].color, YELLOW);
    EXPECT_EQ(runs[1], (TextRun{" 2.50ft", label.color}));
    EXPECT_EQ(label.displayedText(), "Ann 2.50ft");
}

TEST_F(TextLabel, WithoutRichTextTheMarkupIsShownAsWritten) {
    label.richText = false;
    label.text = "<color=red>a</color>";
    // The label's colour is not set here, so this also relies on white being its default.
    EXPECT_EQ(label.runs(), (std::vector<TextRun>{{"<color=red>a</color>", WHITE}}));
    EXPECT_EQ(label.displayedText(), label.text);
}

} // namespace
