#pragma once
// An axis-aligned box in 3D: a centre and half-extents. Renderers and
// colliders report their world-space boxes as Bounds.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f}; // half the size along each axis, never negative

    // The box between two corners, in any order.
    static Bounds fromMinMax(glm::vec3 a, glm::vec3 b);
    // The box with this centre and full size (negative sizes count as positive).
    static Bounds fromCenterSize(glm::vec3 center, glm::vec3 size);

    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }

    // The eight corners, in this fixed order of the signs of the offsets
    // (x, y, z) added to the centre:
    //   (+,+,+), (+,+,-), (+,-,+), (+,-,-), (-,+,+), (-,+,-), (-,-,+), (-,-,-).
    std::array<glm::vec3, 8> corners() const;

    // True when the point lies inside or on the box.
    bool contains(glm::vec3 point) const;
    // Grows the box just enough to hold the point.
    void encapsulate(glm::vec3 point);

    // The axis-aligned box around the eight corners of this box carried
    // through `matrix` (a box turned by 45 degrees gets a larger box).
    Bounds transformed(const glm::mat4& matrix) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

} // namespace engine
