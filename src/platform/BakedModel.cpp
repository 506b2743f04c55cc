/*
 * Turns a Model into one string of bytes and back. The bytes carry no field names or offsets, so
 * bakeModel and readModel must go through the same fields in the same order; a change to one needs
 * the same change in the other and a new format version. Writer appends to a string, while Reader
 * walks a span and throws a Fault at the first value it refuses. parseBakedModel is the way in for
 * reading: it checks the start and the version, runs readModel, has modelFault check the result as
 * a whole, and turns a Fault into an Error.
 */
#include "platform/BakedModel.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace engine {

namespace {

// Numbers are copied byte for byte with no swapping, so a big-endian build would read each of them
// reversed.
static_assert(std::endian::native == std::endian::little, "baked models are written and read little-endian");
// Vertices and keys are copied as whole arrays, so their layout is the file's.
static_assert(std::is_trivially_copyable_v<ModelVertex> && sizeof(ModelVertex) == 48, "a baked vertex is 48 bytes");
// Four bytes of time and sixteen of rotation: padding or a new member would change the size of
// every key in the file.
static_assert(std::is_trivially_copyable_v<RotationKey> && sizeof(RotationKey) == 20, "a baked key is 20 bytes");
static_assert(sizeof(glm::vec3) == 12 && sizeof(glm::mat4) == 64, "glm types without padding");
// Primitives without joints are copied as 24 bytes starting at the position, which takes in the
// normal only while it follows directly.
static_assert(offsetof(ModelVertex, normal) == offsetof(ModelVertex, position) + 12, "a vertex's position and normal are six floats");

constexpr char MAGIC[8] = {'I', 'R', 'O', 'N', 'M', 'D', 'L', '\0'};

// Fields are packed with no padding between them, so a number may start at any byte. That is why
// Reader copies values out with memcpy instead of pointing into the bytes.
class Writer {
public:
    void u8(std::uint8_t v) { _out.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) { raw(&v, sizeof v); }
    void i32(std::int32_t v) { raw(&v, sizeof v); }
    void floats(const float* f, std::size_t n) { raw(f, n * sizeof(float)); }
    void count(std::size_t n) {
        // A model of 4 G elements would not load on any device the game runs on.
        assert(n <= 0xffffffffu);
        u32(static_cast<std::uint32_t>(n));
    }
    void text(const std::string& s) {
        count(s.size());
        _out.append(s);
    }
    // Writes the elements as they lie in memory, so T must be a plain type without pointers. Texts
    // and nested vectors have to be written one by one.
    template <class T>
    void array(const std::vector<T>& v) {
        count(v.size());
        raw(v.data(), v.size() * sizeof(T));
    }
    void raw(const void* p, std::size_t n) {
        if (n > 0) _out.append(static_cast<const char*>(p), n); // an empty array's data may be null
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::string take() { return std::move(_out); }

private:
    std::string _out;
};

// Thrown by Reader and the read functions, and caught in parseBakedModel, which puts the file's
// name in front of the text.
struct Fault {
    std::string what;
};

// Keeps a view of the bytes, not a copy, so they must outlive the reader. The position moves only
// after a successful bounds check and so never passes the end, which keeps the subtraction in
// left() from wrapping.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> b) : _b(b) {}

    std::size_t left() const { return _b.size() - _at; }

