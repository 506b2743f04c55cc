// The script language: what each line becomes, and the message for each
// kind of mistake.
#include "headless/Script.h"
#include "platform/services/InAppReview.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using headless::CommandKind;
using headless::parseScript;

namespace {

// Checks parseScript, which turns a script's text and a name for it into a list of commands, or
// into a single error that begins with that name and the line number. Good scripts are compared
// field by field, faulty ones by their message. The kinds of command share one record, so which of
// its fields carry the arguments depends on the kind. The command table in docs/scripting.md is
// read from disk and parsed too, which ties its examples to the parser.
TEST(Script, ParsesEveryCommandWithItsArguments) {
    const auto r = parseScript(R"(# a first run
wait 1.5
frames 10
tap StartButton   # comment after a command
press 10 20
release 10.5 20
drag -5 30
type NameInput  Big Mike
type NameInput
background
foreground
clock +3840
clock -60
network off
ads empty
ads outcome display-failure
remote Time_Inter 45
restart
dump
expect texts.MoneyText 1.0K
)",
                               "first.script");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const auto& c = *r;
    ASSERT_EQ(c.size(), 19u);
    EXPECT_EQ(c[0].kind, CommandKind::Wait);
    EXPECT_EQ(c[0].number, 1.5);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].count, 10);
    EXPECT_EQ(c[2].name, "StartButton");
    EXPECT_EQ(c[4].kind, CommandKind::Release);
    EXPECT_EQ(c[4].number, 10.5);
    // A drag keeps its X in `number` and its Y in `count`.
    EXPECT_EQ(c[5].number, -5.0);
    EXPECT_EQ(c[5].count, 30);
    // Both blanks after the object's name are skipped, while the one inside the text stays.
    EXPECT_EQ(c[6].text, "Big Mike");
    EXPECT_EQ(c[7].text, "") << "an empty text clears the field";
    EXPECT_EQ(c[10].number, 3840.0);
    EXPECT_EQ(c[11].number, -60.0);
    EXPECT_FALSE(c[12].flag);
    EXPECT_EQ(c[13].kind, CommandKind::AdsReady);
    EXPECT_EQ(c[14].outcome, headless::AdOutcome::DisplayFailure);
    EXPECT_EQ(c[15].name, "Time_Inter");
    EXPECT_EQ(c[15].text, "45");
    EXPECT_EQ(c[18].name, "texts.MoneyText");
    EXPECT_EQ(c[18].text, "1.0K");
    EXPECT_EQ(c[18].line, 20);
}

// `text` is one script line without its line break; `message` lacks the `s.txt:2: ` that the test
// puts before it.
struct BadLine {
    const char* text;
    const char* message;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

// A line with a NUL, a control byte or a byte that is not UTF-8 is named
// with those bytes escaped: a message never carries them raw. Text in
// UTF-8 and tabs are text.
TEST(ScriptText, BytesThatAreNotTextAreShownEscaped) {
    static constexpr char script[] = "wait 1\nju\0mp\x01\xff 3\n";
    // The length is passed because the text holds a NUL, at which a plain conversion would stop
    // after `ju`; the 1 taken off is the literal's own closing NUL.
    const auto r = parseScript(std::string(script, sizeof script - 1), "s.txt");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "s.txt:2: the line holds bytes that are not text: 'ju\\0mp\\x01\\xff 3'");
    // The bytes c3 a9 are one accented letter in UTF-8, and the tab parts the command from its
    // number as a blank does.
    const auto text = parseScript("type NameInput Jos\xc3\xa9\nwait\t1\n", "s.txt");
    EXPECT_TRUE(text.ok()) << text.error().message;
}

TEST_P(ScriptErrors, NameTheFileTheLineAndTheFault) {
    const std::string script = std::string("wait 1\n") + GetParam().text + "\nwait 1\n";
    const auto r = parseScript(script, "s.txt");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, std::string("s.txt:2: ") + GetParam().message);
}

