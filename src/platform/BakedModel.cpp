/*
 * Turns the bytes of a baked model file and of its separate geometry file into a Model. The model
 * step reads everything but vertices, indices and morph offsets, and marks the result
 * geometryToCome. The geometry step then fills a copy of that model, walking its meshes and
 * primitives in the order the model file gave them. Both check the header first, then pull fields
 * in file order through a Reader, so the order of the reads is the file format. Damage met on the
 * way is thrown as a Fault and leaves the parse functions as an Error; modelFault then judges the
 * assembled model.
 */
#include "platform/BakedModel.h"
#include "platform/BakedModelStreams.h"
#include "platform/FileBytes.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>

namespace engine {

namespace {

// Numbers are copied from the file straight into memory, so a big-endian machine would read them
// with their bytes reversed.
static_assert(std::endian::native == std::endian::little, "baked models are written and read little-endian");
// Skin matrices are read as one raw block and then checked as 16 floats each; padding inside a
// matrix would shift every value after it.
static_assert(sizeof(glm::vec3) == 12 && sizeof(glm::mat4) == 64, "glm types without padding");

// Thrown by the Reader and the read functions, caught only in the two parse functions, which put
// the file's name in front of `what`.
struct Fault {
    std::string what;
};

// A cursor over bytes it does not own, which must outlive it. Each read names what it is reading,
// so a fault can say where the file is damaged.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> b) : _b(b) {}

    // Cannot wrap below zero: raw and stream, the only places that move `_at`, check against this
    // before they advance.
    std::size_t left() const { return _b.size() - _at; }

    // Every plain field passes through here. The size is compared with the bytes left, not added
    // to `_at`, so a huge `n` cannot overflow the check. On a fault the position stays where it
    // was.
    void raw(void* p, std::size_t n, const std::string& what) {
        if (n > left()) throw Fault{what + " runs past the end of the file"};
        if (n == 0) return; // an empty array's data may be null
        std::memcpy(p, _b.data() + _at, n);
        _at += n;
    }
    std::uint8_t u8(const std::string& what) {
        std::uint8_t v;
        raw(&v, 1, what);
        return v;
    }
    std::uint32_t u32(const std::string& what) {
        std::uint32_t v;
        raw(&v, sizeof v, what);
        return v;
    }
    std::uint64_t u64(const std::string& what) {
        std::uint64_t v;
        raw(&v, sizeof v, what);
        return v;
    }
    std::int32_t i32(const std::string& what) {
        std::int32_t v;
        raw(&v, sizeof v, what);
        return v;
    }
    // Any byte but 0 or 1 is a fault, which catches a misaligned read early instead of taking
    // every nonzero byte as true.
    bool flag(const std::string& what) {
        const std::uint8_t v = u8(what);
        if (v > 1) throw Fault{what + " is " + std::to_string(v) + ", not 0 or 1"};
        return v == 1;
    }
    void floats(float* f, std::size_t n, const std::string& what) {
        raw(f, n * sizeof(float), what);
        finite(f, n, what);
    }
    // A count of elements of at least `bytesEach` bytes, which the bytes
    // left must be able to hold (so a damaged count never allocates).
    std::size_t count(const std::string& what, std::size_t bytesEach) {
        const std::uint32_t n = u32(what + "'s count");
        // Dividing avoids the overflow that `n * bytesEach` could have. With 100 bytes left and 12
        // per element, a count of 8 passes and 9 throws.
        if (bytesEach > 0 && n > left() / bytesEach)
            throw Fault{what + ": a count of " + std::to_string(n) + " runs past the end of the file"};
        return n;
    }
    // The length comes first and no terminator is stored; an empty text is just a count of 0.
    std::string text(const std::string& what) {
        std::string s(count(what, 1), '\0');
        raw(s.data(), s.size(), what);
        return s;
    }
    // T is filled byte by byte, so it must be trivially copyable and laid out as in the file.
    // Floats inside it are not checked here; the caller does that, as readModel does for the skin
    // matrices.
    template <class T>
    std::vector<T> array(const std::string& what) {
        std::vector<T> v(count(what, sizeof(T)));
        raw(v.data(), v.size() * sizeof(T), what);
        return v;
    }