    void raw(void* p, std::size_t n, const std::string& what) {
        // Compares with what is left instead of adding n to the position, a sum that could
        // overflow.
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
    std::int32_t i32(const std::string& what) {
        std::int32_t v;
        raw(&v, sizeof v, what);
        return v;
    }
    // Refusing everything but 0 and 1 also catches a reader that has slipped out of step with the
    // data.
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
        // Divides because n * bytesEach could overflow where size_t has 32 bits. With 100 bytes
        // left and 48 per element, 100 / 48 gives 2, so a count of 3 is refused.
        if (bytesEach > 0 && n > left() / bytesEach)
            throw Fault{what + ": a count of " + std::to_string(n) + " runs past the end of the file"};
        return n;
    }
    // The length comes from the count and no terminator is stored, so zeros inside a text survive.
    std::string text(const std::string& what) {
        std::string s(count(what, 1), '\0');
        raw(s.data(), s.size(), what);
        return s;
    }
    template <class T>
    std::vector<T> array(const std::string& what) {
        std::vector<T> v(count(what, sizeof(T)));
        raw(v.data(), v.size() * sizeof(T), what);
        return v;
    }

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

// Gives `node 3 "hand"`, or just `node 3` when the name is empty.
std::string named(const char* kind, std::size_t index, const std::string& name) {
    return std::string(kind) + " " + std::to_string(index) + (name.empty() ? "" : " \"" + name + "\"");
}

ModelPrimitive readPrimitive(Reader& r, const std::string& where) {
    ModelPrimitive p;
    p.material = r.i32(where + ": material");
    if (r.flag(where + ": vertex form")) {
        p.vertices = r.array<ModelVertex>(where + ": vertices");
    } else {
        // Without joints: a position and a normal each, the rest as a vertex starts.
        p.vertices.resize(r.count(where + ": vertices", 24));
        // Goes vertex by vertex because the 24 bytes from the file fill only the first half of
        // each 48-byte vertex; a single block copy would run the next vertex into the joints and
        // weights.
        for (ModelVertex& v : p.vertices) r.raw(glm::value_ptr(v.position), 24, where + ": vertices");
    }
    // Neither way of reading vertices has tested their floats yet. Six floats from the position
    // take in the normal; the joints are whole numbers and need no such test.
    for (const ModelVertex& v : p.vertices) {
        // The message is built only on a fault: this runs for every vertex.
        if (!Reader::allFinite(glm::value_ptr(v.position), 6) || !Reader::allFinite(glm::value_ptr(v.weights), 4))
            throw Fault{where + ": a vertex holds a number that is not finite"};
    }
    if (r.flag(where + ": index width")) {
        p.indices = r.array<std::uint32_t>(where + ": indices");
    } else {
        // The model holds 32-bit indices whichever width the file used, so narrow ones are widened
        // after reading.
        const auto narrow = r.array<std::uint16_t>(where + ": indices");
        p.indices.assign(narrow.begin(), narrow.end());
    }
    // A morph target takes at least 8 bytes: the counts of its two arrays, both of which are
    // written even when empty.
    p.morphs.resize(r.count(where + ": morph targets", 8));
    for (std::size_t k = 0; k < p.morphs.size(); ++k) {
        const std::string what = where + ": morph target " + std::to_string(k);
        ModelMorph& m = p.morphs[k];
        m.positionOffsets = r.array<glm::vec3>(what);
        Reader::finite(reinterpret_cast<const float*>(m.positionOffsets.data()), m.positionOffsets.size() * 3, what);
        m.normalOffsets = r.array<glm::vec3>(what);
        Reader::finite(reinterpret_cast<const float*>(m.normalOffsets.data()), m.normalOffsets.size() * 3, what);
    }
    return p;
}

Model readModel(Reader& r) {
    Model m;
    // The sum is the smallest size of one element in the file, here a 4-byte name count and six
    // floats. It must not exceed what an element can really take, or good files are refused; a new
    // field should be added to it.
    m.materials.resize(r.count("the materials", 4 + 24));
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        ModelMaterial& mat = m.materials[i];
        mat.name = r.text("material " + std::to_string(i) + "'s name");
        const std::string where = named("material", i, mat.name);
        r.floats(glm::value_ptr(mat.baseColour), 4, where + ": base colour");
        r.floats(&mat.metallic, 1, where + ": metallic");
        r.floats(&mat.roughness, 1, where + ": roughness");
    }
    // Name count, parent, children count, ten floats, mesh and the skinned flag: 57 bytes for a
    // node with no name and no children.
    m.nodes.resize(r.count("the nodes", 4 + 4 + 4 + 40 + 4 + 1));
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        ModelNode& n = m.nodes[i];
        n.name = r.text("node " + std::to_string(i) + "'s name");
        const std::string where = named("node", i, n.name);
        n.parent = r.i32(where + ": parent");
        n.children = r.array<int>(where + ": children");
        r.floats(glm::value_ptr(n.translation), 3, where + ": translation");
        float q[4]; // w, x, y, z
        r.floats(q, 4, where + ": rotation");
        // The four numbers travel in a fixed order, w first, whatever order glm keeps them in.
        // Clip keys differ: they are copied whole, in glm's own layout.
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
        // Material, vertex form, vertex count, index width, index count and morph count: 18 bytes
        // for an empty primitive.
        mesh.primitives.resize(r.count(where + ": primitives", 4 + 1 + 4 + 1 + 4 + 4));
        for (std::size_t k = 0; k < mesh.primitives.size(); ++k)
            mesh.primitives[k] = readPrimitive(r, where + ", primitive " + std::to_string(k));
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
    // Clips are rebuilt key by key through addKey instead of being resized and filled, so this
    // count only bounds the loop.
    const std::size_t clips = r.count("the clips", 4 + 4);
    for (std::size_t i = 0; i < clips; ++i) {
        AnimationClip clip(r.text("clip " + std::to_string(i) + "'s name"));
        const std::string where = "clip \"" + clip.name() + "\"";
        const std::size_t tracks = r.count(where + ": tracks", 4 + 4);
        for (std::size_t t = 0; t < tracks; ++t) {
            const std::string object = r.text(where + ": a track's object");
            const std::string what = where + ", track \"" + object + "\"";
            const auto keys = r.array<RotationKey>(what);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const RotationKey& key = keys[k];
                if (!Reader::allFinite(&key.time, 1) || !Reader::allFinite(&key.rotation[0], 4))
                    throw Fault{what + ": a key holds a number that is not finite"};
                // Equal times are refused too: with keys at 0, 0.5 and 0.5 the third one fails.
                // The finite test has to come first, so that this message is about order alone.
                if (k > 0 && !(key.time > keys[k - 1].time)) throw Fault{what + ": key times do not go forward"};
                // A quaternion of length zero describes no orientation and cannot be normalised.
                if (!(glm::length(key.rotation) > 0.0f)) throw Fault{what + ": a rotation key is zero"};
                clip.addKey(object, key.time, key.rotation);
            }
        }
        m.clips.push_back(std::move(clip));
    }
    // Leftover bytes mean that the counts and the data disagree, even though each read fitted.
    if (r.left() != 0) throw Fault{std::to_string(r.left()) + " bytes follow the model"};
    return m;
}

} // namespace

