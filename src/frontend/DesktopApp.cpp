#include "frontend/DesktopApp.h"

#include "frontend/FramePacing.h"
#include "frontend/FrameRenderer.h"
#include "frontend/Gles.h"
#include "frontend/OpenAlAudioDevice.h"
#include "frontend/Overlays.h"
#include "frontend/ScreenMapping.h"
#include "headless/Runner.h"
#include "headless/Script.h"
#include "platform/Engine.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

// Under LeakSanitizer: the graphics drivers and the window system keep
// caches for the life of the process on purpose; they are not the game's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\nleak:libGLESv2\nleak:libGLX\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\n"
           "leak:libglfw\nleak:libX11\nleak:libxcb\nleak:libdrm\nleak:libglapi\nleak:dri\n";
}

namespace frontend {

namespace {

// While the window drives the full-screen ads, the ad network never ends a
// show on its own; the overlay's countdown and close control end it.
constexpr double DRIVEN_SHOW_SECONDS = 1e9;

std::string glfwProblem() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description ? description : "unknown reason";
}

void encodeUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What the window's callbacks reach.
struct Shell {
    GLFWwindow* window = nullptr;
    headless::Runner* runner = nullptr;
    Overlays* overlays = nullptr;
    ScreenMapping mapping;
    bool overlayHasPointer = false; // the overlay took the last press and gets its release
    bool focused = true;
    bool iconified = false;
    bool background = false;

    engine::Engine& engine() { return runner->engine(); }

    glm::vec2 pointer() const {
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(window, &x, &y);
        int w = 1, h = 1;
        glfwGetWindowSize(window, &w, &h);
        return mapping.windowToScreen({static_cast<float>(x), static_cast<float>(y)}, {w, h});
    }

    // Background while the window is minimised or has lost the focus.
    void reportAppState() {
        const bool nowBackground = iconified || !focused;
        if (nowBackground == background) return;
        background = nowBackground;
        if (auto* notifier = engine().services().get<engine::AppStateNotifier>())
            notifier->report(background ? engine::AppState::Background : engine::AppState::Foreground);
    }

    engine::InputField* focusedField() {
        auto* events = engine().findObjectOfType<engine::EventSystem>();
        return events ? events->focusedField() : nullptr;
    }
};

Shell& shellOf(GLFWwindow* w) { return *static_cast<Shell*>(glfwGetWindowUserPointer(w)); }

void installCallbacks(GLFWwindow* window) {
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) {
        Shell& s = shellOf(w);
        if (!s.overlayHasPointer) s.engine().input().moveTo(s.pointer());
    });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        if (button != GLFW_MOUSE_BUTTON_LEFT) return;
        Shell& s = shellOf(w);
        const glm::vec2 at = s.pointer();
        const glm::vec2 screen(s.mapping.screen);
        if (action == GLFW_PRESS) {
            s.overlayHasPointer = s.overlays->press(s.engine(), at, screen);
            if (!s.overlayHasPointer) s.engine().input().press(at);
        } else if (action == GLFW_RELEASE) {
            if (s.overlayHasPointer) s.overlays->release(s.engine(), at, screen);
            else s.engine().input().release(at);
            s.overlayHasPointer = false;
        }
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int codepoint) {
        Shell& s = shellOf(w);
        if (engine::InputField* f = s.focusedField()) {
            std::string typed;
            encodeUtf8(static_cast<char32_t>(codepoint), typed);
            f->type(typed);
        }
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
        if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
        Shell& s = shellOf(w);
        engine::InputField* f = s.focusedField();
        if (!f) return;
        if (key == GLFW_KEY_BACKSPACE) f->backspace();
        else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER || key == GLFW_KEY_ESCAPE) f->unfocus();
    });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
        Shell& s = shellOf(w);
        s.focused = focused == GLFW_TRUE;
        s.reportAppState();
    });
    glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
        Shell& s = shellOf(w);
        s.iconified = iconified == GLFW_TRUE;
        s.reportAppState();
    });
}

ScreenMapping currentMapping(GLFWwindow* window, glm::ivec2 design) {
    int w = 1, h = 1;
    glfwGetFramebufferSize(window, &w, &h);
    return ScreenMapping::fit({w, h}, design);
}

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
};

// The screenshot mode: the script, then `after` seconds, in fixed steps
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
// shown; the save is finished at the end.
int playInWindow(DesktopRun& run) {
    headless::Runner& runner = run.runner;
    Shell& shell = run.shell;
    GLFWwindow* window = shell.window;
    if (auto* ads = runner.engine().services().get<engine::LocalAdNetwork>()) ads->setShowSeconds(DRIVEN_SHOW_SECONDS);
    installCallbacks(window);
    shell.focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
    shell.reportAppState();
    FramePacer pacer;
    pacer.restart(glfwGetTime());
    std::string shownNotice;
    while (!glfwWindowShouldClose(window) && !runner.engine().app().quitRequested()) {
        glfwPollEvents();
        shell.mapping = currentMapping(window, run.design);
        engine::Engine& e = runner.engine();
        e.app().setScreenSize(shell.mapping.screen.x, shell.mapping.screen.y);
        e.setDrawCallback([&] {
            run.overlays.update(e, e.time().time());
            run.renderer->drawFrame(e, shell.mapping, &run.overlays, e.time().time());
        });
        runner.frame(pacer.next(glfwGetTime()));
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
    run.renderer.reset();
    if (auto saved = runner.finishSaving(); !saved) {
        std::cerr << "iron-idle: " << saved.error().message << "\n";
        return 3;
    }
    return 0;
}

} // namespace

int runDesktop(const DesktopOptions& options) {
    const bool screenshot = options.screenshot.has_value();
    GlfwSession glfw;
    if (!openWindow(glfw, options.windowSize, !screenshot)) return 1;

    // The window's sound goes through OpenAL (silent without a sound device);
    // a screenshot is made silently. The output ends after the runner.
    if (!screenshot) useOpenAlOutput();
    struct AudioOutputEnd {
        ~AudioOutputEnd() { engine::setAudioOutput({}); }
    } audioOutputEnd;

    headless::ProgramOptions program = options.program;
    program.realClock = !screenshot;
    headless::Runner runner(program);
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
    shell.runner = &runner;
    shell.overlays = &overlays;
    glfwSetWindowUserPointer(glfw.window, &shell);

    DesktopRun run{runner, renderer, overlays, shell,
                   {runner.assets().scene.screenWidth, runner.assets().scene.screenHeight}};
    return screenshot ? takeScreenshot(run, options) : playInWindow(run);
}

} // namespace frontend
