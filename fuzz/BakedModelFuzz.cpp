// The baked model reader on any bytes: a message naming the file, or a model
// whose parts fit together and whose bounds can be walked; never a crash.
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
    (void)model->restBounds(1.0f);
    // It bakes back to the bytes it was read from, or to fewer: a clip track
    // without keys, a track named twice (one track) and a primitive whose
    // joints are all zero (baked without them) are what a bake writes smaller.
    if (engine::bakeModel(*model).size() > size) std::abort();
    return 0;
}
