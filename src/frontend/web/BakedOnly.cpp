// The web build reads its assets baked ahead of time only: the models as
// baked models (platform/BakedModel.h) and the font as its baked atlas. The
// glTF reader (platform/GltfModel.cpp, with tinygltf) and the font baking
// (frontend/FontAtlasBake.cpp, with stb_truetype) stay out of the module;
// these take their place. Asked for a glTF file or a font file anyway, the
// build names the file and says what it reads instead, through the same
// error as any unreadable model (a stand-in box and its message) or atlas.
#include "frontend/FontAtlas.h"
#include "platform/BakedModel.h"
#include "platform/Model.h"

namespace engine {

bool readsGltf() { return false; }

Result<Model> parseModel(std::span<const unsigned char>, const std::string& file) {
    return Error{file + ": this build reads baked models only (" + std::string(BAKED_MODEL_EXTENSION) +
                 " files, which iron-bake-models makes from the .glb files), not glTF"};
}

} // namespace engine

namespace frontend {

engine::Result<std::shared_ptr<FontAtlas>> FontAtlas::bake(const std::string&, const std::filesystem::path& file) {
    return engine::Error{file.string() + ": this build reads a baked font atlas only (an .atlas file, which "
                                         "scripts/make-font-atlas bakes from the font), not a font file"};
}

} // namespace frontend