// `wait nan` has a row of its own because nan is neither below zero nor above it, so a check for
// less than zero alone would let it through. Backslashes are doubled for C++: the row with
// `BUY\\q` puts a single backslash before the q in the script.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    ::testing::Values(BadLine{"jump 3", "unknown command 'jump'"}, BadLine{"wait", "missing seconds"},
                      BadLine{"wait -1", "seconds must be a non-negative number, not '-1'"},
                      BadLine{"wait soon", "seconds must be a non-negative number, not 'soon'"},
                      BadLine{"frames 2.5", "frame count must be a whole number of 0 or more, not '2.5'"},
                      BadLine{"tap", "missing object name"}, BadLine{"press 10", "missing Y"},
                      BadLine{"dump now", "unexpected 'now'"}, BadLine{"network maybe", "network takes 'on' or 'off', not 'maybe'"},
                      BadLine{"clock 60", "clock takes a signed number of seconds such as +3840 or -60, not '60'"},
                      BadLine{"ads outcome skipped", "ads outcome takes watched, closed or display-failure, not 'skipped'"},
                      BadLine{"remote Time_Inter", "missing value"}, BadLine{"expect money", "missing value"},
                      BadLine{"wait nan", "seconds must be a non-negative number, not 'nan'"},
                      BadLine{"remote-fetch now", "unexpected 'now'"},
                      BadLine{"review", "missing request or launch"},
                      BadLine{"review rate NoError", "review takes request or launch, not 'rate'"},
                      BadLine{"review launch",
                              "missing error code (NoError, ServiceUnavailable, NetworkError, InvalidRequest, "
                              "InternalError)"},
                      BadLine{"review request Broken",
                              "review request takes one of NoError, ServiceUnavailable, NetworkError, "
                              "InvalidRequest, InternalError, not 'Broken'"},
                      BadLine{"restart now", "restart takes nothing or --assets DIR, not 'now'"},
                      BadLine{"restart --assets", "missing assets folder after --assets"},
                      BadLine{"restart --assets a b", "unexpected 'b'"},
                      BadLine{"expect texts.A BUY\\q", "expect texts.A: unknown escape '\\q'; the escapes are \\n, \\t, \\\\ and \\\""},
                      BadLine{"expect texts.A ends\\", "expect texts.A: a backslash at the end of the text; write \\\\ for a backslash"}), testsupport::CaseName());

TEST(Script, ParsesTheTestersCommands) {
    const auto r = parseScript("remote-fetch\n"
                               "review request NetworkError\n"
                               "review launch NoError\n"
                               "restart --assets ../new-tuning\n"
                               "restart\n",
                               "t.script");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const auto& c = *r;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].kind, CommandKind::RemoteFetch);
    EXPECT_EQ(c[1].kind, CommandKind::Review);
    EXPECT_EQ(c[1].reviewStep, headless::ReviewStep::Request);
    EXPECT_EQ(c[1].reviewCode, static_cast<int>(engine::ReviewErrorCode::NetworkError));
    EXPECT_EQ(c[2].reviewStep, headless::ReviewStep::Launch);
    EXPECT_EQ(c[2].reviewCode, static_cast<int>(engine::ReviewErrorCode::NoError));
    EXPECT_EQ(c[3].kind, CommandKind::Restart);
    // The folder travels in `text`, which stays empty for a plain restart.
    EXPECT_EQ(c[3].text, "../new-tuning");
    EXPECT_EQ(c[4].text, "") << "a plain restart keeps the scene data";
}

// What `expect` compares with: the rest of the line, its escapes resolved.
TEST(Script, ExpectResolvesTheUsualEscapes) {
    // Both are C++ literals, so in the first case the script holds a backslash and an n, which are
    // meant as one line break.
    struct Case {
        const char* written;
        const char* meant;
    };
    // The last case is an escaped backslash followed by n. It must come out as a backslash and an
    // n, not as a line break, so a resolved backslash must not begin another escape. Quotes
    // without a backslash stay as they are.
    for (const Case& c : {Case{"BUY\\n$1K", "BUY\n$1K"}, Case{"a\\tb", "a\tb"}, Case{"back\\\\slash", "back\\slash"},
                          Case{"say \\\"hi\\\"", "say \"hi\""}, Case{"plain \"quotes\"", "plain \"quotes\""},
                          Case{"\\\\n", "\\n"}}) {
        SCOPED_TRACE(c.written);
        const auto r = parseScript(std::string("expect texts.A ") + c.written + "\n", "e.script");
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ((*r)[0].text, c.meant);
    }
}

