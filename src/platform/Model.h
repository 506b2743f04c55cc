#pragma once
// A 3D model read from a glTF 2.0 binary (.glb): its node tree, its meshes
// (with skinning and morph targets), its materials, one skin and its
// animation clips, in plain data the renderer uploads and tests inspect.
//
// What is kept of a file:
//   * every node, with its name, parent, rest transform and mesh;
//   * every mesh primitive as triangles (TRIANGLES mode only), with the
//     vertex position, normal, up to four joints and weights (JOINTS_0 /
//     WEIGHTS_0) and the morph targets' position and normal offsets;
//   * each material's base colour, metallic and roughness factors
//     (textures are not read: the art uses none);
//   * the first skin: its joint nodes and inverse bind matrices;
//   * every animation's rotation channels, as an AnimationClip whose tracks
//     are the node names (the engine animates bone rotations only).
// The engine's world is left-handed and glTF's right-handed, so everything is
// taken over mirrored in X (+Y stays up and +Z forward): a model shows as
// glTF shows it, its left side on its left.
// A file that breaks any of this (not glTF, a missing buffer, an accessor
// out of range, a skinned mesh without joints) is refused with a message
// naming the file and the fault.

#include "platform/AnimationClip.h"
#include "platform/Bounds.h"
#include "platform/Result.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ModelVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    std::array<std::uint16_t, 4> joints{0, 0, 0, 0}; // indices into the skin's joints
    glm::vec4 weights{0.0f};                         // sum 1 on a skinned mesh, 0 otherwise
};

// One morph target of a primitive: an offset per vertex at full weight.
struct ModelMorph {
    std::vector<glm::vec3> positionOffsets;
    std::vector<glm::vec3> normalOffsets; // empty when the file has none
};

struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices; // triangles
    std::vector<ModelMorph> morphs;     // one per morph target of the mesh
    int material = -1;                  // index into Model::materials, -1 for the default
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
    std::vector<std::string> morphTargets; // the targets' names, in order
    bool skinned = false;                  // every primitive has joints and weights

    std::size_t triangleCount() const;
    int morphIndex(std::string_view target) const; // -1 when absent
};

struct ModelMaterial {
    std::string name;
    glm::vec4 baseColour{1.0f};
    float metallic = 0.0f;
    float roughness = 1.0f;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int mesh = -1; // index into Model::meshes
    bool skinned = false;

    glm::mat4 localMatrix() const;
};

struct ModelSkin {
    std::vector<int> joints;                   // node indices
    std::vector<glm::mat4> inverseBindMatrices; // one per joint
};

// What a scene takes from a model's vertices: its boxes at rest and the box
// each joint carries. A baked model keeps it beside its geometry, so that a
// model whose geometry comes later (platform/BakedModel.h) builds the very
// scene it builds whole.
struct ModelExtent {
    Bounds rest;    // restBounds(0)
    Bounds muscled; // restBounds(1): every morph target at full weight
    // One per joint of the first skin: the box of the skinned vertices
    // weighted mostly (over half) to it, in that joint's own space at rest
    // (through its inverse bind matrix); none when no vertex is.
    std::vector<std::optional<Bounds>> joints;
    friend bool operator==(const ModelExtent&, const ModelExtent&) = default;
};

struct Model {
    std::string file; // where it was read from, for messages
    std::vector<ModelNode> nodes;
    std::vector<int> roots; // nodes without a parent, in file order
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelSkin> skins;
    std::vector<AnimationClip> clips;

    int findNode(std::string_view name) const;    // -1 when absent
    const ModelMesh* findMesh(std::string_view name) const;
    const AnimationClip* findClip(std::string_view name) const;

    // Each node's matrix in the model's space, at rest.
    std::vector<glm::mat4> restWorldMatrices() const;
    // The box around every drawn vertex at rest, with each morph target at
    // `morphWeight` (0 to 1).
    Bounds restBounds(float morphWeight = 0.0f) const;
    std::size_t triangleCount() const;

    // The extent as it was baked, when it was (a baked model read without
    // its geometry has no vertices to measure).
    std::optional<ModelExtent> bakedExtent;
    // What the scene takes of the vertices: the baked extent when there is
    // one, else measured from the vertices now.
    ModelExtent extent() const;
    ModelExtent measuredExtent() const;
    // A baked model read without its geometry part: its primitives are
    // there with their materials, without vertices, indices or offsets.
    bool geometryToCome = false;
    // A baked model's stamp of its geometry file (bakedGeometryHash), which
    // refuses the geometry of another bake.
    std::uint64_t geometryHash = 0;
};

// Reads a model file: a .glb, or a baked model (platform/BakedModel.h),
// which is a file named .model or one that starts as a baked model does.
Result<Model> loadModel(const std::filesystem::path& file);
// Reads a .glb held in memory; `file` names it in messages.
Result<Model> parseModel(std::span<const unsigned char> bytes, const std::string& file);
// Whether this build reads glTF at all. The window's and the headless builds
// do (platform/GltfModel.cpp). The web build reads baked models only: its
// scene data ships them baked, and its parseModel refuses every file with a
// message naming it and saying so (frontend/web/BakedOnly.cpp).
bool readsGltf();

// The first way the parts of `model` fail to fit together, or none: an
// index of a node, mesh, material, joint or vertex out of range, a skinned
// vertex without a joint weight, a parent
// and a child that disagree, a cycle in the node tree, a morph target or an
// inverse bind matrix list of the wrong length. The renderer and the bounds
// index with all of these unchecked, so every model read is checked.
std::optional<std::string> modelFault(const Model& model);

// The model that stands in for one that is missing or damaged: a plain box
// of the given half-size standing on y = 0, in one colour, so that it shows
// up instead of vanishing.
Model plainBoxModel(glm::vec3 halfSize, glm::vec4 colour, const std::string& name);

} // namespace engine
