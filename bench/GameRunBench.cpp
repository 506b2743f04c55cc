// Whole-game figures of the headless program: game time the bot plays per
// second of wall time (on the in-memory store and on the SQLite save), the
// memory a day of play costs, and the time from start-up to the first
// frame (assets read, save opened, scene built, first frames run).
#include "GameBenchSupport.h"

#include "headless/Bot.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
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
    ->Args({60, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Resident memory of this process after one game hour and after 24 game
// hours of the bot on the in-memory store, in one run of the game, and the
// heap in use at the same two moments (the resident figure also holds
// pages the allocator keeps after a peak, the heap figure only what is
// live). Growth between the two is what a long session costs.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double heapKilobytes() { return static_cast<double>(::mallinfo2().uordblks) / 1024.0; }

void BM_BotDayMemory(benchmark::State& state) {
    for (auto _ : state) {
        headless::Runner runner(benchsupport::options(nullptr));
        if (!runner.start().ok()) {
            state.SkipWithError("the game did not start");
            return;
        }
        std::ostringstream out;
        long rssHour = 0;
        double heapHour = 0.0;
        const auto everyMinute = [&](int minute) {
            if (minute == 60) {
                rssHour = residentKilobytes();
                heapHour = heapKilobytes();
            }
            out.str(""); // the summaries are not part of the game's memory
            return true;
        };
        if (headless::runBot(runner, 24.0 * 60.0, out, everyMinute) != 0) {
            state.SkipWithError("the bot stopped");
            return;
        }
        state.counters["rssHourKB"] = static_cast<double>(rssHour);
        state.counters["rssDayKB"] = static_cast<double>(residentKilobytes());
        state.counters["rssGrowthKB"] = static_cast<double>(residentKilobytes() - rssHour);
        state.counters["heapGrowthKB"] = heapKilobytes() - heapHour;
    }
}
BENCHMARK(BM_BotDayMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
