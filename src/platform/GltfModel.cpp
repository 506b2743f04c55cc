// Reading a glTF binary (.glb) into a Model with tinygltf. The window and
// the headless builds read the .glb files of assets/models directly; the web
// build ships the models baked (platform/BakedModel.h) and leaves this file,
// and tinygltf with it, out of its module.
#include "platform/Model.h"

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

// Turns the bytes of a .glb into a Model, or into an error message that starts with the given file
// name. parseModel has tinygltf read the container, convert copies materials, nodes, skins, meshes
// and clips over, and modelFault then checks the result as a whole. Vertex, index, matrix and key
// data come in through one AccessorReader. A misfit found on the way is thrown as a Fault and
// becomes an Error in parseModel. The order inside convert matters: skins come before meshes,
// which need joint counts, nodes come before clips, which need node names, and the mirroring runs
// once, after all is read.
bool readsGltf() { return true; }

namespace {

// Thrown by the readers below and caught in parseModel, which puts the file name in front of
// `what`. It does not derive from std::exception, so a handler for that type would not catch it.
struct Fault {
    std::string what;
};

// Reads accessor `index` as `count` elements of `width` floats (integers are
// converted; normalised integers scaled to 0..1), checking every bound.
class AccessorReader {
public:
    AccessorReader(const tinygltf::Model& m) : _m(m) {}

    // The result is flat: component c of element i sits at i * width + c. Two VEC3 elements give 6
    // floats, with the y of the second at index 4.
    std::vector<float> floats(int index, int width, const char* what) const {
        const tinygltf::Accessor& a = accessor(index, what);
        // The callers index the result by their own width, so an accessor of another shape would
        // put every later index out of step.
        if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != width)
            throw Fault{std::string(what) + ": accessor " + std::to_string(index) + " has " +
                        std::to_string(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type))) +
                        " components, expected " + std::to_string(width)};
        std::vector<float> out(a.count * static_cast<std::size_t>(width), 0.0f);
        if (a.bufferView < 0) return out; // all zeros, as glTF says
        const auto [data, stride, size] = view(a, width, what);
        for (std::size_t i = 0; i < a.count; ++i)
            for (int c = 0; c < width; ++c)
                out[i * width + c] = component(data + i * stride + c * size, a.componentType, a.normalized, what);
        // Only a float component can be infinite or NaN. Refusing both here lets the callers
        // divide by sums and lengths with plain `> 0` checks.
        for (float f : out)
            if (!std::isfinite(f)) throw Fault{std::string(what) + ": accessor " + std::to_string(index) + " holds a value that is not finite"};
        return out;
    }

    // Same flat layout as floats(), but the values stay exact: a 32-bit index above 2^24 could
    // lose its low bits in a float.
    std::vector<std::uint32_t> integers(int index, int width, const char* what) const {
        const tinygltf::Accessor& a = accessor(index, what);
        if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != width)
            throw Fault{std::string(what) + ": accessor " + std::to_string(index) + " has the wrong shape"};
        // Signed and float components are refused, so the byte assembly below has just three sizes
        // to handle: 1, 2 and 4.
        if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            throw Fault{std::string(what) + ": accessor " + std::to_string(index) + " must hold unsigned integers"};
        std::vector<std::uint32_t> out(a.count * static_cast<std::size_t>(width), 0);
        if (a.bufferView < 0) return out;
        const auto [data, stride, size] = view(a, width, what);
        for (std::size_t i = 0; i < a.count; ++i)
            for (int c = 0; c < width; ++c) {
                const unsigned char* p = data + i * stride + c * size;
                std::uint32_t v = 0;
                // glTF stores integers little-endian; putting them together byte by byte works on
                // any host and at any alignment. Bytes 0x34, 0x12 give 0x1234. The top byte of
                // four is made unsigned before its shift, since a value of 128 or more would not
                // fit in an int after moving up 24 bits.
                if (size == 1) v = p[0];
                else if (size == 2) v = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
                else v = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
                out[i * width + c] = v;
            }
        return out;
    }

    std::size_t count(int index, const char* what) const { return accessor(index, what).count; }

