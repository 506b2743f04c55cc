// Writes baked models (platform/BakedModel.h). Built natively only (the web
// build bakes its models at build time with a native tool and only reads
// them), since it orders each primitive's triangles and vertices with
// meshoptimizer, which Debian ships for the native build alone.
#include "platform/BakedModel.h"
#include "platform/BakedModelStreams.h"

#include <glm/gtc/type_ptr.hpp>
#include <meshoptimizer.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

using baked::StreamWriter;

// The vertex order in which a primitive's triangles are drawn best and
// packed smallest: meshoptimizer orders the triangles for the vertex cache,
// then numbers the vertices in the order the triangles first use them, so
// that neighbouring vertices lie near each other and the deltas between
// them are small. Vertices no triangle uses keep their order after the
// others. Returns the primitive reordered; the model is the same.
ModelPrimitive reordered(const ModelPrimitive& p) {
    const std::size_t n = p.vertices.size();
    // A primitive whose indices do not fit its vertices is written as it is,
    // for the reader to name the fault.
    if (n == 0 || p.indices.empty() || p.indices.size() % 3 != 0 ||
        std::any_of(p.indices.begin(), p.indices.end(), [n](std::uint32_t i) { return i >= n; }))
        return p;
    std::vector<unsigned int> indices(p.indices.size());
    meshopt_optimizeVertexCache(indices.data(), p.indices.data(), p.indices.size(), n);
    std::vector<unsigned int> remap(n);
    std::size_t used = meshopt_optimizeVertexFetchRemap(remap.data(), indices.data(), indices.size(), n);
    for (unsigned int& r : remap)
        if (r == ~0u) r = static_cast<unsigned int>(used++);
    ModelPrimitive out;
    out.material = p.material;
    out.indices.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) out.indices[i] = remap[indices[i]];
    auto remapped = [&](const auto& values) {
        std::remove_cvref_t<decltype(values)> moved(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) moved[remap[i]] = values[i];
        return moved;
    };
    out.vertices = remapped(p.vertices);
    for (const ModelMorph& m : p.morphs) {
        ModelMorph moved;
        // A morph of another length is a fault the reader names; it is written as it is.
        moved.positionOffsets = m.positionOffsets.size() == n ? remapped(m.positionOffsets) : m.positionOffsets;
        moved.normalOffsets = m.normalOffsets.size() == n ? remapped(m.normalOffsets) : m.normalOffsets;
        out.morphs.push_back(std::move(moved));
    }
    return out;
}

// The positions quantized to POSITION_BITS an axis over the primitive's box.
void writePositions(StreamWriter& w, const std::vector<ModelVertex>& vertices) {
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const ModelVertex& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    if (vertices.empty()) lo = hi = glm::vec3(0.0f);
    // A position that is not a number makes the box none, which the reader
    // refuses: a damaged model never bakes to a whole one.
    const bool finite = std::all_of(vertices.begin(), vertices.end(), [](const ModelVertex& v) {
        return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z);
    });
    if (!finite) lo = hi = glm::vec3(std::numeric_limits<float>::quiet_NaN());
    const glm::vec3 step = (hi - lo) / float(baked::POSITION_STEPS);
    w.floats(glm::value_ptr(lo), 3);
    w.floats(glm::value_ptr(step), 3);
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<std::uint32_t> q(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i)
            q[i] = step[axis] > 0.0f
                       ? static_cast<std::uint32_t>(meshopt_quantizeUnorm((vertices[i].position[axis] - lo[axis]) /
                                                                          (hi[axis] - lo[axis]), baked::POSITION_BITS))
                       : 0u;
        w.stream(q, 2, true);
    }
}

// Each of the offsets' three axes as OFFSET_BITS-bit steps of their largest size.
void writeOffsets(StreamWriter& w, const std::vector<glm::vec3>& offsets) {
    w.count(offsets.size());
    float largest = 0.0f;
    for (const glm::vec3& o : offsets) largest = std::max({largest, std::abs(o.x), std::abs(o.y), std::abs(o.z)});
    w.floats(&largest, 1);
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<std::uint32_t> q(offsets.size());
        for (std::size_t i = 0; i < offsets.size(); ++i)
            q[i] = largest > 0.0f
                       ? static_cast<std::uint16_t>(meshopt_quantizeSnorm(offsets[i][axis] / largest, baked::OFFSET_BITS))
                       : 0u;
        w.stream(q, 2, false);
    }
}

