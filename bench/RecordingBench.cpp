// What recording a session costs: the recorder's work per frame (a steady
// frame, and a frame of a drag, the busiest kind), and the size of the
// recording of an hour's play in the window: a player tapping the lift
// three times a second, moving the mouse to sell every twenty seconds, on a
// display of 59.94 Hz whose frames jitter by up to 0.4 ms, played through
// the window's input layer with the game saving and logging as it goes.
#include "GameBenchSupport.h"

#include "frontend/Overlays.h"
#include "frontend/WindowSession.h"
#include "headless/Replay.h"
#include "headless/SessionRecorder.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/UIElement.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace {

headless::RecordingHeader benchHeader() {
    headless::RecordingHeader h;
    h.clockStart = engine::WallTime{std::chrono::seconds{1'800'000'000}};
    return h;
}

// state.range(0): 1 when the pointer moves every frame (a drag).
void BM_RecordFrame(benchmark::State& state) {
    auto fresh = [] {
        auto r = std::make_unique<headless::SessionRecorder>(benchHeader());
        (void)r->watchSave(std::make_shared<engine::MemoryPreferenceStore>());
        return r;
    };
    auto recorder = fresh();
    engine::Application app;
    const bool drag = state.range(0) != 0;
    float x = 0.0f;
    long long frames = 0;
    for (auto _ : state) {
        if (drag) recorder->move({x += 1.0f, 700.0f});
        recorder->frame(app, 12.0 / headless::FRAME_UNITS_PER_SECOND);
        ++frames;
        // A long run keeps its text small: what a file would have written out.
        if (recorder->text().size() > (1 << 20)) {
            state.PauseTiming();
            recorder = fresh();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_RecordFrame)->ArgName("drag")->Arg(0)->Arg(1);

void BM_RecordedHourOfPlay(benchmark::State& state) {
    constexpr double HOUR = 3600.0;
    constexpr glm::ivec2 WINDOW{540, 960};
    for (auto _ : state) {
        headless::ProgramOptions o = benchsupport::options(nullptr);
        o.clockStart = benchHeader().clockStart;
        const headless::RecordingHeader h = headless::windowRecordingHeader(o);
        headless::SessionRecorder recorder(h);
        engine::WallTime machine = h.clockStart;
        recorder.setMachineClock([&] { return machine; });
        headless::Runner runner(o);
        headless::recordRun(runner, recorder);
        if (!runner.start().ok() || !benchsupport::play(runner, "type NameInput Ann\ntap StartButton")) {
            state.SkipWithError("the game did not start");
            return;
        }
        frontend::Overlays overlays(runner.assets().localAds.showSeconds, true);
        runner.engine().services().get<engine::LocalAdNetwork>()->setShowSeconds(1e9);
        frontend::WindowSession window(runner, overlays, &recorder);
        window.setWindow(WINDOW, frontend::ScreenMapping::fit(WINDOW, {1080, 1920}));
        auto pointOf = [&](const char* name) {
            engine::Object* obj = runner.engine().find(name);
            if (!obj) return glm::vec2(270.0f, 800.0f);
            const engine::Rect r = obj->getComponent<engine::UIElement>()->screenRect();
            const glm::vec2 c = (r.min + r.max) * 0.5f;
            return glm::vec2(c.x * 0.5f, WINDOW.y - c.y * 0.5f);
        };
        std::mt19937 random(5);
        std::uniform_real_distribution<double> jitter(-0.0004, 0.0004);
        double wall = 0.0, paced = 0.0;
        long long frame = 0;
        auto oneFrame = [&] {
            ++frame;
            const double next = static_cast<double>(frame) / 59.94 + jitter(random);
            const double dt = next - wall;
            wall = next;
            paced += dt;
            machine = h.clockStart + std::chrono::duration_cast<engine::WallTime::duration>(std::chrono::duration<double>(wall));
            window.frame(dt, {});
        };
        const glm::vec2 lift = pointOf("LiftButton");
        window.cursorMoved(lift);
        while (wall < HOUR) {
            // Every twenty seconds: to the sell control and back, the mouse moving each frame.
            if (frame % 1200 == 0) {
                const glm::vec2 sell = pointOf("SellButton");
                for (int i = 1; i <= 10; ++i) {
                    window.cursorMoved(lift + (sell - lift) * (static_cast<float>(i) / 10.0f));
                    oneFrame();
                }
                window.mouseButton(true, sell);
                oneFrame();
                window.mouseButton(false, sell);
                for (int i = 1; i <= 10; ++i) {
                    window.cursorMoved(sell + (lift - sell) * (static_cast<float>(i) / 10.0f));
                    oneFrame();
                }
            }
            window.mouseButton(true, lift);
            oneFrame();
            window.mouseButton(false, lift);
            for (int i = 0; i < 19; ++i) oneFrame();
        }
        recorder.finish(runner.state(false));
        if (const char* dump = std::getenv("IRON_BENCH_RECORDING_OUT")) {
            std::ofstream(dump) << recorder.text();
        }
        state.counters["bytesPerHour"] = static_cast<double>(recorder.text().size());
        std::size_t lines = 0;
        for (char c : recorder.text()) lines += c == '\n';
        state.counters["linesPerHour"] = static_cast<double>(lines);
        state.counters["frames"] = static_cast<double>(recorder.frames());
    }
}
BENCHMARK(BM_RecordedHourOfPlay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