private:
    // floats(), integers() and count() all look their accessor up here, so none of them indexes
    // the array with an unchecked number.
    const tinygltf::Accessor& accessor(int index, const char* what) const {
        if (index < 0 || static_cast<std::size_t>(index) >= _m.accessors.size())
            throw Fault{std::string(what) + ": accessor " + std::to_string(index) + " does not exist"};
        const tinygltf::Accessor& a = _m.accessors[index];
        // A sparse accessor keeps replacement values beside its base data. Without this refusal
        // they would be dropped silently, and one with no buffer view would read as all zeros.
        if (a.sparse.isSparse) throw Fault{std::string(what) + ": sparse accessors are not supported"};
        return a;
    }

    // Where an accessor's elements lie: `data` is the first byte of element 0, `stride` the bytes
    // from one element to the next, `size` the bytes of one component. The pointer goes into the
    // tinygltf model's buffer and is good only as long as that model is.
    struct View {
        const unsigned char* data;
        std::size_t stride;
        std::size_t size;
    };

    // Follows accessor to buffer view to buffer, checking each index before use. Callers deal with
    // an accessor that has no buffer view beforehand; here a negative index is a fault.
    View view(const tinygltf::Accessor& a, int width, const char* what) const {
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= _m.bufferViews.size())
            throw Fault{std::string(what) + ": buffer view " + std::to_string(a.bufferView) + " does not exist"};
        const tinygltf::BufferView& bv = _m.bufferViews[a.bufferView];
        if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= _m.buffers.size())
            throw Fault{std::string(what) + ": buffer " + std::to_string(bv.buffer) + " does not exist"};
        const tinygltf::Buffer& b = _m.buffers[bv.buffer];
        const int sizeBytes = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (sizeBytes <= 0) throw Fault{std::string(what) + ": unknown component type"};
        const std::size_t size = static_cast<std::size_t>(sizeBytes);
        // A byteStride of 0 means tightly packed, so a VEC3 of floats steps by 12 bytes.
        // Interleaved attributes carry a larger stride of their own.
        const std::size_t stride = bv.byteStride ? bv.byteStride : size * static_cast<std::size_t>(width);
        const std::size_t start = bv.byteOffset + a.byteOffset;
        // The last element needs only its own bytes, not a whole stride: 3 float VEC3s at stride
        // 16 need 2 * 16 + 12 = 44 bytes, not 48. Count 0 is set apart because count - 1 would
        // wrap round to a huge unsigned number.
        const std::size_t need = a.count == 0 ? 0 : (a.count - 1) * stride + size * static_cast<std::size_t>(width);
        // Two limits apply: the view must lie within its buffer, and the accessor's elements
        // within the view, so an accessor cannot run on into a neighbouring view's bytes.
        if (bv.byteOffset + bv.byteLength > b.data.size() || a.byteOffset + need > bv.byteLength)
            throw Fault{std::string(what) + ": data runs past the end of its buffer"};
        return {b.data.data() + start, stride, size};
    }

    // Reads one component at `p` as a float. The normalised types are divided by their largest
    // value, so an unsigned byte of 255 gives 1.0; others keep their number, so 255 stays 255.0.
    static float component(const unsigned char* p, int type, bool normalized, const char* what) {
        switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            // Copied rather than read through a float pointer, since `p` is a byte address with no
            // promise of float alignment.
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0f : p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            const std::uint16_t v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
            return normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<std::int8_t>(p[0]);
            // The signed range has one more step below zero than above: -128 / 127 is about
            // -1.008, so the result is held at -1. The short case does the same for -32768.
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            const auto v = static_cast<std::int16_t>(p[0] | (p[1] << 8));
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        // Unsigned int ends up here as well: view() knows its size, but 32-bit integers are read
        // through integers() only.
        default: throw Fault{std::string(what) + ": component type " + std::to_string(type) + " cannot be read as numbers"};
        }
    }

    // A reference, not a copy: the tinygltf model must outlive the reader. In convert the model is
    // the caller's and the reader a local.
    const tinygltf::Model& _m;
};

