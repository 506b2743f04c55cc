#include "frontend/DesktopApp.h"

#include "frontend/FramePacing.h"
#include "frontend/FrameRenderer.h"
#include "frontend/Gles.h"
#include "frontend/OpenAlAudioDevice.h"
#include "frontend/Overlays.h"
#include "frontend/ScreenMapping.h"
#include "frontend/WindowSession.h"
#include "headless/EconomyTrace.h"
#include "headless/Replay.h"
#include "headless/Runner.h"
#include "headless/SessionRecorder.h"
#include "headless/Script.h"
#include "platform/Engine.h"
#include "platform/services/LocalAdNetwork.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

// Under LeakSanitizer: the graphics drivers and the window system keep
// caches for the life of the process on purpose; they are not the game's.
extern "C" const char* __lsan_default_suppressions() {
    // Each "leak:" entry is matched against the names in a leak's call stack, so a part of a
    // library's name is enough.
    return "leak:libEGL\nleak:libGLESv2\nleak:libGLX\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\n"
           "leak:libglfw\nleak:libX11\nleak:libxcb\nleak:libdrm\nleak:libglapi\nleak:dri\n";
}

namespace frontend {

namespace {

// While the window drives the full-screen ads, the ad network never ends a
// show on its own; the overlay's countdown and close control end it.
constexpr double DRIVEN_SHOW_SECONDS = 1e9;

// Reading the error also clears it in GLFW, so this is called once for each failure; a second call
// would give "unknown reason".
std::string glfwProblem() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description ? description : "unknown reason";
}

// Ctrl-C or a polite kill ends the window as closing it does: the save is
// finished and a recording gets its end.
volatile std::sig_atomic_t g_stopRequested = 0;
extern "C" void requestStop(int) { g_stopRequested = 1; }

// What the window's callbacks reach: in the window mode, the session that
// takes the window's input (WindowSession).
struct Shell {
    GLFWwindow* window = nullptr;
    ScreenMapping mapping;
    WindowSession* session = nullptr;

    glm::vec2 cursor() const {
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(window, &x, &y);
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    glm::ivec2 windowSize() const {
        int w = 1, h = 1;
        glfwGetWindowSize(window, &w, &h);
        return {w, h};
    }
};

// Valid only after the user pointer is set, which `runDesktop` does before it installs the
// callbacks.
Shell& shellOf(GLFWwindow* w) { return *static_cast<Shell*>(glfwGetWindowUserPointer(w)); }

// The session that takes the window's input, or null once it has ended.
WindowSession* sessionOf(GLFWwindow* w) { return shellOf(w).session; }

void installCallbacks(GLFWwindow* window) {
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
        if (WindowSession* s = sessionOf(w)) s->cursorMoved({static_cast<float>(x), static_cast<float>(y)});
    });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        if (button != GLFW_MOUSE_BUTTON_LEFT || (action != GLFW_PRESS && action != GLFW_RELEASE)) return;
        if (WindowSession* s = sessionOf(w)) s->mouseButton(action == GLFW_PRESS, shellOf(w).cursor());
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int codepoint) {
        if (WindowSession* s = sessionOf(w)) s->character(static_cast<char32_t>(codepoint));
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
        WindowSession* s = sessionOf(w);
        if (!s || (action != GLFW_PRESS && action != GLFW_REPEAT)) return;
        if (key == GLFW_KEY_BACKSPACE)
            s->key(WindowSession::Key::Backspace);
        else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER || key == GLFW_KEY_ESCAPE)
            s->key(WindowSession::Key::Enter);
    });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
        if (WindowSession* s = sessionOf(w)) s->focusChanged(focused == GLFW_TRUE);
    });
    glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
        if (WindowSession* s = sessionOf(w)) s->iconifiedChanged(iconified == GLFW_TRUE);
    });
}

// Measured in framebuffer pixels, as drawing needs, and not in the window units that the cursor
// uses.
ScreenMapping currentMapping(GLFWwindow* window, glm::ivec2 design) {
    int w = 1, h = 1;
    glfwGetFramebufferSize(window, &w, &h);
    return ScreenMapping::fit({w, h}, design);
}

// Stops at the first command that fails. An expect that does not hold is turned into an error
// naming the script and the line, as in "demo.txt:12: an expect did not hold".
engine::Result<void> runScript(headless::Runner& runner, const std::filesystem::path& script) {
    auto text = game::readTextFile(script);
    if (!text) return text.error();
    auto commands = headless::parseScript(*text, script.string());
    if (!commands) return commands.error();
    for (const headless::Command& c : *commands) {
        bool failedExpect = false;
        if (auto r = runner.execute(c, script.string(), std::cout, failedExpect); !r) return r;
        if (failedExpect) return engine::Error{script.string() + ":" + std::to_string(c.line) + ": an expect did not hold"};
    }
    return {};
}

