#pragma once
// A deformable mesh with blend shapes (the character's body). Each blend
// shape has a weight, usually between 0 (the base shape) and 100 (the full
// shape); weights are stored as given, without clamping, as the mesh would
// extrapolate them.
//
// The number of blend shapes is part of the mesh and set with the mesh
// (`setBlendShapeCount`); every new shape starts at weight 0. An index
// outside [0, count) is a data fault the game can hit with a wrong mesh:
// reading it gives 0, writing it changes nothing, and both log an error.
//
// A mesh skinned to a skeleton names its bones: `bones[j]` is the object
// whose world transform moves the mesh's joint j (the skin's joint order).
// The renderer draws joint j's vertices through that object's world matrix
// times the joint's inverse bind matrix, so posing the bone objects (the
// animator does) bends the mesh; a missing bone leaves its joint at rest.

#include "platform/Component.h"
#include "platform/Renderer.h"

#include <vector>

namespace engine {

class SkinnedMeshRenderer : public Behaviour<SkinnedMeshRenderer, Renderer> {
public:
    int blendShapeCount() const { return static_cast<int>(_weights.size()); }
    // Resizes the list of weights; kept weights stay, new ones are 0.
    void setBlendShapeCount(int count);

    float getBlendShapeWeight(int index) const;
    void setBlendShapeWeight(int index, float weight);

    std::vector<Handle<Object>> bones;
    void remapReferences(const ReferenceMap& map) override {
        for (Handle<Object>& b : bones) map.remap(b);
    }

private:
    bool checkIndex(int index, const char* operation) const;

    std::vector<float> _weights;
};

} // namespace engine