// Takes three floats from a flat array, so i = 2 reads 6, 7 and 8. The caller keeps i below size /
// 3; nothing is checked here.
glm::vec3 vec3At(const std::vector<float>& f, std::size_t i) { return {f[i * 3], f[i * 3 + 1], f[i * 3 + 2]}; }

// POSITION fixes the vertex count n, and the other attributes and morph targets must match it.
// `jointCount` is the size of the skin the mesh is used with, 0 if there is none. What comes out
// is still in glTF's space; mirrorIntoEngineSpace turns it over later.
ModelPrimitive readPrimitive(const tinygltf::Model& g, const tinygltf::Primitive& p, const AccessorReader& r,
                             std::size_t jointCount, const std::string& where) {
    // -1 is tinygltf's value for a mode that was not set, and glTF's default is triangles. Strips
    // and fans are refused because the winding swap in mirrorIntoEngineSpace takes the indices in
    // threes.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
        throw Fault{where + ": only triangle lists are supported (mode " + std::to_string(p.mode) + ")"};
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) throw Fault{where + ": has no POSITION"};
    ModelPrimitive out;
    const auto positions = r.floats(pos->second, 3, "POSITION");
    const std::size_t n = positions.size() / 3;
    out.vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.vertices[i].position = vec3At(positions, i);
    if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
        const auto normals = r.floats(it->second, 3, "NORMAL");
        if (normals.size() != positions.size()) throw Fault{where + ": NORMAL and POSITION differ in count"};
        for (std::size_t i = 0; i < n; ++i) out.vertices[i].normal = vec3At(normals, i);
    }
    const auto joints = p.attributes.find("JOINTS_0");
    const auto weights = p.attributes.find("WEIGHTS_0");
    // Joints and weights mean nothing without each other, so one alone is a fault; with neither,
    // the block below is skipped.
    if ((joints == p.attributes.end()) != (weights == p.attributes.end()))
        throw Fault{where + ": has JOINTS_0 without WEIGHTS_0 or the other way round"};
    if (joints != p.attributes.end()) {
        const auto j = r.integers(joints->second, 4, "JOINTS_0");
        const auto w = r.floats(weights->second, 4, "WEIGHTS_0");
        if (j.size() != n * 4 || w.size() != n * 4) throw Fault{where + ": JOINTS_0 or WEIGHTS_0 differ in count from POSITION"};
        for (std::size_t i = 0; i < n; ++i) {
            glm::vec4 wt(w[i * 4], w[i * 4 + 1], w[i * 4 + 2], w[i * 4 + 3]);
            const float sum = wt.x + wt.y + wt.z + wt.w;
            // Checked before the division below, which would otherwise yield NaN weights. Written
            // as !(sum > 0) so that a NaN sum would fail too.
            if (!(sum > 0.0f)) throw Fault{where + ": vertex " + std::to_string(i) + " has no joint weight"};
            // Scaled to add up to 1, whatever the file's rounding or integer encoding left: 2, 1,
            // 1, 0 becomes 0.5, 0.25, 0.25, 0.
            out.vertices[i].weights = wt / sum;
            for (int k = 0; k < 4; ++k) {
                // An out-of-range joint matters only where it has weight; unused slots may hold
                // any number and are set to joint 0 below. With jointCount 0 every joint is out of
                // range, so weighted vertices in a mesh without a skin are refused.
                if (j[i * 4 + k] >= jointCount && wt[k] > 0.0f)
                    throw Fault{where + ": vertex " + std::to_string(i) + " names joint " + std::to_string(j[i * 4 + k]) +
                                " of a skin with " + std::to_string(jointCount)};
                out.vertices[i].joints[k] = static_cast<std::uint16_t>(j[i * 4 + k] < jointCount ? j[i * 4 + k] : 0);
            }
        }
    }
    if (p.indices >= 0) {
        out.indices = r.integers(p.indices, 1, "indices");
    } else {
        // Without indices the vertices are already in drawing order, so they are numbered 0, 1, 2
        // and so on, and later code can rely on an index list being there.
        out.indices.resize(n);
        for (std::size_t i = 0; i < n; ++i) out.indices[i] = static_cast<std::uint32_t>(i);
    }
    for (const auto& target : p.targets) {
        ModelMorph m;
        if (auto it = target.find("POSITION"); it != target.end()) {
            const auto d = r.floats(it->second, 3, "morph POSITION");
            if (d.size() != positions.size()) throw Fault{where + ": a morph target differs in count from POSITION"};
            for (std::size_t i = 0; i < n; ++i) m.positionOffsets.push_back(vec3At(d, i));
        } else {
            // A target may leave positions alone. Zero offsets keep positionOffsets at one entry
            // per vertex, whereas normalOffsets stays empty when the target has no NORMAL.
            m.positionOffsets.assign(n, glm::vec3(0.0f));
        }
        if (auto it = target.find("NORMAL"); it != target.end()) {
            const auto d = r.floats(it->second, 3, "morph NORMAL");
            if (d.size() != positions.size()) throw Fault{where + ": a morph target differs in count from POSITION"};
            for (std::size_t i = 0; i < n; ++i) m.normalOffsets.push_back(vec3At(d, i));
        }
        out.morphs.push_back(std::move(m));
    }
    // A negative index means no material and is passed on as it is; only an index past the end is
    // a fault.
    if (p.material >= static_cast<int>(g.materials.size())) throw Fault{where + ": material " + std::to_string(p.material) + " does not exist"};
    out.material = p.material;
    return out;
}

