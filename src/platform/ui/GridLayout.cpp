#include "platform/ui/GridLayout.h"

#include "platform/Object.h"
#include "platform/ui/UIElement.h"

#include <algorithm>

namespace engine {

void GridLayout::arrange() {
    Object& o = object();
    glm::vec2 topLeft{o.position().x, o.position().y};
    if (auto* ui = o.getComponent<UIElement>()) {
        const Rect r = ui->screenRect();
        topLeft = {r.min.x, r.max.y};
    }
    // The pitch and the padding scale with the object, so a grid inside a
    // panel that scales (opening, closing) shrinks and grows with it.
    const glm::vec2 k{o.lossyScale()};
    const glm::vec2 pitch = cellSize * k, pad = padding * k;
    const int cols = std::max(1, columns);
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const int col = static_cast<int>(i) % cols;
        const int row = static_cast<int>(i) / cols;
        const glm::vec2 centre{topLeft.x + pad.x + pitch.x * (static_cast<float>(col) + 0.5f),
                               topLeft.y - pad.y - pitch.y * (static_cast<float>(row) + 0.5f)};
        Object& child = o.child(i);
        child.setPosition({centre.x, centre.y, child.position().z});
    }
}

} // namespace engine
