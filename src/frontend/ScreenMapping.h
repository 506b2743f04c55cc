#pragma once
// How the window's framebuffer and the game's screen relate.
//
// The scene's UI is laid out in pixels of a portrait design size (1080 x
// 1920 in assets/scene.json). The game's screen, the one the engine's
// application reports and the camera projects to, is the framebuffer
// measured in those design pixels: with `scale` = the largest factor at
// which the whole design size fits the framebuffer,
//
//   screen size  = framebuffer size / scale   (rounded; the design size when
//                                              the window has its aspect)
//   framebuffer  = screen point * scale
//
// so the UI layout, the UI raycasts, the height gauge (which projects the
// character's head through the camera) and the 3D view all share one set
// of coordinates, and the whole drawing is sharp at the framebuffer's own
// resolution (high-density screens included). A window of another aspect
// than the design's shows more of the 3D view to the right or at the top;
// the UI keeps its layout from the bottom-left corner.

#include <glm/vec2.hpp>

namespace frontend {

struct ScreenMapping {
    glm::ivec2 framebuffer{1, 1}; // pixels the window draws
    glm::ivec2 screen{1, 1};      // the game's screen, in design pixels
    float scale = 1.0f;           // framebuffer pixels per screen pixel

    // An empty framebuffer (a minimised window) keeps the design size as the screen.

    static ScreenMapping fit(glm::ivec2 framebuffer, glm::ivec2 design);

    // A pointer position in window coordinates (origin top-left, in the
    // window system's units, which can differ from framebuffer pixels on a
    // high-density screen) as a screen point (origin bottom-left).
    glm::vec2 windowToScreen(glm::vec2 window, glm::ivec2 windowSize) const;
    glm::vec2 screenToFramebuffer(glm::vec2 screen) const { return screen * scale; }
};

} // namespace frontend
