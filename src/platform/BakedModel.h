#pragma once
// A model baked for loading: the plain data of an engine::Model written out
// as it lies in memory, so that reading one is a bounds-checked copy instead
// of a glTF parse (a phone's browser spends most of its start-up reading the
// .glb files otherwise). The .glb files stay the art's source: the web build
// bakes them at build time (src/tools/bake_models.cpp) and ships only the
// baked ones; the window reads the .glb files.
//
// A baked model is two files, so that a page can start on what its scene
// needs and fetch the rest while the game runs:
//   * name.model, what a scene is built from: the 8 bytes "IRONMDL" and a
//     zero, a format version (a 32-bit little-endian number, now 3), then
//     the model's materials, nodes, roots, meshes (each primitive's
//     material, without its vertices), skins and clips, each a 32-bit count
//     and its elements, numbers little-endian, texts as a count of bytes and
//     the bytes; then the extent the scene takes from the vertices (the
//     boxes at rest and each joint's box: ModelExtent, measured on the
//     geometry as it reads back); then the geometry file's size and hash,
//     so a geometry of another bake is refused;
//   * name.mesh, what only drawing needs: "IRONMSH" and a zero, the same
//     version, then every primitive's vertices, indices and morph offsets,
//     in the order of the meshes and their primitives.
// A primitive's vertices and indices are quantized and laid out for the
// file's compression (brotli, as the web server sends it), in the order
// meshoptimizer gives them (triangles for the vertex cache, vertices in the
// order the triangles first use them), each attribute one stream
// (platform/BakedModelStreams.h):
//   * positions: 14-bit steps of the primitive's box on each axis (the box's
//     corner and step as floats) in 16 bits, each axis as differences from
//     the vertex before; the error is at most half a step, 1/32766 of the box;
//   * normals: 8 bits an axis (signed, of 127), made unit length on reading;
//   * joints (a skinned primitive only): 8 bits, or 16 where a joint's
//     number needs them; weights 8 bits of 255, the four summing to 255;
//   * indices: 16 bits where they fit, else 32, as differences from the
//     index before;
//   * morph targets' offsets: the largest size of any axis as a float, then
//     12-bit signed steps of it (of 2047) on each axis, in 16 bits.
//   * clips' keys: the times as floats (their bits as differences from the
//     key before), the rotations' four parts as 16-bit signed steps of one
//     (differences too), made unit length on reading.
// Skins are kept as floats. Both files are checked as strictly as a .glb:
// every count against the bytes left, every number finite, every index in
// range (modelFault, on the model without its geometry and again with it),
// and one of another format version is refused by its number, with a
// message naming the file.

#include "platform/Model.h"
#include "platform/Result.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The extension of a baked model file, beside the .glb it was baked from.
inline constexpr std::string_view BAKED_MODEL_EXTENSION = ".model";
// The extension of its geometry, beside it.
inline constexpr std::string_view BAKED_GEOMETRY_EXTENSION = ".mesh";
inline constexpr std::uint32_t BAKED_MODEL_VERSION = 3;
inline constexpr char BAKED_MODEL_MAGIC[8] = {'I', 'R', 'O', 'N', 'M', 'D', 'L', '\0'};
inline constexpr char BAKED_GEOMETRY_MAGIC[8] = {'I', 'R', 'O', 'N', 'M', 'S', 'H', '\0'};

// A model's two baked files.
struct BakedModel {
    std::string model;    // name.model
    std::string geometry; // name.mesh
};

// The model's bytes as its baked files, the same bytes for the same model.
// Native builds only (platform/BakedModelWriter.cpp): the web build reads
// baked models and never writes one.
BakedModel bakeModel(const Model& model);

// True when the bytes start as a baked model file does (of any version).
bool isBakedModel(std::span<const unsigned char> bytes);

// The stamp of a geometry file's bytes that its model file holds.
std::uint64_t bakedGeometryHash(std::span<const unsigned char> bytes);

// The geometry file beside a baked model file.
std::filesystem::path bakedGeometryFile(const std::filesystem::path& modelFile);

// Reads a baked model file held in memory, without its geometry: the model
// has its nodes, skins, clips and extent, and its primitives without
// vertices (Model::geometryToCome). `file` names it in messages.
Result<Model> parseBakedModel(std::span<const unsigned char> bytes, const std::string& file);
// The same read from `file`.
Result<Model> loadBakedModel(const std::filesystem::path& file);
// The model whole: `model` (read by parseBakedModel) with the geometry
// held in memory; `file` names the geometry in messages.
Result<Model> parseBakedGeometry(const Model& model, std::span<const unsigned char> geometry, const std::string& file);
// The same with the geometry read from `file`.
Result<Model> loadBakedGeometry(const Model& model, const std::filesystem::path& file);

} // namespace engine
