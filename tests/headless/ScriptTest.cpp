// The script language: what each line becomes, and the message for each
// kind of mistake.
#include "headless/Script.h"

#include <gtest/gtest.h>

using headless::CommandKind;
using headless::parseScript;

namespace {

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
    EXPECT_EQ(c[5].number, -5.0);
    EXPECT_EQ(c[5].count, 30);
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

struct BadLine {
    const char* text;
    const char* message;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheFileTheLineAndTheFault) {
    const std::string script = std::string("wait 1\n") + GetParam().text + "\nwait 1\n";
    const auto r = parseScript(script, "s.txt");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, std::string("s.txt:2: ") + GetParam().message);
}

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
                      BadLine{"wait nan", "seconds must be a non-negative number, not 'nan'"}));

} // namespace
