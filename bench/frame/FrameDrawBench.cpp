// The window's cost of a frame at the default 540 x 960: a whole drawn
// frame of the game (the engine's frame, the 3D view and the UI, then the
// swap) next to a frame that only clears and swaps, both on whatever
// rasteriser the display gives (Mesa's software one under Xvfb). The
// drawing is finished (glFinish) inside each measured frame, so the
// rasteriser's work is counted. The drawn frame also reports its draw calls
// and triangles. A third case draws the effects at their busiest: a sale
// every half second during the two-hands offer, with lifts finishing, money
// icons flying, sparks, rising gains and the shake, beside the same play
// without effects. Needs a display: `xvfb-run -a` works.

#include "core/ObjectPooling.h"
#include "frontend/FrameRenderer.h"
#include "frontend/Gles.h"
#include "gameplay/GameManager.h"
#include "gameplay/OfferController.h"
#include "headless/Runner.h"
#include "screens/EffectBursts.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include <sstream>

namespace {

struct Window {
    Window() {
        if (!glfwInit()) return;
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(540, 960, "Iron Idle bench", nullptr, nullptr);
        if (!window) return;
        glfwMakeContextCurrent(window);
        glfwSwapInterval(0);
    }
    ~Window() {
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }
    GLFWwindow* window = nullptr;
};

// A game in play: the character made and lifting, the HUD on screen.
struct Game {
    explicit Game(bool effects = true, const std::vector<const char*>& more = {}) {
        headless::ProgramOptions o;
        o.memoryStore = true;
        o.assetsDir = headless::defaultAssetsDir(nullptr);
        o.effects = effects;
        runner = std::make_unique<headless::Runner>(o);
        if (!runner->start()) return;
        std::vector<const char*> lines = {"type NameInput Bench", "tap StartButton", "wait 1", "tap LiftButton"};
        lines.insert(lines.end(), more.begin(), more.end());
        play(lines);
        auto made = frontend::FrameRenderer::create(runner->assets().dir / frontend::UI_FONT_ATLAS_FILE,
                                                    runner->assets().dir / frontend::UI_ICON_FILE,
                                                    runner->assets().items, runner->assets().models);
        if (made) renderer = std::move(*made);
    }
    void play(const std::vector<const char*>& lines) {
        std::ostringstream out;
        bool failed = false;
        for (const char* line : lines) {
            auto commands = headless::parseScript(line, "bench");
            if (commands)
                for (const auto& c : *commands) (void)runner->execute(c, "bench", out, failed);
        }
    }
    std::unique_ptr<headless::Runner> runner;
    std::unique_ptr<frontend::FrameRenderer> renderer;
};

void BM_DrawnFrame(benchmark::State& state) {
    Window w;
    if (!w.window) {
        state.SkipWithError("no display for a window (run under xvfb-run -a)");
        return;
    }
    Game game;
    if (!game.renderer) {
        state.SkipWithError("the game or its renderer did not start");
        return;
    }
    const auto mapping = frontend::ScreenMapping::fit({540, 960}, {1080, 1920});
    engine::Engine& e = game.runner->engine();
    e.setDrawCallback([&] { game.renderer->drawFrame(e, mapping, nullptr, e.time().time()); });
    for (auto _ : state) {
        game.runner->step();
        glFinish();
        glfwSwapBuffers(w.window);
    }
    // the phone budget's figures: at most about 60 draw calls and 80k triangles
    const auto& stats = game.renderer->lastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    e.setDrawCallback(nullptr);
    game.renderer.reset();
}

void BM_ClearAndSwapFrame(benchmark::State& state) {
    Window w;
    if (!w.window) {
        state.SkipWithError("no display for a window (run under xvfb-run -a)");
        return;
    }
    Game game;
    if (!game.renderer) {
        state.SkipWithError("the game or its renderer did not start");
        return;
    }
    const auto mapping = frontend::ScreenMapping::fit({540, 960}, {1080, 1920});
    for (auto _ : state) {
        game.renderer->drawClearOnly(mapping);
        glFinish();
        glfwSwapBuffers(w.window);
    }
    game.renderer.reset();
}

// The two-hands offer taken with a video, then a sale every 30 frames (the
// money emptied first, so each is a big gain that shakes the view) while the
// lifter lifts on every frame it can.
void drawnFramesOfSalesDuringTwoHands(benchmark::State& state, bool effects) {
    Window w;
    if (!w.window) {
        state.SkipWithError("no display for a window (run under xvfb-run -a)");
        return;
    }
    Game game(effects, {"close-popups", "tap OfferDualButton", "frames 5", "tap PopupDualWatch", "wait 5.5",
                        "close-popups"});
    if (!game.renderer) {
        state.SkipWithError("the game or its renderer did not start");
        return;
    }
    if (!OfferController::Instant() || !OfferController::Instant()->isDual()) {
        state.SkipWithError("the two-hands offer did not start");
        return;
    }
    const auto mapping = frontend::ScreenMapping::fit({540, 960}, {1080, 1920});
    engine::Engine& e = game.runner->engine();
    e.setDrawCallback([&] { game.renderer->drawFrame(e, mapping, nullptr, e.time().time()); });
    EffectBursts* bursts = e.findObjectOfType<EffectBursts>();
    long long frame = 0;
    double pieces = 0.0, coins = 0.0;
    for (auto _ : state) {
        GameManager* gm = GameManager::Instant();
        gm->playerLift();
        if (frame % 30 == 0) {
            gm->currentMoney(0.0f);
            gm->SellMuscle();
        }
        game.runner->step();
        glFinish();
        glfwSwapBuffers(w.window);
        ++frame;
        if (bursts) pieces += bursts->piecesInFlight();
        if (ObjectPooling* pool = ObjectPooling::Instant())
            for (const auto& entry : pool->ObjectList.entries())
                if (entry.key && entry.key->name() == "MoneyIcon")
                    for (const auto& coin : entry.value) coins += coin && coin->activeSelf() ? 1.0 : 0.0;
    }
    const auto& stats = game.renderer->lastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    // On average over the timed frames: the effects' pieces shown, the money icons flying.
    state.counters["pieces"] = frame > 0 ? pieces / static_cast<double>(frame) : 0.0;
    state.counters["coins"] = frame > 0 ? coins / static_cast<double>(frame) : 0.0;
    e.setDrawCallback(nullptr);
    game.renderer.reset();
}

void BM_DrawnFrameSalesDuringTwoHands(benchmark::State& state) { drawnFramesOfSalesDuringTwoHands(state, true); }
void BM_DrawnFrameSalesDuringTwoHandsNoEffects(benchmark::State& state) {
    drawnFramesOfSalesDuringTwoHands(state, false);
}

BENCHMARK(BM_DrawnFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClearAndSwapFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawnFrameSalesDuringTwoHands)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawnFrameSalesDuringTwoHandsNoEffects)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
