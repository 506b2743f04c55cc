// The benchmarks, then the goals side by side: each figure of this run next
// to its goal. A benchmark reports; nothing here passes or fails a build.
// Run them all (the goals table needs each of its benchmarks in the run):
//   build/release/bench/iron_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// Prints as the console reporter does and keeps every run by name.
class GoalReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) _runs[r.benchmark_name()] = r;
    }
    const Run* find(const std::string& name) const {
        auto it = _runs.find(name);
        return it == _runs.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Run> _runs;
};

// Seconds per iteration of a run, whatever its display unit. The goals
// are judged on the CPU time of the process: on a machine shared with
// other work the wall time also counts the time the run waited for a core
// (both are printed).
double secondsPerIteration(const Run& r) {
    return r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
}
double wallSecondsPerIteration(const Run& r) {
    return r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
}

std::optional<double> counter(const Run* r, const char* name) {
    if (!r) return std::nullopt;
    auto it = r->counters.find(name);
    if (it == r->counters.end()) return std::nullopt;
    return it->second.value;
}

struct Goal {
    const char* figure;
    const char* unit;
    double limit; // the figure must stay at or under it
    const char* benchmark;
    std::function<std::optional<double>(const GoalReporter&)> measure;
    // The same figure in wall time, where it is a time.
    std::function<std::optional<double>(const GoalReporter&)> wall = {};
};

// A time goal read from one run: CPU time, and wall time beside it.
Goal timeGoal(const char* figure, const char* unit, double scale, double limit, const char* shown, std::string name) {
    return {figure, unit, limit, shown,
            [=](const GoalReporter& g) -> std::optional<double> {
                const Run* r = g.find(name);
                if (!r) return std::nullopt;
                return secondsPerIteration(*r) * scale;
            },
            [=](const GoalReporter& g) -> std::optional<double> {
                const Run* r = g.find(name);
                if (!r) return std::nullopt;
                return wallSecondsPerIteration(*r) * scale;
            }};
}

void printGoals(const GoalReporter& runs) {
    const std::vector<Goal> goals = {
        timeGoal("a game hour of the bot, in-process, in-memory store", "s", 1.0, 0.3,
                 "BM_BotGameTime/minutes:60/sqlite:0/...", "BM_BotGameTime/minutes:60/sqlite:0/iterations:5/real_time"),
        timeGoal("one frame of the whole scene during play", "us", 1e6, 2.0, "BM_WholeSceneFrameDuringPlay",
                 "BM_WholeSceneFrameDuringPlay"),
        {"resident memory after 24 game hours minus after 1 hour", "kB", 512.0, "BM_BotDayMemory",
         [](const GoalReporter& g) {
             return counter(g.find("BM_BotDayMemory/iterations:1/real_time"), "rssGrowthKB");
         }},
        {"a game hour on the SQLite save / on the in-memory store", "x", 1.1, "BM_BotGameTime/minutes:60/sqlite:1/...",
         [](const GoalReporter& g) -> std::optional<double> {
             const Run* disk = g.find("BM_BotGameTime/minutes:60/sqlite:1/iterations:5/real_time");
             const Run* memory = g.find("BM_BotGameTime/minutes:60/sqlite:0/iterations:5/real_time");
             if (!disk || !memory) return std::nullopt;
             return secondsPerIteration(*disk) / secondsPerIteration(*memory);
         }},
        timeGoal("one frame's recording, the pointer moving (a drag)", "us", 1e6, 1.0, "BM_RecordFrame/drag:1",
                 "BM_RecordFrame/drag:1"),
        {"the recording of an hour's play in the window", "kB", 300.0, "BM_RecordedHourOfPlay",
         [](const GoalReporter& g) -> std::optional<double> {
             const auto bytes = counter(g.find("BM_RecordedHourOfPlay/iterations:1/real_time"), "bytesPerHour");
             if (!bytes) return std::nullopt;
             return *bytes / 1000.0;
         }},
    };
    std::printf("\nGoals of this run (times are CPU time, wall time in brackets)\n");
    std::printf("%-58s %26s %10s  %-7s %s\n", "figure", "measured", "goal", "", "benchmark");
    for (const Goal& goal : goals) {
        const std::optional<double> value = goal.measure(runs);
        const std::optional<double> wall = goal.wall ? goal.wall(runs) : std::nullopt;
        char measured[64] = "not run";
        if (value && wall)
            std::snprintf(measured, sizeof measured, "%.3f %s (%.3f %s)", *value, goal.unit, *wall, goal.unit);
        else if (value)
            std::snprintf(measured, sizeof measured, "%.3f %s", *value, goal.unit);
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g %s", goal.limit, goal.unit);
        const char* verdict = !value ? "" : *value <= goal.limit ? "met" : "missed";
        std::printf("%-58s %26s %10s  %-7s %s\n", goal.figure, measured, limit, verdict, goal.benchmark);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printGoals(reporter);
    return 0;
}