    // A stream of `count` numbers (platform/BakedModelStreams.h).
    std::vector<std::uint32_t> stream(std::size_t count, int bytes, bool delta, const std::string& what) {
        // decodeStream gets a bare pointer with no end, so this check must come before it. `bytes`
        // is a divisor and must not be 0; callers pass 1, 2 or 4.
        if (count > left() / static_cast<std::size_t>(bytes)) throw Fault{what + " runs past the end of the file"};
        auto out = baked::decodeStream(_b.data() + _at, count, bytes, delta);
        _at += count * static_cast<std::size_t>(bytes);
        return out;
    }
    // A track's keys: the times' float bits, the rotations' parts as 16-bit
    // steps of one, made unit length (a rotation of zero stays zero, for the
    // caller to refuse).
    std::vector<RotationKey> keys(const std::string& what) {
        // A key takes 12 bytes: 4 for its time and 2 for each of the four parts of its rotation.
        // They are not stored key by key: all the times come first, then every key's part 0, then
        // every part 1, and so on.
        std::vector<RotationKey> out(count(what, 4 + 8));
        const auto times = stream(out.size(), 4, true, what);
        // (memcpy: the web build's C++ library has no std::bit_cast)
        for (std::size_t k = 0; k < out.size(); ++k) std::memcpy(&out[k].time, &times[k], sizeof(float));
        // The 16 bits are read as signed: 32767 gives 1, and -32768 would give slightly less than
        // -1, so it is clamped.
        for (int part = 0; part < 4; ++part) {
            const auto q = stream(out.size(), 2, true, what);
            for (std::size_t k = 0; k < out.size(); ++k)
                out[k].rotation[part] = std::max(-1.0f, static_cast<float>(static_cast<std::int16_t>(q[k])) / 32767.0f);
        }
        for (RotationKey& key : out) {
            const float length = glm::length(key.rotation);
            if (length > 0.0f) key.rotation = key.rotation / length;
        }
        return out;
    }
    // Offsets: their count, the largest size of any axis, and each axis as
    // steps of it (baked::OFFSET_STEPS either way).
    std::vector<glm::vec3> offsets(const std::string& what) {
        // Three axes of 2 bytes make the 6 bytes per offset. The largest size follows the count
        // even when the count is 0, so an empty block still takes 8 bytes.
        std::vector<glm::vec3> out(count(what, 6));
        float largest = 0.0f;
        floats(&largest, 1, what);
        for (int axis = 0; axis < 3; ++axis) {
            const auto q = stream(out.size(), 2, false, what);
            // A step equal to OFFSET_STEPS gives `largest` itself, and half of it gives half of
            // `largest`.
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i][axis] =
                    std::max(-1.0f, static_cast<float>(static_cast<std::int16_t>(q[i])) / baked::OFFSET_STEPS) * largest;
        }
        return out;
    }

    // Apart from `finite` so that a caller in a hot loop can test first and build its message only
    // on a fault.
    static bool allFinite(const float* f, std::size_t n) {
        return std::all_of(f, f + n, [](float x) { return std::isfinite(x); });
    }
    static void finite(const float* f, std::size_t n, const std::string& what) {
        if (!allFinite(f, n)) throw Fault{what + " holds a number that is not finite"};
    }

private:
    std::span<const unsigned char> _b;
    std::size_t _at = 0;
};

// Labels an element for fault messages: index 3 with the name arm gives node 3 "arm", and without
// a name just node 3.
std::string named(const char* kind, std::size_t index, const std::string& name) {
    return std::string(kind) + " " + std::to_string(index) + (name.empty() ? "" : " \"" + name + "\"");
}