// Made right after `glfwInit` succeeds and before any other local that uses the context, so that
// it is destroyed after them and the context outlasts their graphics objects.
struct GlfwSession {
    GlfwSession() = default;
    ~GlfwSession() {
        if (window) glfwDestroyWindow(window);
#if defined(__SANITIZE_ADDRESS__)
        // The graphics drivers keep start-up allocations until they are
        // unloaded; once unloaded, LeakSanitizer cannot tell whose they
        // were. Under it the drivers stay loaded to the process's end, so
        // the suppressions above can name them.
#else
        glfwTerminate();
#endif
    }
    GLFWwindow* window = nullptr;
};

// Starts the window system and opens the window with an OpenGL ES 3.0
// context made current (hidden when `visible` is false); says why and
// returns false when either cannot be had.
bool openWindow(GlfwSession& glfw, glm::ivec2 size, bool visible) {
    if (!glfwInit()) {
        std::cerr << "iron-idle: no display is available for the game window (" << glfwProblem()
                  << "). To play without a window, run with --headless (for example --headless --bot, or "
                     "--headless --script FILE; see --help).\n";
        return false;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_SAMPLES, 4); // anti-aliased edges; a screenshot's target has its own
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    glfw.window = glfwCreateWindow(size.x, size.y, "Iron Idle", nullptr, nullptr);
    if (!glfw.window) {
        std::cerr << "iron-idle: the game window cannot be opened with OpenGL ES 3.0 (" << glfwProblem()
                  << "). To play without a window, run with --headless (see --help).\n";
        return false;
    }
    glfwMakeContextCurrent(glfw.window);
    glfwSwapInterval(1);
    return true;
}

// What both modes share once the game has started: the running game, what
// draws it, the overlays and the window's state.
struct DesktopRun {
    headless::Runner& runner;
    std::unique_ptr<FrameRenderer>& renderer;
    Overlays& overlays;
    Shell& shell;
    glm::ivec2 design; // the scene's screen size
    std::filesystem::path recordFile; // the session's recording, when one is made
};

// The screenshot mode: the script (or the bot's game), then `after` seconds, in fixed steps
// with every frame observed by the overlays, and the last frame drawn into
// an off-screen target and written as PNG (the item pictures first, when
// asked for).
int takeScreenshot(DesktopRun& run, const DesktopOptions& options) {
    headless::Runner& runner = run.runner;
    if (options.itemPictures) {
        glm::ivec2 size{0};
        const auto pixels = run.renderer->picturePixels(size);
        if (auto w = writePng(*options.itemPictures, size, pixels); !w) {
            std::cerr << "iron-idle: " << w.error().message << "\n";
            return 1;
        }
    }
    // The overlays follow every frame; only the last frame is drawn.
    auto observe = [&] { run.overlays.update(runner.engine(), runner.engine().time().time()); };
    runner.engine().setDrawCallback(observe);
    if (const auto& script = options.program.script) {
        if (auto r = runScript(runner, *script); !r) {
            std::cerr << "iron-idle: " << r.error().message << "\n";
            return 2;
        }
    }
    if (options.program.bot) {
        // The bot's minute summaries are not the screenshot's business.
        std::ostream quiet(nullptr);
        if (const int code = headless::runBotProgram(runner, options.program, quiet); code != 0) return code;
    }
    // A restart in the script makes a new engine: it gets the observer too.
    runner.engine().setDrawCallback(observe);
    runner.advance(options.after);
    ScreenMapping& mapping = run.shell.mapping;
    mapping = currentMapping(run.shell.window, run.design);
    OffscreenTarget target(mapping.framebuffer);
    if (!target.complete()) {
        std::cerr << "iron-idle: an off-screen target of " << mapping.framebuffer.x << "x" << mapping.framebuffer.y
                  << " pixels cannot be made for the screenshot\n";
        return 1;
    }
    target.bind();
    runner.engine().app().setScreenSize(mapping.screen.x, mapping.screen.y);
    runner.engine().setDrawCallback([&] {
        observe();
        run.renderer->drawFrame(runner.engine(), mapping, &run.overlays, runner.engine().time().time());
    });
    runner.step();
    target.resolve();
    const auto pixels = readPixels(mapping.framebuffer);
    run.renderer.reset();
    if (auto w = writePng(*options.screenshot, mapping.framebuffer, pixels); !w) {
        std::cerr << "iron-idle: " << w.error().message << "\n";
        return 1;
    }
    return 0;
}

