// The baked model reader on any bytes, taken as a model file and, read
// with the small model it names, as that model's geometry: a message
// naming the file, or a model whose parts fit together and whose bounds can
// be walked; never a crash.
#include "platform/BakedModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto model = engine::parseBakedModel({data, size}, "fuzz.model");
    if (!model.ok()) {
        if (model.error().message.rfind("fuzz.model: ", 0) != 0) std::abort();
        return 0;
    }
    if (engine::modelFault(*model)) std::abort();
    (void)model->extent();
    // It bakes back to the bytes it was read from, or to fewer: a clip track
    // without keys and a track named twice (one track) are what a bake
    // writes smaller.
    if (engine::bakeModel(*model).model.size() > size) std::abort();
    // The same bytes as the geometry of that model, its stamp set to them so
    // that the reader's own checks judge them.
    engine::Model stamped = *model;
    stamped.geometryHash = engine::bakedGeometryHash({data, size});
    auto whole = engine::parseBakedGeometry(stamped, {data, size}, "fuzz.mesh");
    if (!whole.ok()) {
        if (whole.error().message.rfind("fuzz.mesh: ", 0) != 0) std::abort();
        return 0;
    }
    if (engine::modelFault(*whole)) std::abort();
    (void)whole->restBounds(1.0f);
    (void)whole->measuredExtent();
    return 0;
}
