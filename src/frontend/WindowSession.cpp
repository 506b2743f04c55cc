/*
 * Passes what the window reports on to the running engine; what reaches the game is handed to the
 * recorder first, when there is one. Points are converted with the mapping last given to
 * setWindow, so that call has to come before the events it applies to. A press settles whether the
 * overlays or the game own the pointer, and that holds until the release. Text and keys go to the
 * field focused at that moment, or are dropped when there is none.
 */
#include "frontend/WindowSession.h"

#include "headless/Runner.h"
#include "headless/SessionRecorder.h"
#include "platform/Engine.h"
#include "platform/services/AppStateNotifier.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"

#include <glm/common.hpp>

#include <string>

namespace frontend {

namespace {

// Appends the bytes to `out`, the leading byte first, then six bits per following byte. For 0xE9
// the second branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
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

} // namespace

WindowSession::WindowSession(headless::Runner& runner, Overlays& overlays, headless::SessionRecorder* recorder)
    : _runner(runner), _overlays(overlays), _recorder(recorder) {
    // The callbacks hold `this`, so the session must stay in place for as long as the overlays may
    // call them.
    if (_recorder)
        _overlays.setPlayerActions({
            [this](engine::ShowOutcome outcome) { _recorder->adEnded(outcome, _runner.engine().inFrame()); },
            [this] { _recorder->bannerClicked(); },
        });
}

void WindowSession::setWindow(glm::ivec2 windowSize, const ScreenMapping& mapping) {
    _windowSize = windowSize;
    _mapping = mapping;
}

// Whole screen pixels: nothing a player can aim at is finer, and a
// recording holds the very points the game was given.
glm::vec2 WindowSession::toScreen(glm::vec2 window) const {
    return glm::round(_mapping.windowToScreen(window, _windowSize));
}

// Looked up anew for each event, so no field pointer is kept between events. Null also when the
// scene has no event system.
engine::InputField* WindowSession::focusedField() const {
    auto* events = _runner.engine().findObjectOfType<engine::EventSystem>();
    return events ? events->focusedField() : nullptr;
}

void WindowSession::cursorMoved(glm::vec2 window) {
    // A drag that began on an overlay stays out of both the game and the recording.
    if (_overlayHasPointer) return;
    const glm::vec2 at = toScreen(window);
    if (_recorder) _recorder->move(at);
    _runner.engine().input().moveTo(at);
}

void WindowSession::mouseButton(bool pressed, glm::vec2 window) {
    engine::Engine& e = _runner.engine();
    const glm::vec2 at = toScreen(window);
    const glm::vec2 screen(_mapping.screen);
    if (pressed) {
        // The overlays are asked first. A press they take is not recorded, and its release must go
        // to them too, or the game would get a release without a press.
        _overlayHasPointer = _overlays.press(e, at, screen);
        if (_overlayHasPointer) return;
        if (_recorder) _recorder->press(at);
        e.input().press(at);
        return;
    }
    if (_overlayHasPointer) {
        _overlays.release(e, at, screen);
    } else {
        if (_recorder) _recorder->release(at);
        e.input().release(at);
    }
    _overlayHasPointer = false;
}

void WindowSession::character(char32_t codepoint) {
    engine::InputField* f = focusedField();
    if (!f) return;
    std::string typed;
    encodeUtf8(codepoint, typed);
    if (_recorder) _recorder->typed(f->object().name(), typed);
    f->type(typed);
}

void WindowSession::key(Key key) {
    engine::InputField* f = focusedField();
    if (!f) return;
    if (key == Key::Backspace) {
        if (_recorder) _recorder->backspace(f->object().name());
        f->backspace();
    } else {
        if (_recorder) _recorder->unfocus(f->object().name());
        f->unfocus();
    }
}

void WindowSession::focusChanged(bool focused) {
    _focused = focused;
    reportAppState();
}

void WindowSession::iconifiedChanged(bool iconified) {
    _iconified = iconified;
    reportAppState();
}

// Background while the window is minimised or has lost the focus.
void WindowSession::reportAppState() {
    // Minimising may arrive as two events, iconified and focus lost. The first switches to
    // background and the second finds no change, so the game hears of it once.
    const bool nowBackground = _iconified || !_focused;
    if (nowBackground == _background) return;
    _background = nowBackground;
    const engine::AppState state = _background ? engine::AppState::Background : engine::AppState::Foreground;
    if (_recorder) _recorder->appState(state);
    if (auto* notifier = _runner.engine().services().get<engine::AppStateNotifier>()) notifier->report(state);
}

void WindowSession::frame(double pacedSeconds, const std::function<void()>& draw) {
    engine::Engine& e = _runner.engine();
    // The same quantized step is recorded and run. The screen size is set before recording, as the
    // recorder is given the app that holds it.
    const double dt = _quantizer.next(pacedSeconds);
    e.app().setScreenSize(_mapping.screen.x, _mapping.screen.y);
    if (_recorder) _recorder->frame(e.app(), dt);
    e.setDrawCallback([&] {
        _overlays.update(e, e.time().time());
        if (draw) draw();
    });
    _runner.frame(dt);
    e.setDrawCallback({}); // it holds this call's `draw`
}

} // namespace frontend