// A primitive's geometry, into `p` (whose material the model file gave).
void readGeometry(Reader& r, const std::string& where, ModelPrimitive& p) {
    // Set when the vertices carry joints and weights; those streams are in the file only then.
    const bool jointed = r.flag(where + ": vertex form");
    // Each vertex takes at least its position and normal: 9 bytes.
    p.vertices.resize(r.count(where + ": vertices", 9));
    const std::size_t n = p.vertices.size();
    // `lo` is the low corner and `step` the size of one step on each axis. With lo -1 and step
    // 0.5, a stored 3 gives -1 + 3 × 0.5 = 0.5.
    float lo[3], step[3];
    r.floats(lo, 3, where + ": the positions' box");
    r.floats(step, 3, where + ": the positions' box");
    for (int axis = 0; axis < 3; ++axis) {
        const auto q = r.stream(n, 2, true, where + ": vertex positions");
        for (std::size_t i = 0; i < n; ++i) p.vertices[i].position[axis] = lo[axis] + static_cast<float>(q[i]) * step[axis];
    }
    // One signed byte per axis: 127 gives 1, and -128 would give about -1.008, so it is clamped to
    // -1.
    for (int axis = 0; axis < 3; ++axis) {
        const auto q = r.stream(n, 1, false, where + ": vertex normals");
        for (std::size_t i = 0; i < n; ++i)
            p.vertices[i].normal[axis] = std::max(-1.0f, static_cast<float>(static_cast<std::int8_t>(q[i])) / 127.0f);
    }
    // Rounding to bytes leaves normals slightly off unit length. A zero normal has no direction to
    // scale, so it becomes +Y instead of a division by zero.
    for (ModelVertex& v : p.vertices) {
        const float length = glm::length(v.normal);
        v.normal = length > 0.0f ? v.normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    if (jointed) {
        const int jointBytes = r.flag(where + ": joint width") ? 2 : 1;
        // Each of the four influences has its joints stream followed by its weights stream.
        // Weights are steps of 1/255, so 255 gives 1 and 51 gives 0.2.
        for (int k = 0; k < 4; ++k) {
            const auto joints = r.stream(n, jointBytes, false, where + ": vertex joints");
            const auto weights = r.stream(n, 1, false, where + ": vertex weights");
            for (std::size_t i = 0; i < n; ++i) {
                p.vertices[i].joints[k] = static_cast<std::uint16_t>(joints[i]);
                p.vertices[i].weights[k] = static_cast<float>(weights[i]) / 255.0f;
            }
        }
    }
    // `lo` and `step` were finite, but their combination need not be: a step of 1e38 times 10 is
    // beyond a float and gives infinity.
    for (const ModelVertex& v : p.vertices) {
        // The message is built only on a fault: this runs for every vertex.
        if (!Reader::allFinite(glm::value_ptr(v.position), 3))
            throw Fault{where + ": a vertex holds a number that is not finite"};
    }
    const int indexBytes = r.flag(where + ": index width") ? 4 : 2;
    // The count is an argument of the stream call, so it is read before the stream looks at the
    // bytes left.
    const auto indices = r.stream(r.count(where + ": indices", static_cast<std::size_t>(indexBytes)), indexBytes, true,
                                  where + ": indices");
    p.indices.assign(indices.begin(), indices.end());
    // Replaces the empty targets readModel made. Each target holds two offset blocks, positions
    // then normals, so 8 bytes is a loose lower bound.
    p.morphs.resize(r.count(where + ": morph targets", 8));
    for (std::size_t k = 0; k < p.morphs.size(); ++k) {
        const std::string what = where + ": morph target " + std::to_string(k);
        p.morphs[k].positionOffsets = r.offsets(what);
        p.morphs[k].normalOffsets = r.offsets(what);
    }
}

Bounds readBox(Reader& r, const std::string& what) {
    Bounds b;
    r.floats(glm::value_ptr(b.center), 3, what);
    r.floats(glm::value_ptr(b.extents), 3, what);
    // A size of zero is allowed, so a flat box or a single point passes.
    if (!(b.extents.x >= 0.0f && b.extents.y >= 0.0f && b.extents.z >= 0.0f)) throw Fault{what + " has a negative size"};
    return b;
}

// Needs the skins already read: there must be one entry per joint of the first skin, or none when
// the model has no skin.
ModelExtent readExtent(Reader& r, const Model& m) {
    ModelExtent e;
    e.rest = readBox(r, "the box at rest");
    e.muscled = readBox(r, "the box with the morph targets");
    const std::size_t joints = m.skins.empty() ? 0 : m.skins.front().joints.size();
    e.joints.resize(r.count("the joints' boxes", 1));
    if (e.joints.size() != joints)
        throw Fault{"the joints' boxes are " + std::to_string(e.joints.size()) + ", the skin has " + std::to_string(joints) +
                    " joints"};
    // A joint whose flag is 0 has no box in the file and keeps the value resize gave it.
    for (std::size_t j = 0; j < e.joints.size(); ++j)
        if (r.flag("joint " + std::to_string(j) + "'s box")) e.joints[j] = readBox(r, "joint " + std::to_string(j) + "'s box");
    return e;
}

Model readModel(Reader& r) {
    Model m;
    // The sum passed to each count is the least an element can take. Here 4 bytes are the name's
    // length and 24 the six floats.
    m.materials.resize(r.count("the materials", 4 + 24));
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        ModelMaterial& mat = m.materials[i];
        // The name is read before the label is made, so faults in later fields can quote it.
        mat.name = r.text("material " + std::to_string(i) + "'s name");
        const std::string where = named("material", i, mat.name);
        r.floats(glm::value_ptr(mat.baseColour), 4, where + ": base colour");
        r.floats(&mat.metallic, 1, where + ": metallic");
        r.floats(&mat.roughness, 1, where + ": roughness");
    }
    // Name length, parent, children count, ten floats, mesh and the skinned flag: at least 57
    // bytes a node.
    m.nodes.resize(r.count("the nodes", 4 + 4 + 4 + 40 + 4 + 1));
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        ModelNode& n = m.nodes[i];
        n.name = r.text("node " + std::to_string(i) + "'s name");
        const std::string where = named("node", i, n.name);
        n.parent = r.i32(where + ": parent");
        n.children = r.array<int>(where + ": children");
        r.floats(glm::value_ptr(n.translation), 3, where + ": translation");
        // Read into an array first because the constructor takes w first, while glm may keep the
        // parts in another order in memory.
        float q[4]; // w, x, y, z
        r.floats(q, 4, where + ": rotation");
        n.rotation = glm::quat(q[0], q[1], q[2], q[3]);
        r.floats(glm::value_ptr(n.scale), 3, where + ": scale");
        n.mesh = r.i32(where + ": mesh");
        n.skinned = r.flag(where + ": skinned");
    }
    m.roots = r.array<int>("the roots");
    m.meshes.resize(r.count("the meshes", 4 + 1 + 4 + 4));
    for (std::size_t i = 0; i < m.meshes.size(); ++i) {
        ModelMesh& mesh = m.meshes[i];
        mesh.name = r.text("mesh " + std::to_string(i) + "'s name");
        const std::string where = named("mesh", i, mesh.name);
        mesh.skinned = r.flag(where + ": skinned");
        mesh.morphTargets.resize(r.count(where + ": morph target names", 4));
        for (std::string& t : mesh.morphTargets) t = r.text(where + ": a morph target name");
        mesh.primitives.resize(r.count(where + ": primitives", 4));
        for (std::size_t k = 0; k < mesh.primitives.size(); ++k) {
            ModelPrimitive& p = mesh.primitives[k];
            p.material = r.i32(where + ", primitive " + std::to_string(k) + ": material");
            // Its offsets come with the geometry; until then each target has none.
            p.morphs.resize(mesh.morphTargets.size());
        }
    }
    m.skins.resize(r.count("the skins", 8));
    for (std::size_t i = 0; i < m.skins.size(); ++i) {
        ModelSkin& s = m.skins[i];
        const std::string where = "skin " + std::to_string(i);
        s.joints = r.array<int>(where + ": joints");
        s.inverseBindMatrices = r.array<glm::mat4>(where + ": inverse bind matrices");
        Reader::finite(reinterpret_cast<const float*>(s.inverseBindMatrices.data()), s.inverseBindMatrices.size() * 16,
                       where + ": inverse bind matrices");
    }
    const std::size_t clips = r.count("the clips", 4 + 4);
    for (std::size_t i = 0; i < clips; ++i) {
        AnimationClip clip(r.text("clip " + std::to_string(i) + "'s name"));
        const std::string where = "clip \"" + clip.name() + "\"";
        const std::size_t tracks = r.count(where + ": tracks", 4 + 4);
        // A track without keys never reaches addKey, so the clip has no track for that object and
        // sampling it gives none.
        for (std::size_t t = 0; t < tracks; ++t) {
            const std::string object = r.text(where + ": a track's object");
            const std::string what = where + ", track \"" + object + "\"";
            const auto keys = r.keys(what);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const RotationKey& key = keys[k];
                // Times are raw float bits and may be NaN. This comes before addKey, whose binary
                // search relies on times that compare properly.
                if (!Reader::allFinite(&key.time, 1) || !Reader::allFinite(&key.rotation[0], 4))
                    throw Fault{what + ": a key holds a number that is not finite"};
                // addKey would quietly replace a key of equal time and sort a late one into place,
                // hiding the damage. Times 0, 0.5, 0.5 throw at the third key.
                if (k > 0 && !(key.time > keys[k - 1].time)) throw Fault{what + ": key times do not go forward"};
                if (!(glm::length(key.rotation) > 0.0f)) throw Fault{what + ": a rotation key is zero"};
                clip.addKey(object, key.time, key.rotation);
            }
        }
        m.clips.push_back(std::move(clip));
    }
    m.bakedExtent = readExtent(r, m);
    m.geometryHash = r.u64("the geometry's hash");
    // parseBakedGeometry accepts only a model with this flag set, and clears it in the copy it
    // returns.
    m.geometryToCome = true;
    if (r.left() != 0) throw Fault{std::to_string(r.left()) + " bytes follow the model"};
    return m;
}

