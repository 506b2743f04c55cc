/*
 * Prepares a headless run of the game, feeds it script text and looks up objects in its scene.
 * Failures in `play` are fatal gtest assertions, which end only that function: the caller carries
 * on unless it checks for them.
 */
#include "support/GamePlay.h"

#include "platform/Object.h"

#include "headless/Script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace testsupport {

headless::ProgramOptions gameOptions(std::uint64_t seed, const std::filesystem::path* dataDir) {
    const char* source = std::getenv("IRON_SOURCE_DIR");
    headless::ProgramOptions o;
    o.headless = true;
    o.assetsDir = std::filesystem::path(source ? source : ".") / "assets";
    o.seed = seed;
    o.memoryStore = dataDir == nullptr;
    if (dataDir) o.dataDir = *dataDir;
    return o;
}

void play(headless::Runner& runner, const std::string& lines) {
    auto commands = headless::parseScript(lines, "test");
    ASSERT_TRUE(commands.ok()) << commands.error().message;
    std::ostringstream out;
    for (const headless::Command& c : *commands) {
        bool failedExpect = false;
        // Two separate outcomes: `r` fails when the command is refused, while `failedExpect` is
        // set when an expectation ran but did not hold.
        auto r = runner.execute(c, "test", out, failedExpect);
        ASSERT_TRUE(r.ok()) << r.error().message;
        ASSERT_FALSE(failedExpect) << "line " << c.line << " of:\n" << lines;
    }
}

// Goes through the roots in order and returns the first match.
engine::Object* findAnywhere(engine::Engine& engine, const std::string& name) {
    for (std::size_t i = 0; i < engine.rootCount(); ++i) {
        if (engine.root(i).name() == name) return &engine.root(i);
        if (engine::Object* o = engine.root(i).findChild(name)) return o;
    }
    return nullptr;
}

} // namespace testsupport
