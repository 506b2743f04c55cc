#pragma once
// The desktop shell: a GLFW window with an OpenGL ES 3.0 context, the game
// run by the headless runner's start-up (assets, the save in the data
// folder, the local services, the scene), real frame times with vsync, the
// mouse as the pointer, the keyboard for the name field, and focus loss or
// minimising reported as the app going to the background, all through the
// window's input layer (WindowSession.h). With a record file the session
// is recorded into it (docs/recording.md).
//
// With a screenshot file it runs off screen instead: the script (if any)
// and then `after` seconds, in fixed steps as headless, draws the last
// frame into an off-screen target and writes it as PNG.

#include "headless/ProgramOptions.h"

#include <glm/vec2.hpp>

#include <filesystem>
#include <optional>

namespace frontend {

struct DesktopOptions {
    headless::ProgramOptions program;
    std::optional<std::filesystem::path> screenshot; // write the last frame here and exit
    std::optional<std::filesystem::path> itemPictures; // with a screenshot: the item picture atlas, as PNG
    double after = 0.0;                              // seconds to run before the screenshot
    std::optional<std::filesystem::path> record;     // the window mode: record the session into this file
    glm::ivec2 windowSize{540, 960};                 // in the window system's units
};

// Runs the window (or the screenshot); returns the process's exit code.
int runDesktop(const DesktopOptions& options);

} // namespace frontend
