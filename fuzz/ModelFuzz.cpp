// The model reader on any bytes: a message naming the file or a model whose
// every index is in range, never a crash.
#include "platform/Model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    auto model = engine::parseModel(bytes, "fuzz.glb");
    if (!model.ok()) {
        if (model.error().message.rfind("fuzz.glb: ", 0) != 0) std::abort();
        return 0;
    }
    // what the renderer and the bounds walk rely on
    for (const auto& node : model->nodes)
        if (node.mesh >= static_cast<int>(model->meshes.size()) || node.parent >= static_cast<int>(model->nodes.size()))
            std::abort();
    for (const auto& mesh : model->meshes)
        for (const auto& p : mesh.primitives) {
            for (auto i : p.indices)
                if (i >= p.vertices.size()) std::abort();
            for (const auto& m : p.morphs)
                if (m.positionOffsets.size() != p.vertices.size()) std::abort();
        }
    (void)model->restBounds(1.0f);
    return 0;
}
