// Arguments the game cannot use are refused with one short message naming
// the argument, and a headless run without a script on a save that has a
// game says what to do instead of failing half-way through the demo.
#include "reliability/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using reliability::runIronIdle;

// Runs the program through runIronIdle and judges it by its exit code, ending signal and error
// text. One test walks a list of argument sets that must be refused. The other plays the demo on a
// new data folder and then starts it again on the same one, so the first run has to succeed to
// give the second a save to refuse.
TEST(CommandLineTest, NumbersTheGameCannotUseAreRefusedWithAShortMessage) {
    // The refused value stands last in each list, because the loop takes it with args.back().
    // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit number.
    const struct {
        std::vector<std::string> args;
        const char* names;
    } cases[] = {
        {{"--headless", "--memory", "--bot", "--minutes", "nan"}, "--minutes"},
        {{"--headless", "--memory", "--bot", "--minutes", "inf"}, "--minutes"},
        {{"--headless", "--memory", "--bot", "--minutes", "-1e308"}, "--minutes"},
        {{"--headless", "--memory", "--bot", "--minutes", "1e308"}, "--minutes"},
        {{"--headless", "--memory", "--bot", "--minutes", "0"}, "--minutes"},
        {{"--screenshot", "x.png", "--after", "nan"}, "--after"},
        {{"--screenshot", "x.png", "--after", "-1e308"}, "--after"},
        {{"--headless", "--memory", "--script", "/dev/null", "--seed", "-1"}, "--seed"},
        {{"--headless", "--memory", "--script", "/dev/null", "--seed", "18446744073709551616"}, "--seed"},
        {{"--headless", "--memory", "--script", "/dev/null", "--seed", "1.5"}, "--seed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto r = runIronIdle(c.args);
        EXPECT_EQ(r.signal, 0);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        // The value must come back in quotes exactly as typed, such as '-1e308', not as a
        // reformatted number.
        EXPECT_NE(r.err.find("'" + c.args.back() + "'"), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 300u) << r.err;
    }
}

TEST(CommandLineTest, TheDemoOnASaveThatHasAGameSaysWhatToDoAndChangesNothing) {
    testsupport::TempDir dir("iron-idle-demo");
    const std::string data = (dir.path() / "data").string();
    const std::vector<std::string> base{"--headless", "--data-dir", data, "--assets", reliability::sourceAssets().string()};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const auto fresh = runIronIdle(base);
    ASSERT_EQ(fresh.exitCode, 0) << "the demo plays a new save: " << fresh.err;
    // Read between the two demo runs, so the comparison covers the refused run alone.
    const std::string before = reliability::readBytes(dir.path() / "data" / "save.db");
    const auto again = runIronIdle(base);
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("has one already"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find(data), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("--memory"), std::string::npos) << again.err;
    EXPECT_EQ(reliability::readBytes(dir.path() / "data" / "save.db"), before);
    // The same save still serves a bot run: only the demo is refused.
    EXPECT_EQ(runIronIdle(with({"--bot", "--minutes", "1"})).exitCode, 0);
}

} // namespace