// The window mode: real frame times until the window is closed or the game
// quits, the full-screen ads driven by the overlays, the save's trouble
// shown; the save is finished at the end, and the recording, if one is
// made, ends with the state the game ended in.
int playInWindow(DesktopRun& run, headless::SessionRecorder* recorder) {
    headless::Runner& runner = run.runner;
    Shell& shell = run.shell;
    GLFWwindow* window = shell.window;
    if (auto* ads = runner.engine().services().get<engine::LocalAdNetwork>()) ads->setShowSeconds(DRIVEN_SHOW_SECONDS);
    WindowSession session(runner, run.overlays, recorder);
    shell.session = &session;
    installCallbacks(window);
    session.focusChanged(glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE);
    FramePacer pacer;
    pacer.restart(glfwGetTime());
    std::string shownNotice;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    while (!glfwWindowShouldClose(window) && !runner.engine().app().quitRequested() && !g_stopRequested) {
        glfwPollEvents();
        shell.mapping = currentMapping(window, run.design);
        session.setWindow(shell.windowSize(), shell.mapping);
        engine::Engine& e = runner.engine();
        session.frame(pacer.next(glfwGetTime()),
                      [&] { run.renderer->drawFrame(e, shell.mapping, &run.overlays, e.time().time()); });
        // While the save cannot be written, the window says so, drawn over
        // the game and in its title.
        const std::string notice = runner.saveNotice().value_or("");
        run.overlays.setSaveNotice(notice);
        if (notice != shownNotice) {
            shownNotice = notice;
            glfwSetWindowTitle(window, notice.empty() ? "Iron Idle" : ("Iron Idle - " + notice).c_str());
        }
        glfwSwapBuffers(window);
    }
    shell.session = nullptr;
    run.renderer.reset();
    int code = 0;
    if (recorder) {
        if (recorder->finish(runner.state(false)))
            std::cout << "iron-idle: the session is recorded in " << run.recordFile.string() << " ("
                      << recorder->frames() << " frames)\n";
        else {
            std::cerr << "iron-idle: " << recorder->error() << "\n";
            code = 2;
        }
    }
    if (auto saved = runner.finishSaving(); !saved) {
        std::cerr << "iron-idle: " << saved.error().message << "\n";
        return 3;
    }
    return code;
}

} // namespace

int runDesktop(const DesktopOptions& options) {
    const bool screenshot = options.screenshot.has_value();
    headless::ProgramOptions program = options.program;
    program.realClock = !screenshot;
    // A recorded session's clock moves with its frames from the machine's
    // time now, and is set to the machine's again where they drift apart
    // (SessionRecorder.h); the file is made before the window opens, so a
    // path that cannot be written is told at once.
    std::unique_ptr<headless::SessionRecorder> recorder;
    if (options.record) {
        program.realClock = false;
        program.clockStart = std::chrono::system_clock::now();
        auto made = headless::SessionRecorder::toFile(*options.record, headless::windowRecordingHeader(program));
        if (!made) {
            std::cerr << "iron-idle: " << made.error().message << "\n";
            return 2;
        }
        recorder = std::move(*made);
    }

    GlfwSession glfw;
    if (!openWindow(glfw, options.windowSize, !screenshot)) return 1;

    // The window's sound goes through OpenAL (silent without a sound device);
    // a screenshot is made silently. The output ends after the runner.
    if (!screenshot) useOpenAlOutput();
    struct AudioOutputEnd {
        ~AudioOutputEnd() { engine::setAudioOutput({}); }
    } audioOutputEnd;

    headless::Runner runner(program);
    if (recorder) headless::recordRun(runner, *recorder);
    if (auto r = runner.start(); !r) {
        std::cerr << "iron-idle: " << r.error().message << "\n";
        return 1;
    }
    auto made = FrameRenderer::create(runner.assets().dir / UI_FONT_ATLAS_FILE, runner.assets().dir / UI_ICON_FILE,
                                      runner.assets().items, runner.assets().models);
    if (!made) {
        std::cerr << "iron-idle: " << made.error().message << "\n";
        return 1;
    }
    std::unique_ptr<FrameRenderer> renderer = std::move(*made);
    Overlays overlays(runner.assets().localAds.showSeconds, !screenshot);

    Shell shell;
    shell.window = glfw.window;
    glfwSetWindowUserPointer(glfw.window, &shell);

    DesktopRun run{runner, renderer, overlays, shell,
                   {runner.assets().scene.screenWidth, runner.assets().scene.screenHeight},
                   options.record.value_or(std::filesystem::path())};
    return screenshot ? takeScreenshot(run, options) : playInWindow(run, recorder.get());
}

} // namespace frontend