// Adds one clip to `out`. Keys are filed under the target node's name, so out.nodes must be filled
// first. A nameless animation is numbered by the clips already read: the first would be "animation
// 0".
void readClip(const tinygltf::Model& g, const tinygltf::Animation& a, const AccessorReader& r, Model& out) {
    AnimationClip clip(a.name.empty() ? "animation " + std::to_string(out.clips.size()) : a.name);
    const std::string where = "animation \"" + clip.name() + "\"";
    for (const auto& ch : a.channels) {
        if (ch.target_path != "rotation") continue; // the engine animates bone rotations only
        if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= a.samplers.size())
            throw Fault{where + ": channel names sampler " + std::to_string(ch.sampler) + ", which does not exist"};
        if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= g.nodes.size())
            throw Fault{where + ": channel targets node " + std::to_string(ch.target_node) + ", which does not exist"};
        const auto& s = a.samplers[ch.sampler];
        const auto times = r.floats(s.input, 1, "animation input");
        const auto values = r.floats(s.output, 4, "animation output");
        const bool cubic = s.interpolation == "CUBICSPLINE";
        // A cubic sampler stores three quaternions per key. Only the middle one is used below; the
        // tangents are dropped.
        const std::size_t per = cubic ? 3 : 1; // in-tangent, value, out-tangent
        if (values.size() != times.size() * 4 * per) throw Fault{where + ": a sampler's input and output differ in count"};
        const std::string& node = out.nodes[ch.target_node].name;
        for (std::size_t k = 0; k < times.size(); ++k) {
            // Equal neighbouring times pass; only a step back is refused.
            if (k > 0 && times[k] < times[k - 1]) throw Fault{where + ": key times go backwards"};
            // The first float of key k's value. For k = 2 that is 2 * 4 = 8 in a plain sampler and
            // (2 * 3 + 1) * 4 = 28 in a cubic one, where the + 1 steps over the in-tangent.
            const std::size_t v = (k * per + (cubic ? 1 : 0)) * 4;
            glm::quat q(values[v + 3], values[v], values[v + 1], values[v + 2]); // glTF stores x, y, z, w
            const float len = glm::length(q);
            if (!(len > 0.0f)) throw Fault{where + ": a rotation key is zero"};
            clip.addKey(node, times[k], q / len);
        }
    }
    out.clips.push_back(std::move(clip));
}

