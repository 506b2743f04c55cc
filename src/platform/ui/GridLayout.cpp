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
    const int cols = std::max(1, columns);
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const int col = static_cast<int>(i) % cols;
        const int row = static_cast<int>(i) / cols;
        const glm::vec2 centre{topLeft.x + padding.x + cellSize.x * (static_cast<float>(col) + 0.5f),
                               topLeft.y - padding.y - cellSize.y * (static_cast<float>(row) + 0.5f)};
        Object& child = o.child(i);
        child.setPosition({centre.x, centre.y, child.position().z});
    }
}

} // namespace engine