// A skinned vertex's four weights as bytes that sum to exactly 255: the
// rounding's remainder goes to the largest weight, so the weights read back
// sum to one as they did.
std::array<std::uint8_t, 4> weightBytes(const glm::vec4& w) {
    std::array<std::uint8_t, 4> b{};
    int sum = 0, largest = 0;
    for (int k = 0; k < 4; ++k) {
        b[k] = static_cast<std::uint8_t>(meshopt_quantizeUnorm(w[k], 8));
        sum += b[k];
        if (w[k] > w[largest]) largest = k;
    }
    if (sum > 0) b[largest] = static_cast<std::uint8_t>(std::clamp(b[largest] + 255 - sum, 0, 255));
    return b;
}

// A track's keys: the times as they are (their float bits, as differences
// from the key before), each rotation's four parts as 16-bit steps of one
// (differences too: a clip turns a bone smoothly). A rotation that is not
// a number is written as none, which the reader refuses.
void writeKeys(StreamWriter& w, const std::vector<RotationKey>& keys) {
    w.count(keys.size());
    std::vector<std::uint32_t> times(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) times[k] = std::bit_cast<std::uint32_t>(keys[k].time);
    w.stream(times, 4, true);
    for (int part = 0; part < 4; ++part) {
        std::vector<std::uint32_t> q(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const glm::quat& r = keys[k].rotation;
            const bool finite = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w);
            q[k] = finite ? static_cast<std::uint16_t>(meshopt_quantizeSnorm(r[part], 16)) : 0u;
        }
        w.stream(q, 2, true);
    }
}

// A primitive's geometry (its material is the model file's).
void writeGeometry(StreamWriter& w, const ModelPrimitive& original) {
    const ModelPrimitive p = reordered(original);
    const std::size_t n = p.vertices.size();
    // A primitive without joints or weights (the room, the items) leaves
    // them out.
    const bool jointed = std::any_of(p.vertices.begin(), p.vertices.end(), [](const ModelVertex& v) {
        return v.weights != glm::vec4(0.0f) || v.joints != std::array<std::uint16_t, 4>{0, 0, 0, 0};
    });
    w.u8(jointed ? 1 : 0);
    w.count(n);
    writePositions(w, p.vertices);
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<std::uint32_t> q(n);
        for (std::size_t i = 0; i < n; ++i)
            q[i] = std::isfinite(p.vertices[i].normal[axis])
                       ? static_cast<std::uint8_t>(meshopt_quantizeSnorm(p.vertices[i].normal[axis], 8))
                       : 0u;
        w.stream(q, 1, false);
    }
    if (jointed) {
        const bool wideJoints = std::any_of(p.vertices.begin(), p.vertices.end(), [](const ModelVertex& v) {
            return std::any_of(v.joints.begin(), v.joints.end(), [](std::uint16_t j) { return j > 0xff; });
        });
        w.u8(wideJoints ? 1 : 0);
        std::vector<std::array<std::uint8_t, 4>> weights(n);
        for (std::size_t i = 0; i < n; ++i) weights[i] = weightBytes(p.vertices[i].weights);
        for (int k = 0; k < 4; ++k) {
            std::vector<std::uint32_t> joints(n), bytes(n);
            for (std::size_t i = 0; i < n; ++i) {
                joints[i] = p.vertices[i].joints[k];
                bytes[i] = weights[i][k];
            }
            w.stream(joints, wideJoints ? 2 : 1, false);
            w.stream(bytes, 1, false);
        }
    }
    // Indices fit in 16 bits on every mesh a phone draws: half the bytes.
    const bool wide = std::any_of(p.indices.begin(), p.indices.end(), [](std::uint32_t i) { return i > 0xffff; });
    w.u8(wide ? 1 : 0);
    w.count(p.indices.size());
    w.stream(p.indices, wide ? 4 : 2, true);
    w.count(p.morphs.size());
    for (const ModelMorph& morph : p.morphs) {
        writeOffsets(w, morph.positionOffsets);
        writeOffsets(w, morph.normalOffsets);
    }
}