// docs/scripting.md lists every command with an example: each example of
// its command table parses, and together they use every kind of command.
TEST(Script, TheDocumentedExamplesCoverEveryCommand) {
    // Without the variable the document is looked for under the working directory.
    const char* src = std::getenv("IRON_SOURCE_DIR");
    std::ifstream doc(std::filesystem::path(src ? src : ".") / "docs" / "scripting.md");
    ASSERT_TRUE(doc) << "docs/scripting.md";
    // Kinds are gathered as numbers, and the last loop asks for each from 0 to ClosePopups; a kind
    // placed after that one goes unchecked until the loop's bound moves.
    std::set<int> kinds;
    bool inCommands = false;
    int examples = 0;
    for (std::string line; std::getline(doc, line);) {
        // A second-level heading opens or closes the section; `### ` does not match, so
        // subsections stay inside it.
        if (line.rfind("## ", 0) == 0) inCommands = line == "## Commands";
        if (!inCommands || line.rfind("| `", 0) != 0) continue;
        // The examples are the last cell: `...`, `...` before the closing bar.
        const std::size_t bar = line.rfind(" | ", line.size() - 2);
        ASSERT_NE(bar, std::string::npos) << line;
        // Skipping the three characters of the separator leaves the examples in backticks and the
        // row's closing bar.
        const std::string cell = line.substr(bar + 3);
        int inRow = 0;
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            const std::size_t close = cell.find('`', open + 1);
            ASSERT_NE(close, std::string::npos) << line;
            const std::string example = cell.substr(open + 1, close - open - 1);
            const auto parsed = parseScript(example, "docs/scripting.md");
            ASSERT_TRUE(parsed.ok()) << parsed.error().message;
            ASSERT_EQ(parsed->size(), 1u) << example;
            kinds.insert(static_cast<int>((*parsed)[0].kind));
            ++examples;
            ++inRow;
            // Moves to the closing backtick, so the loop's step searches beyond it; otherwise the
            // closing one would be taken for the opening of another example.
            open = close;
        }
        EXPECT_GT(inRow, 0) << "a command row without an example: " << line;
    }
    // A renamed heading would leave the loop without rows to check, so finding none is a failure
    // of its own.
    EXPECT_GT(examples, 0);
    // ClosePopups is the last kind of command.
    for (int k = 0; k <= static_cast<int>(CommandKind::ClosePopups); ++k)
        EXPECT_TRUE(kinds.count(k)) << "no documented example of command kind " << k;
}

} // namespace

namespace {

// Numbers a run cannot carry out, and lines too long to repeat, are refused
// with a message of a readable length.
TEST(Script, RefusesWaitsAndClockMovesBeyondWhatARunCanDoAndCutsHugeLines) {
    // A day is 24 * 3600 = 86400 seconds, and a hundred years of 365 days are 36500 * 86400 =
    // 3153600000. 1e308 still fits a double, so it takes the limit to refuse it.
    const struct {
        std::string line;
        const char* message;
    } cases[] = {
        {"wait 1e308", "wait takes at most 86400 seconds (a day of game time) at a time"},
        {"wait 86401", "wait takes at most 86400 seconds (a day of game time) at a time"},
        {"clock +1e10", "clock moves at most 3153600000 seconds (a hundred years) at a time"},
        {"clock -1e10", "clock moves at most 3153600000 seconds (a hundred years) at a time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto r = parseScript(c.line + "\n", "s.txt");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, std::string("s.txt:1: ") + c.message);
    }
    // The limits themselves are still accepted.
    EXPECT_TRUE(parseScript("wait 86400\nclock +3153600000\nclock -60\n", "s.txt").ok());

    // Three kinds of oversized line: an unknown command, a number of ten million digits and an
    // argument too many. Each holds over 10 MiB, so the message has to cut what it repeats and say
    // how much is left out.
    for (const std::string& line : {std::string(10 * 1024 * 1024, 'x'), "wait " + std::string(10 * 1024 * 1024, '9'),
                                    "dump " + std::string(10 * 1024 * 1024, 'y')}) {
        const auto r = parseScript(line + "\n", "s.txt");
        ASSERT_FALSE(r.ok());
        EXPECT_LT(r.error().message.size(), 400u);
        EXPECT_EQ(r.error().message.rfind("s.txt:1: ", 0), 0u);
        // The failure output is cut too, so a message that was not shortened cannot flood the log.
        EXPECT_NE(r.error().message.find("more bytes)"), std::string::npos) << r.error().message.substr(0, 400);
    }
}

} // namespace
