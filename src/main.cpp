// iron-idle: until the game scene exists, the headless runner ticks an empty
// scene for a few frames and says so.
#include "platform/Engine.h"

#include <cstdio>

int main() {
    engine::Engine engine;
    constexpr int FRAMES = 10;
    engine::runFixedFrames(engine, FRAMES);
    std::printf("iron-idle: headless runner ticked an empty scene for %d frames (%.3f s of game time).\n", FRAMES,
                engine.time().time());
    return 0;
}
