// `restart --assets DIR`: a new version's scene data over the old save, as
// a tester starts it from a script.
#include "headless/Runner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Plays tester scripts on a running game and restarts it on another assets folder, to show what
// comes from the save and what from the scene data. The two folders differ in the earnings table,
// so the text of EarnRowCost tells which one is loaded. play() parses a script, executes it
// command by command and returns the first fault as text. Both calls and restarts go to the same
// runner, so a second play() continues the game the first one left.
std::filesystem::path shippedAssets() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets";
}

class RestartAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped scene data with a new earnings table: the first level
        // now costs 7 and doubles the earnings.
        std::filesystem::copy(shippedAssets(), dir.file("v2"), std::filesystem::copy_options::recursive);
        // Opening the stream empties the copied file; the stream is a temporary, so the new table
        // is flushed and closed when this statement ends.
        std::ofstream(dir.file("v2") / "levels" / "earn.json")
            << R"([{"value": 1.0, "cost": 0}, {"value": 2.0, "cost": 7}, {"value": 3.0, "cost": 20}])";
        headless::ProgramOptions o;
        o.headless = true;
        o.assetsDir = shippedAssets();
        o.memoryStore = true;
        runner = std::make_unique<headless::Runner>(o);
        ASSERT_TRUE(runner->start().ok());
    }

    // Runs `lines` as the script `dir/tester.script`; the message of the
    // first refused line, or empty.
    std::string play(const std::string& lines) {
        // No file is written at this path: it names the script in messages and lets `--assets v2`
        // be found beside it.
        const std::string source = dir.file("tester.script").string();
        auto commands = headless::parseScript(lines, source);
        if (!commands) return commands.error().message;
        std::ostringstream out;
        for (const headless::Command& c : *commands) {
            bool failedExpect = false;
            if (auto r = runner->execute(c, source, out, failedExpect); !r) return r.error().message;
            // execute() succeeds even when an expect fails, so the flag needs its own check.
            if (failedExpect) return "line " + std::to_string(c.line) + ": an expect did not hold";
        }
        return {};
    }

    // Declared before the runner and so destroyed after it: the folder outlives the game that
    // loads from it.
    testsupport::TempDir dir{"iron-idle-restart-assets"};
    std::unique_ptr<headless::Runner> runner;
};

TEST_F(RestartAssetsTest, TheNewRunPlaysTheNewTuningOnTheOldSave) {
    EXPECT_EQ(play("type NameInput Vera\n"
                   "tap StartButton\n"
                   "tap LiftButton\n"
                   "wait 1\n"
                   "tap SellButton\n"
                   "wait 0.5\n"
                   "expect texts.EarnRowCost 100\n"
                   "restart --assets v2\n" // beside the script
                   "expect name Vera\n"
                   "expect money 1\n"
                   "expect texts.EarnRowCost 7\n"
                   "restart\n"
                   "expect texts.EarnRowCost 7\n"),
              "");
    EXPECT_EQ(runner->assets().dir, dir.file("v2")) << "later restarts keep the new version";
}

TEST_F(RestartAssetsTest, SceneDataThatCannotBeUsedIsNamedAndTheGameStartsAgainAsItWas) {
    // Cut off in the middle of the array, so the file exists but is not valid JSON.
    std::ofstream(dir.file("v2") / "levels" / "earn.json") << "[{\"value\": 1.0";
    const std::string message = play("type NameInput Vera\ntap StartButton\nrestart --assets v2\n");
    EXPECT_NE(message.find("tester.script:3: "), std::string::npos) << message;
    EXPECT_NE(message.find("earn.json"), std::string::npos) << message;
    EXPECT_EQ(play("expect name Vera\nexpect texts.EarnRowCost 100\n"), "") << "the game as it was, on its save";

    const std::string missing = play("restart --assets nowhere\n");
    EXPECT_NE(missing.find((dir.file("nowhere")).string()), std::string::npos) << missing;
}

} // namespace
