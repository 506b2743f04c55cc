/*
 * Holds one weight per blend shape, and both the getter and the setter pass through checkIndex
 * first, so an index out of range never reaches the vector.
 */
#include "platform/SkinnedMeshRenderer.h"

#include "platform/Engine.h"

#include <algorithm>
#include <string>

namespace engine {

void SkinnedMeshRenderer::setBlendShapeCount(int count) {
    // A negative count acts as 0. Shrinking drops the last weights for good: going from 5 shapes
    // to 3 and back to 5 leaves shapes 3 and 4 at 0.
    _weights.resize(static_cast<std::size_t>(std::max(count, 0)), 0.0f);
}

bool SkinnedMeshRenderer::checkIndex(int index, const char* operation) const {
    if (index >= 0 && index < blendShapeCount()) return true;
    // Objects of a template have no engine, hence no log.
    if (Engine* e = object().engine()) {
        e->log().error(std::string(operation) + ": blend shape " + std::to_string(index) +
                                       " is out of range on " + object().name() + " (mesh " +
                                       (mesh.empty() ? std::string("none") : mesh) + " has " +
                                       std::to_string(blendShapeCount()) + ")");
    }
    return false;
}

float SkinnedMeshRenderer::getBlendShapeWeight(int index) const {
    if (!checkIndex(index, "getBlendShapeWeight")) return 0.0f;
    return _weights[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::setBlendShapeWeight(int index, float weight) {
    if (!checkIndex(index, "setBlendShapeWeight")) return;
    _weights[static_cast<std::size_t>(index)] = weight;
}

} // namespace engine
