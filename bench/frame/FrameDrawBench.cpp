// The window's cost of a frame at the default 540 x 960: a whole drawn
// frame of the game (the engine's frame, the 3D view and the UI, then the
// swap) next to a frame that only clears and swaps, both on whatever
// rasteriser the display gives (Mesa's software one under Xvfb). The
// drawing is finished (glFinish) inside each measured frame, so the
// rasteriser's work is counted. The drawn frame also reports its draw calls
// and triangles. Needs a display: `xvfb-run -a` works.

#include "frontend/FrameRenderer.h"
#include "frontend/Gles.h"
#include "headless/Runner.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <memory>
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
    Game() {
        headless::ProgramOptions o;
        o.memoryStore = true;
        o.assetsDir = headless::defaultAssetsDir(nullptr);
        runner = std::make_unique<headless::Runner>(o);
        if (!runner->start()) return;
        std::ostringstream out;
        bool failed = false;
        for (const char* line : {"type NameInput Bench", "tap StartButton", "wait 1", "tap LiftButton"}) {
            auto commands = headless::parseScript(line, "bench");
            if (commands)
                for (const auto& c : *commands) (void)runner->execute(c, "bench", out, failed);
        }
        auto made = frontend::FrameRenderer::create(runner->assets().dir / frontend::UI_FONT_FILE,
                                                    runner->assets().dir / frontend::UI_ICON_FILE,
                                                    runner->assets().items, runner->assets().models);
        if (made) renderer = std::move(*made);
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

BENCHMARK(BM_DrawnFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClearAndSwapFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
