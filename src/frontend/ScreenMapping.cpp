/*
 * Fits a design size into a framebuffer with one scale for both axes, and turns window pointer
 * positions into points of the resulting screen.
 */
#include "frontend/ScreenMapping.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace frontend {

ScreenMapping ScreenMapping::fit(glm::ivec2 framebuffer, glm::ivec2 design) {
    ScreenMapping m;
    // Keeps the divisions below from dividing by zero.
    const glm::ivec2 d = glm::max(design, glm::ivec2(1));
    if (framebuffer.x <= 0 || framebuffer.y <= 0) {
        // A minimised window: nothing is drawn, and the game keeps its
        // design-size screen rather than a degenerate one.
        m.framebuffer = {0, 0};
        m.screen = d;
        m.scale = 1.0f;
        return m;
    }
    m.framebuffer = framebuffer;
    // The smaller ratio wins: 1920 x 1080 with a 1080 x 1920 design gives 0.5625, and so a 3413 x
    // 1920 screen.
    m.scale = std::min(static_cast<float>(m.framebuffer.x) / static_cast<float>(d.x),
                       static_cast<float>(m.framebuffer.y) / static_cast<float>(d.y));
    m.screen = {std::max(1, static_cast<int>(std::lround(static_cast<float>(m.framebuffer.x) / m.scale))),
                std::max(1, static_cast<int>(std::lround(static_cast<float>(m.framebuffer.y) / m.scale)))};
    return m;
}

glm::vec2 ScreenMapping::windowToScreen(glm::vec2 window, glm::ivec2 windowSize) const {
    const glm::vec2 ws = glm::max(glm::vec2(windowSize), glm::vec2(1.0f));
    // Goes to framebuffer pixels first, because the flip of y and `scale` are both in those units.
    const glm::vec2 fb = window * glm::vec2(framebuffer) / ws;
    return glm::vec2(fb.x, static_cast<float>(framebuffer.y) - fb.y) / scale;
}

} // namespace frontend
