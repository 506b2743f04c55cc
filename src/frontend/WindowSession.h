#pragma once
// The window's input path and frame, without the window system: the GLFW
// callbacks of DesktopApp hand it what the window reports, and tests hand
// it made-up events the same way.
//
//   the window reports                  | the game gets
//   cursor moved, left button           | the pointer, on whole screen pixels (ScreenMapping),
//                                       | or the overlay when it takes the press (an ad's close
//                                       | control, the review sheet, the banner), with its release
//   a character, Backspace              | typed into / erased from the focused name field
//   Enter, keypad Enter, Escape         | the focused field let go
//   focus lost or minimised / back      | AppStateNotifier: Background / Foreground
//   a frame's paced wall time           | a frame of whole 1/720 s units (FrameQuantizer)
//
// With a recorder, everything the game gets is also written to the
// recording as it is handed over (SessionRecorder.h).

#include "frontend/Overlays.h"
#include "frontend/ScreenMapping.h"
#include "headless/Recording.h"

#include <glm/vec2.hpp>

#include <functional>

namespace engine {
class InputField;
}

namespace headless {
class Runner;
class SessionRecorder;
} // namespace headless

namespace frontend {

class WindowSession {
public:
    enum class Key { Backspace, Enter };

    // `recorder` may be null: nothing is recorded.
    WindowSession(headless::Runner& runner, Overlays& overlays, headless::SessionRecorder* recorder = nullptr);

    // The window's size in its own units and how its framebuffer maps to the
    // game's screen; given before each frame.
    void setWindow(glm::ivec2 windowSize, const ScreenMapping& mapping);
    const ScreenMapping& mapping() const { return _mapping; }

    // What the window reports; points in window units, origin top-left.
    void cursorMoved(glm::vec2 window);
    void mouseButton(bool pressed, glm::vec2 window);
    void character(char32_t codepoint);
    void key(Key key);
    void focusChanged(bool focused);
    void iconifiedChanged(bool iconified);
    // Whether the window counts as in the background now.
    bool background() const { return _background; }

    // Runs one frame of `pacedSeconds` of wall time (FramePacer); `draw`
    // draws it in the frame's drawing step, after the overlays have stepped.
    void frame(double pacedSeconds, const std::function<void()>& draw);

private:
    glm::vec2 toScreen(glm::vec2 window) const;
    engine::InputField* focusedField() const;
    void reportAppState();

    headless::Runner& _runner;
    Overlays& _overlays;
    headless::SessionRecorder* _recorder;
    headless::FrameQuantizer _quantizer;
    ScreenMapping _mapping;
    glm::ivec2 _windowSize{1, 1};
    bool _overlayHasPointer = false; // the overlay took the last press and gets its release
    bool _focused = true;
    bool _iconified = false;
    bool _background = false;
};

} // namespace frontend