// The header both files start with: the magic and the format version.
std::optional<Error> wrongHeader(std::span<const unsigned char> bytes, const char (&magic)[8], const std::string& file,
                                 const char* kind) {
    // Gives nothing when the header is right. The magic is tested first, so a foreign file is not
    // reported as a wrong version. Callers rely on these length checks when they cut the header
    // off with subspan.
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), magic, sizeof magic) != 0)
        return Error{file + ": not a baked " + kind + " file"};
    std::uint32_t version = 0;
    if (bytes.size() < sizeof magic + sizeof version) return Error{file + ": damaged baked " + kind + ": the format version runs past the end of the file"};
    std::memcpy(&version, bytes.data() + sizeof magic, sizeof version);
    if (version != BAKED_MODEL_VERSION)
        return Error{file + ": a baked " + kind + " of format version " + std::to_string(version) + ", this game reads version " +
                     std::to_string(BAKED_MODEL_VERSION) + " (bake it again)"};
    return std::nullopt;
}

} // namespace

// Looks at the magic alone, so a file of another format version still counts as baked and gets the
// version message from parseBakedModel.
bool isBakedModel(std::span<const unsigned char> bytes) {
    return bytes.size() >= sizeof BAKED_MODEL_MAGIC && std::memcmp(bytes.data(), BAKED_MODEL_MAGIC, sizeof BAKED_MODEL_MAGIC) == 0;
}