// glTF is right-handed; the engine's world is left-handed (its camera looks
// along +Z with +X to the right of the screen). A file's content is taken
// over mirrored in X, which keeps +Y up and +Z forward and shows the model as
// glTF shows it (a figure's left arm on its left): positions, normals and
// morph offsets, node translations and rotations, the inverse bind matrices
// and the clips' rotations are mirrored, and each triangle's winding turns
// over so its front stays its front.
glm::vec3 mirrored(glm::vec3 v) { return {-v.x, v.y, v.z}; }
// A mirror in X keeps the x part of a rotation's axis and turns over y and z. A quarter turn about
// +Y that takes +Z to +X becomes one that takes +Z to -X. The parts are listed w first.
glm::quat mirrored(glm::quat q) { return {q.w, q.x, -q.y, -q.z}; }
// The flip is its own inverse, so flipping on both sides gives the same transform for mirrored
// points: flip * m * flip * (flip * v) = flip * (m * v). Flipping one side only would leave a
// reflection in the matrix.
glm::mat4 mirrored(const glm::mat4& m) {
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    return flip * m * flip;
}

// Must run exactly once per model, since a second pass would undo the first. Node scales need no
// change: a scale along the axes is the same after a mirror in X.
void mirrorIntoEngineSpace(Model& m) {
    for (ModelNode& n : m.nodes) {
        n.translation = mirrored(n.translation);
        n.rotation = mirrored(n.rotation);
    }
    for (ModelMesh& mesh : m.meshes)
        for (ModelPrimitive& p : mesh.primitives) {
            for (ModelVertex& v : p.vertices) {
                v.position = mirrored(v.position);
                v.normal = mirrored(v.normal);
            }
            for (ModelMorph& morph : p.morphs) {
                for (glm::vec3& d : morph.positionOffsets) d = mirrored(d);
                for (glm::vec3& d : morph.normalOffsets) d = mirrored(d);
            }
            // Triangle 0, 1, 2 becomes 0, 2, 1. The test on i + 2 leaves an incomplete last
            // triangle untouched and copes with an empty list, where size() - 2 would wrap round.
            for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) std::swap(p.indices[i + 1], p.indices[i + 2]);
        }
    for (ModelSkin& skin : m.skins)
        for (glm::mat4& ibm : skin.inverseBindMatrices) ibm = mirrored(ibm);
    for (AnimationClip& clip : m.clips) {
        // Built anew under the same name, with the key times unchanged, and moved over the old
        // clip only after the loop has finished reading its tracks.
        AnimationClip turned(clip.name());
        for (const auto& [track, keys] : clip.tracks())
            for (const RotationKey& k : keys) turned.addKey(track, k.time, mirrored(k.rotation));
        clip = std::move(turned);
    }
}