// The model's `file` is not written; parseBakedModel sets it from its argument. Numbers are
// written unchecked, since checking is the reader's part.
std::string bakeModel(const Model& m) {
    Writer w;
    w.raw(MAGIC, sizeof MAGIC);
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
        // The same order as readModel expects: w, x, y, z.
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
        for (const ModelPrimitive& p : mesh.primitives) {
            w.i32(p.material);
            // A primitive without joints or weights (the room, the items) leaves
            // out the half of each vertex that would be zeros.
            const bool jointed = std::any_of(p.vertices.begin(), p.vertices.end(), [](const ModelVertex& v) {
                // One vertex with a non-zero weight or joint is enough to keep the full form for
                // the whole primitive. For 1000 vertices the choice is between 48000 and 24000
                // bytes.
                return v.weights != glm::vec4(0.0f) || v.joints != std::array<std::uint16_t, 4>{0, 0, 0, 0};
            });
            w.u8(jointed ? 1 : 0);
            if (jointed) {
                w.array(p.vertices);
            } else {
                w.count(p.vertices.size());
                for (const ModelVertex& v : p.vertices) w.raw(glm::value_ptr(v.position), 24);
            }
            // Indices fit in 16 bits on every mesh a phone draws: half the bytes.
            const bool wide = std::any_of(p.indices.begin(), p.indices.end(), [](std::uint32_t i) { return i > 0xffff; });
            // The width holds for the whole primitive: a largest index of 65535 still fits, while
            // a single 65536 makes all of them 32 bits wide.
            w.u8(wide ? 1 : 0);
            if (wide) {
                w.array(p.indices);
            } else {
                // The conversion loses nothing, because no index here is above 0xffff.
                w.array(std::vector<std::uint16_t>(p.indices.begin(), p.indices.end()));
            }
            w.count(p.morphs.size());
            for (const ModelMorph& morph : p.morphs) {
                w.array(morph.positionOffsets);
                w.array(morph.normalOffsets);
            }
        }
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
            w.array(keys);
        }
    }
    return w.take();
}

// The size is tested first so that memcmp never reads past a short input.
bool isBakedModel(std::span<const unsigned char> bytes) {
    return bytes.size() >= sizeof MAGIC && std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) == 0;
}

Result<Model> parseBakedModel(std::span<const unsigned char> bytes, const std::string& file) {
    if (!isBakedModel(bytes)) return Error{file + ": not a baked model file"};
    Reader r(bytes.subspan(sizeof MAGIC));
    try {
        // The version is judged before anything else is read, because the fields of another
        // version may lie differently.
        const std::uint32_t version = r.u32("the format version");
        if (version != BAKED_MODEL_VERSION)
            return Error{file + ": a baked model of format version " + std::to_string(version) + ", this game reads version " +
                         std::to_string(BAKED_MODEL_VERSION) + " (bake it again)"};
        Model m = readModel(r);
        m.file = file;
        // Reader has checked sizes and single numbers as they came; references between parts, such
        // as a node's mesh, can be checked only once the whole model is there.
        if (auto fault = modelFault(m)) return Error{file + ": damaged baked model: " + *fault};
        return m;
    } catch (const Fault& f) {
        // Only Fault is turned into an Error; other exceptions, such as a failed allocation, pass
        // through to the caller.
        return Error{file + ": damaged baked model: " + f.what};
    }
}

} // namespace engine
