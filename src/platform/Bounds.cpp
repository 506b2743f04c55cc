/*
 * Builds and grows boxes by way of their lowest and highest corners. fromMinMax sorts each axis by
 * itself, so extents come out non-negative, and encapsulate and transformed both end in it.
 */
#include "platform/Bounds.h"

#include <glm/common.hpp>
#include <glm/vec4.hpp>

namespace engine {

Bounds Bounds::fromMinMax(glm::vec3 a, glm::vec3 b) {
    // Corners (3, 0, 0) and (1, 2, 0) give the centre (2, 1, 0) and extents (1, 1, 0).
    const glm::vec3 lo = glm::min(a, b);
    const glm::vec3 hi = glm::max(a, b);
    return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Bounds Bounds::fromCenterSize(glm::vec3 center, glm::vec3 size) { return Bounds{center, glm::abs(size) * 0.5f}; }

std::array<glm::vec3, 8> Bounds::corners() const {
    const glm::vec3 c = center;
    const glm::vec3 e = extents;
    return {{
        c + glm::vec3(+e.x, +e.y, +e.z),
        c + glm::vec3(+e.x, +e.y, -e.z),
        c + glm::vec3(+e.x, -e.y, +e.z),
        c + glm::vec3(+e.x, -e.y, -e.z),
        c + glm::vec3(-e.x, +e.y, +e.z),
        c + glm::vec3(-e.x, +e.y, -e.z),
        c + glm::vec3(-e.x, -e.y, +e.z),
        c + glm::vec3(-e.x, -e.y, -e.z),
    }};
}

bool Bounds::contains(glm::vec3 point) const {
    const glm::vec3 lo = min();
    const glm::vec3 hi = max();
    return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x && point.y <= hi.y &&
           point.z <= hi.z;
}

void Bounds::encapsulate(glm::vec3 point) { *this = fromMinMax(glm::min(min(), point), glm::max(max(), point)); }

Bounds Bounds::transformed(const glm::mat4& matrix) const {
    const auto local = corners();
    // Starts from a real corner, since starting from zero would pull the origin into the box. The
    // w of 1 applies the matrix's translation; the resulting w is dropped, so the matrix must not
    // be a perspective one.
    glm::vec3 lo = glm::vec3(matrix * glm::vec4(local[0], 1.0f));
    glm::vec3 hi = lo;
    for (std::size_t i = 1; i < local.size(); ++i) {
        const glm::vec3 p = glm::vec3(matrix * glm::vec4(local[i], 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return fromMinMax(lo, hi);
}

} // namespace engine
