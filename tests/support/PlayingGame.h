#pragma once
// A fixture for tests of the shipped scene as a player sees it: the whole
// game, headless and seeded, started with a named character and no pop-up
// open, and lookups of its objects by name, shown or hidden.

#include "platform/Object.h"
#include "platform/ui/Text.h"
#include "support/GamePlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testsupport {

class PlayingGame : public ::testing::Test {
protected:
    explicit PlayingGame(std::uint64_t seed) : runner(gameOptions(seed)) {}
    void SetUp() override {
        ASSERT_TRUE(runner.start().ok());
        play(runner, "type NameInput Pat\ntap StartButton\nwait 1\nclose-popups");
    }
    engine::Object& find(const std::string& name) {
        if (engine::Object* o = findAnywhere(runner.engine(), name)) return *o;
        ADD_FAILURE() << name << " is not in the scene";
        return runner.engine().root(0);
    }
    std::string text(const std::string& name) {
        const engine::Text* t = find(name).getComponent<engine::Text>();
        return t ? t->text : std::string("(no text)");
    }
    headless::Runner runner;
};

} // namespace testsupport
