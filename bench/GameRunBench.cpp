// Whole-game figures of the headless program: game time the bot plays per
// second of wall time (on the in-memory store and on the SQLite save), and
// the time from start-up to the first frame (assets read, save opened,
// scene built, first frames run).
#include "GameBenchSupport.h"

#include "headless/Bot.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

namespace {

// state.range(0): game minutes per iteration; range(1): 1 for SQLite.
void BM_BotGameTime(benchmark::State& state) {
    benchsupport::ScratchDir dir;
    const std::filesystem::path data = dir.path();
    const bool onDisk = state.range(1) != 0;
    double gameSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        headless::Runner runner(benchsupport::options(onDisk ? &data : nullptr));
        if (!runner.start().ok()) {
            state.SkipWithError("the game did not start");
            return;
        }
        std::ostringstream out;
        state.ResumeTiming();
        if (headless::runBot(runner, static_cast<double>(state.range(0)), out) != 0) state.SkipWithError(out.str().c_str());
        gameSeconds += static_cast<double>(state.range(0)) * 60.0;
    }
    state.counters["gameSecondsPerSecond"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotGameTime)
    ->ArgNames({"minutes", "sqlite"})
    ->Args({60, 0})
    ->Args({10, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// state.range(0): 1 for a returning player's SQLite save, 0 for a new
// player on the in-memory store.
void BM_StartToFirstFrame(benchmark::State& state) {
    benchsupport::ScratchDir dir;
    const std::filesystem::path data = dir.path();
    const bool onDisk = state.range(0) != 0;
    if (onDisk) {
        headless::Runner first(benchsupport::options(&data));
        std::ostringstream out;
        if (!first.start().ok() || headless::runBot(first, 2.0, out) != 0) {
            state.SkipWithError("no save to return to");
            return;
        }
    }
    for (auto _ : state) {
        auto runner = std::make_unique<headless::Runner>(benchsupport::options(onDisk ? &data : nullptr));
        if (!runner->start().ok()) state.SkipWithError("the game did not start");
        benchmark::DoNotOptimize(runner->gameTime());
        state.PauseTiming(); // the run's end is not part of start-up
        runner.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->ArgName("returningSqlite")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
