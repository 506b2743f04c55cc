#pragma once
// Meshes built in code from the mesh kind names the scene's renderers hold
// ("male_torso", "gym_floor", "dumbbell", ...). This part knows nothing of
// the graphics library, so tests and the web build use it as it is.
//
// Every mesh is made in a unit space: its base shape fits the box from
// (-1,-1,-1) to (1,1,1). The renderer draws it stretched over the
// renderer's local bounds (centre + extents), so the drawn body matches the
// boxes the game measures (the head box of the height gauge, the collider
// the camera fits).
//
// The body meshes (torso and legs) carry one morph target, the muscle blend
// shape: `morphPosition` / `morphNormal` are the vertex at full weight
// (100, bulky). The drawn vertex is base + (morph - base) * weight / 100;
// the other meshes have morph equal to base.
//
// Mesh kinds, with the prefix "male_" or "female_" for the body parts:
//
//   body parts   | torso, legs (with the blend shape), head, upper_arm,
//                | forearm, hand
//   gym          | gym_floor, gym_wall
//   held items   | dumbbell, kettlebell, medicine_ball, plate, barbell,
//                | sandbag, tyre, anvil, stone, log, girder, golden_barbell

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec3 morphPosition{0.0f};
    glm::vec3 morphNormal{0.0f, 1.0f, 0.0f};
    glm::vec4 colour{1.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // triangles, counter-clockwise seen from outside

    bool hasMorph() const;
};

// The mesh of a kind, or none for a kind this build does not know (the
// renderer then draws a plain box, so a new kind in the scene data shows up
// instead of vanishing).
std::optional<MeshData> buildMesh(std::string_view kind);

// A plain box over the unit space in one colour.
MeshData buildFallbackBox(glm::vec4 colour);

// Every kind `buildMesh` knows.
const std::vector<std::string>& knownMeshKinds();

} // namespace frontend