// The same folder and stem with the geometry extension, so the two files must stay side by side
// under one name.
std::filesystem::path bakedGeometryFile(const std::filesystem::path& modelFile) {
    std::filesystem::path geometry = modelFile;
    return geometry.replace_extension(BAKED_GEOMETRY_EXTENSION);
}

// Covers all the bytes given, and parseBakedGeometry passes the whole file, header included. The
// multiplication wraps at 64 bits by design.
std::uint64_t bakedGeometryHash(std::span<const unsigned char> bytes) {
    // FNV-1a: a bake's stamp, not a defence against a forger.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// `file` is not opened; it names the source in messages and is kept in the model.
Result<Model> parseBakedModel(std::span<const unsigned char> bytes, const std::string& file) {
    if (auto wrong = wrongHeader(bytes, BAKED_MODEL_MAGIC, file, "model")) return *wrong;
    Reader r(bytes.subspan(sizeof BAKED_MODEL_MAGIC + sizeof BAKED_MODEL_VERSION));
    try {
        Model m = readModel(r);
        m.file = file;
        if (auto fault = modelFault(m)) return Error{file + ": damaged baked model: " + *fault};
        return m;
    } catch (const Fault& f) {
        return Error{file + ": damaged baked model: " + f.what};
    }
}

Result<Model> parseBakedGeometry(const Model& model, std::span<const unsigned char> geometry, const std::string& file) {
    if (auto wrong = wrongHeader(geometry, BAKED_GEOMETRY_MAGIC, file, "geometry")) return *wrong;
    if (!model.geometryToCome) return Error{file + ": " + model.file + " is whole already"};
    // The geometry file holds no mesh or primitive counts of its own, so bytes from another bake
    // would be read into the wrong primitives. Hence the hash is compared before anything is read.
    if (bakedGeometryHash(geometry) != model.geometryHash)
        return Error{file + ": not the geometry " + model.file + " was baked with (bake them again)"};
    Reader r(geometry.subspan(sizeof BAKED_GEOMETRY_MAGIC + sizeof BAKED_MODEL_VERSION));
    // A copy, so the caller's model is untouched when the geometry turns out to be damaged
    // halfway.
    Model whole = model;
    try {
        for (std::size_t i = 0; i < whole.meshes.size(); ++i) {
            ModelMesh& mesh = whole.meshes[i];
            const std::string where = named("mesh", i, mesh.name);
            for (std::size_t k = 0; k < mesh.primitives.size(); ++k)
                readGeometry(r, where + ", primitive " + std::to_string(k), mesh.primitives[k]);
        }
        if (r.left() != 0) throw Fault{std::to_string(r.left()) + " bytes follow the geometry"};
    } catch (const Fault& f) {
        return Error{file + ": damaged baked geometry: " + f.what};
    }
    // Cleared before modelFault runs, so the result is judged as a whole model and not as one
    // still waiting for its geometry.
    whole.geometryToCome = false;
    if (auto fault = modelFault(whole)) return Error{file + ": damaged baked geometry: " + *fault};
    return whole;
}

// A failed read returns its own error unchanged. The parse copies what it needs into the Model, so
// `bytes` may go when this returns.
Result<Model> loadBakedModel(const std::filesystem::path& file) {
    auto bytes = readFileBytes(file, file.string() + ":");
    if (!bytes) return bytes.error();
    return parseBakedModel({reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()}, file.string());
}

// Like loadBakedModel, but `model` must be the one baked together with this file.
Result<Model> loadBakedGeometry(const Model& model, const std::filesystem::path& file) {
    auto bytes = readFileBytes(file, file.string() + ":");
    if (!bytes) return bytes.error();
    return parseBakedGeometry(model, {reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()}, file.string());
}

} // namespace engine
