// One frame of the whole game scene during play: a character on the
// scene, the auto-tap offer running (the character lifts on its own) and
// muscle icons flying to the HUD. Next to the engine's empty frame
// (EngineFrameBench.cpp) and the 16.7 ms of a frame at 60 frames a second.
#include "GameBenchSupport.h"

#include "core/iconMuscleFly.h"
#include "gameplay/OfferController.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* START_PLAY = "type NameInput Bench\n"
                                   "tap StartButton\n"
                                   "tap SellButton\n"
                                   "wait 1\n";
constexpr const char* AUTO_TAP_ON = "close-popups\n"
                                    "ads outcome watched\n"
                                    "tap OfferAutoButton\n"
                                    "wait 6\n"
                                    "close-popups\n";

void BM_WholeSceneFrameDuringPlay(benchmark::State& state) {
    headless::Runner runner(benchsupport::options(nullptr));
    if (!runner.start().ok() || !benchsupport::play(runner, START_PLAY) ||
        !benchsupport::play(runner, AUTO_TAP_ON) || !OfferController::Instant()->isAutoTap()) {
        state.SkipWithError("the game did not start playing");
        return;
    }
    // How often icons are in flight during such play, from a second of it
    // before the timed frames (counting them in the loop would cost a walk
    // over the scene per frame).
    int framesWithIcons = 0;
    for (int i = 0; i < 60; ++i) {
        runner.step();
        if (!runner.engine().findObjectsOfType<iconMuscleFly>().empty()) ++framesWithIcons;
    }
    // The offer lasts half a minute of game time. Once it has ended it is
    // taken again, untimed, as soon as its button is back; the share of
    // timed frames with auto-tap on is reported.
    long long frames = 0, autoFrames = 0;
    OfferController* offers = OfferController::Instant();
    for (auto _ : state) {
        runner.step();
        ++frames;
        if (offers->isAutoTap()) {
            ++autoFrames;
        } else if (frames % 600 == 0) {
            state.PauseTiming();
            (void)benchsupport::play(runner, AUTO_TAP_ON);
            state.ResumeTiming();
        }
    }
    state.counters["shareOfFramesAutoTap"] = frames ? static_cast<double>(autoFrames) / static_cast<double>(frames) : 0.0;
    state.counters["objects"] = static_cast<double>(runner.engine().objectCount());
    state.counters["shareOfFramesWithIcons"] = framesWithIcons / 60.0;
    state.counters["tweens"] = static_cast<double>(runner.engine().tweens().liveCount());
}
BENCHMARK(BM_WholeSceneFrameDuringPlay)->Unit(benchmark::kMicrosecond);

} // namespace