// Copies the parsed file part by part into engine types and throws a Fault at the first reference
// that does not fit. The returned model is already mirrored, but parseModel still has to run
// modelFault on it.
Model convert(const tinygltf::Model& g, const std::string& file) {
    Model out;
    out.file = file;
    const AccessorReader r(g);
    for (const auto& m : g.materials) {
        ModelMaterial mat;
        mat.name = m.name;
        const auto& f = m.pbrMetallicRoughness.baseColorFactor;
        // Without a full four-part factor the material keeps ModelMaterial's own base colour.
        if (f.size() == 4) mat.baseColour = glm::vec4(f[0], f[1], f[2], f[3]);
        mat.metallic = static_cast<float>(m.pbrMetallicRoughness.metallicFactor);
        mat.roughness = static_cast<float>(m.pbrMetallicRoughness.roughnessFactor);
        out.materials.push_back(mat);
    }
    // All nodes are made up front: a child may have a higher index than its parent and gets its
    // `parent` set before its own turn, and `o` below must not be moved by a growing vector.
    out.nodes.resize(g.nodes.size());
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        const auto& n = g.nodes[i];
        ModelNode& o = out.nodes[i];
        o.name = n.name;
        // A node may give one matrix instead of separate parts. glTF and glm both store columns
        // first, so the 16 numbers go straight across. The length of each of the first three
        // columns is the scale on that axis, and the columns divided by it form the rotation: (0,
        // 2, 0) gives scale 2 and direction (0, 1, 0).
        if (n.matrix.size() == 16) {
            glm::mat4 m;
            for (int k = 0; k < 16; ++k) glm::value_ptr(m)[k] = static_cast<float>(n.matrix[k]);
            const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
            o.translation = glm::vec3(m[3]);
            o.scale = {glm::length(x), glm::length(y), glm::length(z)};
            const glm::mat3 rot(x / o.scale.x, y / o.scale.y, z / o.scale.z);
            o.rotation = glm::quat_cast(rot);
        }
        if (n.translation.size() == 3) o.translation = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
        // glTF stores x, y, z, w, while glm's constructor takes w first, hence index 3 in front.
        if (n.rotation.size() == 4)
            o.rotation = glm::normalize(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                                  static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
        if (n.scale.size() == 3) o.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
        if (n.mesh >= static_cast<int>(g.meshes.size())) throw Fault{"node \"" + n.name + "\": mesh " + std::to_string(n.mesh) + " does not exist"};
        o.mesh = n.mesh;
        o.skinned = n.skin >= 0;
        for (int c : n.children) {
            // A parent that is already set means the child was listed before, by another node or
            // twice by this one. Refusing it leaves each node at most one parent.
            if (c < 0 || static_cast<std::size_t>(c) >= g.nodes.size() || out.nodes[c].parent >= 0 || c == static_cast<int>(i))
                throw Fault{"node \"" + n.name + "\": child " + std::to_string(c) + " does not exist or has two parents"};
            out.nodes[c].parent = static_cast<int>(i);
            o.children.push_back(c);
        }
    }
    // A cycle, like every other misfit of the parts, is found by modelFault.
    for (std::size_t i = 0; i < out.nodes.size(); ++i)
        if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));

    for (const auto& s : g.skins) {
        ModelSkin skin;
        for (int j : s.joints) {
            if (j < 0 || static_cast<std::size_t>(j) >= g.nodes.size()) throw Fault{"skin: joint node " + std::to_string(j) + " does not exist"};
            skin.joints.push_back(j);
        }
        // Inverse bind matrices are optional in glTF; without them each joint gets the identity,
        // so both lists are the same length either way.
        if (s.inverseBindMatrices >= 0) {
            const auto m = r.floats(s.inverseBindMatrices, 16, "inverse bind matrices");
            if (m.size() != skin.joints.size() * 16) throw Fault{"skin: one inverse bind matrix per joint is needed"};
            for (std::size_t j = 0; j < skin.joints.size(); ++j) skin.inverseBindMatrices.push_back(glm::make_mat4(&m[j * 16]));
        } else {
            skin.inverseBindMatrices.assign(skin.joints.size(), glm::mat4(1.0f));
        }
        out.skins.push_back(std::move(skin));
    }
    // The skin hangs on the node that uses a mesh, not on the mesh, so the nodes are searched
    // first to learn which meshes are skinned and how many joints their vertices may name.
    std::vector<std::size_t> jointsOfMesh(g.meshes.size(), 0);
    std::vector<bool> meshSkinned(g.meshes.size(), false);
    for (const auto& n : g.nodes) {
        if (n.mesh < 0) continue;
        if (n.skin >= static_cast<int>(g.skins.size())) throw Fault{"node \"" + n.name + "\": skin " + std::to_string(n.skin) + " does not exist"};
        if (n.skin >= 0) {
            // n.mesh needs no check here: the node loop above has already refused indices past the
            // end, and negative ones were skipped.
            meshSkinned[n.mesh] = true;
            jointsOfMesh[n.mesh] = out.skins[n.skin].joints.size();
        }
    }
    for (std::size_t mi = 0; mi < g.meshes.size(); ++mi) {
        const auto& m = g.meshes[mi];
        ModelMesh mesh;
        mesh.name = m.name;
        const std::string where = "mesh \"" + m.name + "\"";
        // Morph target names are no part of core glTF; by custom they sit in the mesh's extras. An
        // entry that is not a string becomes an empty name, so later names keep their places.
        if (m.extras.Has("targetNames")) {
            const auto& names = m.extras.Get("targetNames");
            for (std::size_t k = 0; names.IsArray() && k < names.ArrayLen(); ++k)
                mesh.morphTargets.push_back(names.Get(static_cast<int>(k)).IsString() ? names.Get(static_cast<int>(k)).Get<std::string>() : "");
        }
        for (const auto& p : m.primitives) mesh.primitives.push_back(readPrimitive(g, p, r, jointsOfMesh[mi], where));
        // Named after the first primitive's targets; one with another count is a misfit (modelFault).
        mesh.morphTargets.resize(mesh.primitives.empty() ? 0 : mesh.primitives.front().morphs.size());
        mesh.skinned = meshSkinned[mi];
        // readPrimitive leaves no vertex without weight when WEIGHTS_0 is there, so a first vertex
        // with all zeros shows the attributes were absent. One vertex is enough, as they are read
        // for all or for none.
        for (const auto& p : mesh.primitives)
            if (mesh.skinned && !p.vertices.empty() && p.vertices.front().weights == glm::vec4(0.0f))
                throw Fault{where + ": is skinned but has no JOINTS_0 and WEIGHTS_0"};
        out.meshes.push_back(std::move(mesh));
    }
    for (const auto& a : g.animations) readClip(g, a, r, out);
    // Last, so that everything read above is still in glTF's space and is turned over together.
    mirrorIntoEngineSpace(out);
    return out;
}

