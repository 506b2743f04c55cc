#pragma once
// A model baked for loading: the plain data of an engine::Model written out
// as it lies in memory, so that reading one is a bounds-checked copy instead
// of a glTF parse (a phone's browser spends most of its start-up reading the
// .glb files otherwise). The .glb files stay the art's source: the web build
// bakes them at build time (src/tools/bake_models.cpp) and ships only the
// baked ones; the window reads the .glb files.
//
// The file: the 8 bytes "IRONMDL" and a zero, a format version (a 32-bit
// little-endian number, now 1), then the model's materials, nodes, roots,
// meshes, skins and clips, each a 32-bit count and its elements, numbers
// little-endian, texts as a count of bytes and the bytes; a primitive without
// joints keeps only each vertex's position and normal, and indices that fit
// in 16 bits are kept in 16 bits. A baked file is
// checked as strictly as a .glb: every count against the bytes left, every
// number finite, every index in range (modelFault), and one of another
// format version is refused by its number, with a message naming the file.

#include "platform/Model.h"
#include "platform/Result.h"

#include <span>
#include <string>
#include <string_view>

namespace engine {

// The extension of a baked model file, beside the .glb it was baked from.
inline constexpr std::string_view BAKED_MODEL_EXTENSION = ".model";
inline constexpr std::uint32_t BAKED_MODEL_VERSION = 1;

// The model's bytes as a baked file. The same model gives the same bytes.
std::string bakeModel(const Model& model);

// True when the bytes start as a baked model file does (of any version).
bool isBakedModel(std::span<const unsigned char> bytes);

// Reads a baked model held in memory; `file` names it in messages.
Result<Model> parseBakedModel(std::span<const unsigned char> bytes, const std::string& file);

} // namespace engine