void writeBox(StreamWriter& w, const Bounds& b) {
    w.floats(glm::value_ptr(b.center), 3);
    w.floats(glm::value_ptr(b.extents), 3);
}

// What the scene takes from the vertices as they read back from `geometry`
// (quantized), so that a model read whole and one read without its
// geometry build the same scene; a model whose geometry does not read back
// (a damaged one, written for the reader to refuse) has none.
ModelExtent extentAsRead(const Model& m, const std::string& geometry) {
    if (m.geometryToCome && m.bakedExtent) return *m.bakedExtent;
    Model shell = m;
    for (ModelMesh& mesh : shell.meshes)
        for (ModelPrimitive& p : mesh.primitives) p = ModelPrimitive{{}, {}, std::vector<ModelMorph>(p.morphs.size()), p.material};
    shell.geometryToCome = true;
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(geometry.data()), geometry.size());
    shell.geometryHash = bakedGeometryHash(bytes);
    if (auto whole = parseBakedGeometry(shell, bytes, "")) return whole->measuredExtent();
    // Not measured: the parts index each other unchecked. The joints' boxes
    // are one per joint, for the reader to come to the fault itself.
    ModelExtent none;
    if (!m.skins.empty()) none.joints.resize(m.skins.front().joints.size());
    return none;
}

} // namespace

BakedModel bakeModel(const Model& m) {
    StreamWriter g;
    g.raw(BAKED_GEOMETRY_MAGIC, sizeof BAKED_GEOMETRY_MAGIC);
    g.u32(BAKED_MODEL_VERSION);
    for (const ModelMesh& mesh : m.meshes)
        for (const ModelPrimitive& p : mesh.primitives) writeGeometry(g, p);
    BakedModel out;
    out.geometry = g.take();

    StreamWriter w;
    w.raw(BAKED_MODEL_MAGIC, sizeof BAKED_MODEL_MAGIC);
    w.u32(BAKED_MODEL_VERSION);
    w.count(m.materials.size());
    for (const ModelMaterial& mat : m.materials) {
        w.text(mat.name);
        w.floats(glm::value_ptr(mat.baseColour), 4);
        w.floats(&mat.metallic, 1);
        w.floats(&mat.roughness, 1);
    }
    w.count(m.nodes.size());
    for (const ModelNode& n : m.nodes) {
        w.text(n.name);
        w.i32(n.parent);
        w.array(n.children);
        w.floats(glm::value_ptr(n.translation), 3);
        const float q[4] = {n.rotation.w, n.rotation.x, n.rotation.y, n.rotation.z};
        w.floats(q, 4);
        w.floats(glm::value_ptr(n.scale), 3);
        w.i32(n.mesh);
        w.u8(n.skinned ? 1 : 0);
    }
    w.array(m.roots);
    w.count(m.meshes.size());
    for (const ModelMesh& mesh : m.meshes) {
        w.text(mesh.name);
        w.u8(mesh.skinned ? 1 : 0);
        w.count(mesh.morphTargets.size());
        for (const std::string& t : mesh.morphTargets) w.text(t);
        w.count(mesh.primitives.size());
        for (const ModelPrimitive& p : mesh.primitives) w.i32(p.material);
    }
    w.count(m.skins.size());
    for (const ModelSkin& s : m.skins) {
        w.array(s.joints);
        w.array(s.inverseBindMatrices);
    }
    w.count(m.clips.size());
    for (const AnimationClip& clip : m.clips) {
        w.text(clip.name());
        w.count(clip.tracks().size());
        for (const auto& [object, keys] : clip.tracks()) {
            w.text(object);
            writeKeys(w, keys);
        }
    }
    const ModelExtent extent = extentAsRead(m, out.geometry);
    writeBox(w, extent.rest);
    writeBox(w, extent.muscled);
    w.count(extent.joints.size());
    for (const std::optional<Bounds>& box : extent.joints) {
        w.u8(box ? 1 : 0);
        if (box) writeBox(w, *box);
    }
    const std::uint64_t hash =
        bakedGeometryHash({reinterpret_cast<const unsigned char*>(out.geometry.data()), out.geometry.size()});
    w.raw(&hash, sizeof hash);
    out.model = w.take();
    return out;
}

} // namespace engine