// Returning true tells tinygltf that the image has been dealt with, so a file with textures
// embedded still loads, without its pixels being decoded.
bool ignoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true; // the game reads no textures
}

} // namespace

// Does not throw a Fault on: parse errors, misfits and a modelFault finding all come back as an
// Error. The length is tested before the four magic bytes are looked at; 12 bytes is the size of
// the .glb header.
Result<Model> parseModel(std::span<const unsigned char> bytes, const std::string& file) {
    if (bytes.size() < 12 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "glTF")
        return Error{file + ": not a glTF binary (.glb) file"};
    // tinygltf takes the length as an unsigned int; a larger size would be cut short by the cast
    // below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) return Error{file + ": too large"};
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(ignoreImage, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    bool ok = false;
    try {
        ok = loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()));
    } catch (const std::exception& e) {
        return Error{file + ": damaged glTF: " + e.what()};
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // Line breaks inside tinygltf's text become spaces, which keeps the message on one line.
        for (char& c : err)
            if (c == '\n') c = ' ';
        return Error{file + ": damaged glTF: " + (err.empty() ? std::string("cannot be read") : err)};
    }
    try {
        Model m = convert(g, file);
        // convert checks single references; modelFault looks at the finished model for what shows
        // only across its parts, such as a cycle of nodes.
        if (auto fault = modelFault(m)) return Error{file + ": " + *fault};
        return m;
    } catch (const Fault& f) {
        return Error{file + ": " + f.what};
    }
}

} // namespace engine
