// Baked models, the form the web build ships: every shipped .glb reads back
// from its two baked files as the same model, field by field (the vertices
// within the quantization's error, in meshoptimizer's order), and a damaged
// baked file, the model's or its geometry's, is refused with one message
// naming the file and the fault.
#include "game/GameAssets.h"
#include "game/GameModels.h"
#include "platform/BakedModel.h"
#include "platform/BakedModelStreams.h"
#include "platform/Model.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

namespace {

using engine::Model;

// Bakes models to bytes, parses those bytes and checks that the result is the same model or that a
// damaged input is refused. The shipped .glb files and a hand-built small model go through
// expectSameModel for the round trip. The same small model is the starting point for two tables of
// faults, one spoiling the baked bytes and the other the model before it is baked. The last test
// puts baked files into a copy of the assets and loads them through the game.
std::filesystem::path shippedModels() {
    // The environment variable wins over the path compiled in, and getenv gives null when it is
    // unset.
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : IRON_TEST_SOURCE_TREE) / "assets" / "models";
}

std::vector<std::filesystem::path> shippedGlbFiles() {
    std::vector<std::filesystem::path> out;
    // This runs while gtest registers the parameterised cases, and the iterator throws if the
    // directory is missing, so that failure comes before the tests run.
    for (const auto& e : std::filesystem::recursive_directory_iterator(shippedModels()))
        if (e.path().extension() == ".glb") out.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps the order of the cases stable
    // between machines.
    std::sort(out.begin(), out.end());
    return out;
}

// The span only views the string, so the string must outlive it. Passing a temporary straight into
// a parse call is fine, because it lives until the end of that full expression.
std::span<const unsigned char> bytesOf(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// The model read back from its two baked files.
engine::Result<Model> readBack(const engine::BakedModel& baked, const std::string& name) {
    auto model = engine::parseBakedModel(bytesOf(baked.model), name + ".model");
    if (!model) return model;
    return engine::parseBakedGeometry(*model, bytesOf(baked.geometry), name + ".mesh");
}

// Compares object representations, so 0.0 and -0.0 differ and two NaNs with the same bits agree,
// unlike with ==. The empty case is settled first because data() of an empty vector may be null,
// which memcmp must not be given.
template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// A baked primitive against the one it was baked from: its vertices and
// triangles may be in another order (meshoptimizer's), and each triangle is
// one of the original's, its corners within the quantization's error of the
// original's (position within a step of the box, normal within two
// degrees, weights within two 255ths, joints where they weigh, morph
// offsets within a step of their largest).
void expectSamePrimitive(const engine::ModelPrimitive& p, const engine::ModelPrimitive& q, const std::string& where) {
    EXPECT_EQ(p.material, q.material) << where;
    ASSERT_EQ(p.vertices.size(), q.vertices.size()) << where;
    ASSERT_EQ(p.indices.size(), q.indices.size()) << where;
    ASSERT_EQ(p.morphs.size(), q.morphs.size()) << where;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const auto& v : p.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    const glm::vec3 tolerance = (hi - lo) / float(engine::baked::POSITION_STEPS) + 1e-6f;
    const auto near = [&](const glm::vec3& a, const glm::vec3& b) {
        const glm::vec3 d = glm::abs(a - b);
        return d.x <= tolerance.x && d.y <= tolerance.y && d.z <= tolerance.z;
    };
    std::vector<float> morphTolerance;
    for (const auto& m : p.morphs) {
        float largest = 0.0f;
        for (const auto& o : m.positionOffsets) largest = std::max({largest, std::abs(o.x), std::abs(o.y), std::abs(o.z)});
        for (const auto& o : m.normalOffsets) largest = std::max({largest, std::abs(o.x), std::abs(o.y), std::abs(o.z)});
        morphTolerance.push_back(largest / engine::baked::OFFSET_STEPS + 1e-6f);
    }
    const auto sameCorner = [&](std::uint32_t o, std::uint32_t b) {
        const auto &v = q.vertices[b], &w = p.vertices[o];
        ASSERT_GT(glm::dot(v.normal, w.normal), std::cos(glm::radians(2.0f))) << where << ": vertex " << b << "'s normal";
        for (int k = 0; k < 4; ++k) {
            ASSERT_NEAR(v.weights[k], w.weights[k], 2.0f / 255.0f) << where << ": vertex " << b << "'s weights";
            if (w.weights[k] > 0.0f) {
                ASSERT_EQ(v.joints[k], w.joints[k]) << where << ": vertex " << b << "'s joints";
            }
        }
        for (std::size_t m = 0; m < p.morphs.size(); ++m) {
            const auto check = [&](const std::vector<glm::vec3>& x, const std::vector<glm::vec3>& y) {
                ASSERT_EQ(x.size(), y.size()) << where;
                if (x.empty()) return;
                const glm::vec3 d = glm::abs(x[o] - y[b]);
                ASSERT_LE(std::max({d.x, d.y, d.z}), morphTolerance[m]) << where << ": vertex " << b << "'s morph offset";
            };
            check(p.morphs[m].positionOffsets, q.morphs[m].positionOffsets);
            check(p.morphs[m].normalOffsets, q.morphs[m].normalOffsets);
        }
    };
    std::vector<bool> used(p.indices.size() / 3, false);
    for (std::size_t t = 0; t + 2 < q.indices.size(); t += 3) {
        const std::uint32_t* b = &q.indices[t];
        bool found = false;
        for (std::size_t u = 0; u < used.size() && !found; ++u) {
            if (used[u]) continue;
            const std::uint32_t* o = &p.indices[3 * u];
            for (int r = 0; r < 3 && !found; ++r) {
                if (!near(p.vertices[o[r]].position, q.vertices[b[0]].position) ||
                    !near(p.vertices[o[(r + 1) % 3]].position, q.vertices[b[1]].position) ||
                    !near(p.vertices[o[(r + 2) % 3]].position, q.vertices[b[2]].position))
                    continue;
                found = used[u] = true;
                for (int c = 0; c < 3; ++c) sameCorner(o[(r + c) % 3], b[c]);
            }
        }
        ASSERT_TRUE(found) << where << ": baked triangle " << t / 3 << " is none of the original's";
    }
}

// Every field the renderer, the bounds and the animation read: the
// primitives and the rotation keys within the quantization's error, the
// rest to the bit.
void expectSameModel(const Model& a, const Model& b) {
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (std::size_t i = 0; i < a.materials.size(); ++i) {
        EXPECT_EQ(a.materials[i].name, b.materials[i].name);
        EXPECT_EQ(a.materials[i].baseColour, b.materials[i].baseColour);
        EXPECT_EQ(a.materials[i].metallic, b.materials[i].metallic);
        EXPECT_EQ(a.materials[i].roughness, b.materials[i].roughness);
    }
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        const auto &x = a.nodes[i], &y = b.nodes[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.parent, y.parent);
        EXPECT_EQ(x.children, y.children);
        EXPECT_EQ(x.translation, y.translation) << x.name;
        EXPECT_EQ(x.rotation, y.rotation) << x.name;
        EXPECT_EQ(x.scale, y.scale) << x.name;
        EXPECT_EQ(x.mesh, y.mesh);
        EXPECT_EQ(x.skinned, y.skinned);
    }
    EXPECT_EQ(a.roots, b.roots);
    ASSERT_EQ(a.meshes.size(), b.meshes.size());
    for (std::size_t i = 0; i < a.meshes.size(); ++i) {
        const auto &x = a.meshes[i], &y = b.meshes[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.skinned, y.skinned);
        EXPECT_EQ(x.morphTargets, y.morphTargets);
        ASSERT_EQ(x.primitives.size(), y.primitives.size());
        for (std::size_t k = 0; k < x.primitives.size(); ++k)
            expectSamePrimitive(x.primitives[k], y.primitives[k], x.name + ", primitive " + std::to_string(k));
    }
    ASSERT_EQ(a.skins.size(), b.skins.size());
    for (std::size_t i = 0; i < a.skins.size(); ++i) {
        EXPECT_EQ(a.skins[i].joints, b.skins[i].joints);
        EXPECT_TRUE(sameBytes(a.skins[i].inverseBindMatrices, b.skins[i].inverseBindMatrices));
    }
    ASSERT_EQ(a.clips.size(), b.clips.size());
    for (std::size_t i = 0; i < a.clips.size(); ++i) {
        EXPECT_EQ(a.clips[i].name(), b.clips[i].name());
        ASSERT_EQ(a.clips[i].tracks().size(), b.clips[i].tracks().size());
        for (const auto& [object, keys] : a.clips[i].tracks()) {
            auto it = b.clips[i].tracks().find(object);
            ASSERT_NE(it, b.clips[i].tracks().end()) << object;
            // The times to the bit, the rotations within their 16-bit steps.
            ASSERT_EQ(keys.size(), it->second.size()) << a.clips[i].name() << " " << object;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                EXPECT_EQ(keys[k].time, it->second[k].time) << a.clips[i].name() << " " << object;
                const glm::quat& p = keys[k].rotation;
                const glm::quat q = it->second[k].rotation;
                EXPECT_GT(std::abs(glm::dot(glm::normalize(p), q)), 1.0f - 1e-6f) << a.clips[i].name() << " " << object << " key " << k;
            }
        }
    }
}

class ShippedBakedModelTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ShippedBakedModelTest, ReadsBackAsTheModelItWasBakedFrom) {
    auto glb = engine::loadModel(GetParam());
    ASSERT_TRUE(glb.ok()) << glb.error().message;
    const engine::BakedModel baked = engine::bakeModel(*glb);
    const std::string name = GetParam().stem().string();
    auto back = readBack(baked, name);
    ASSERT_TRUE(back.ok()) << back.error().message;
    expectSameModel(*glb, *back);
    EXPECT_EQ(back->file, name + ".model");
    // Baked again, the model read back keeps its size and its extent:
    // nothing of it is lost or added.
    const engine::BakedModel again = engine::bakeModel(*back);
    EXPECT_EQ(again.model.size(), baked.model.size());
    EXPECT_EQ(again.geometry.size(), baked.geometry.size());
    // What the scene takes of the vertices is kept as they read back, so the
    // model without its geometry answers as the whole one measures.
    auto alone = engine::parseBakedModel(bytesOf(baked.model), name + ".model");
    ASSERT_TRUE(alone.ok()) << alone.error().message;
    EXPECT_TRUE(alone->geometryToCome);
    EXPECT_EQ(alone->triangleCount(), 0u);
    EXPECT_TRUE(alone->extent() == back->measuredExtent());
    EXPECT_TRUE(back->extent() == back->measuredExtent());
}

// Gtest needs case names that are unique and made of letters, digits and underscores. Only the
// stem is used, so two .glb files with the same stem in different folders would clash.
struct FileName {
    std::string operator()(const ::testing::TestParamInfo<std::filesystem::path>& info) const {
        return info.param.stem().string();
    }
};

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedBakedModelTest, ::testing::ValuesIn(shippedGlbFiles()), FileName{});

// A small skinned model with every part: two materials, a node tree of
// three, a skinned mesh with a morph target, a rigid one, a skin and a clip.
Model smallModel() {
    // The box supplies mesh 0, material 0 and node 0, with 24 vertices, four for each of its six
    // faces. The indices used below count on that.
    Model m = engine::plainBoxModel({0.5f, 1.0f, 0.5f}, {0.2f, 0.4f, 0.6f, 1.0f}, "body");
    m.materials.push_back({"steel", {0.7f, 0.7f, 0.7f, 1.0f}, 1.0f, 0.3f});
    // A copy, taken before the body gets its skin and morph, so the bar stays rigid and has no
    // morph offsets to keep in step with its vertices.
    engine::ModelMesh rigid = m.meshes.front();
    rigid.name = "bar";
    rigid.primitives.front().material = 1;
    m.meshes.push_back(rigid);
    // The reference is taken after the push_back above, which may move the meshes and would leave
    // an earlier reference dangling.
    engine::ModelMesh& body = m.meshes.front();
    body.skinned = true;
    body.morphTargets = {"Muscle"};
    engine::ModelMorph muscle;
    // Both joints are entries of the two-joint skin added below, and the weights sum to 1. One
    // offset of each kind is pushed per vertex, since a morph must have as many as the primitive
    // has vertices.
    for (engine::ModelVertex& v : body.primitives.front().vertices) {
        v.joints = {0, 1, 0, 0};
        v.weights = {0.75f, 0.25f, 0.0f, 0.0f};
        muscle.positionOffsets.push_back(v.position * 0.1f);
        muscle.normalOffsets.push_back(glm::vec3(0.0f));
    }
    body.primitives.front().morphs.push_back(muscle);
    m.nodes.front().skinned = true;
    // These are the indices hip and hand get when they are pushed below, in that order, and both
    // name node 0 as parent to agree with this list.
    m.nodes.front().children = {1, 2};
    engine::ModelNode hip, hand;
    hip.name = "hip";
    hip.parent = 0;
    hip.translation = {0.0f, 1.0f, 0.0f};
    hand.name = "hand";
    hand.parent = 0;
    hand.mesh = 1;
    hand.rotation = glm::angleAxis(0.5f, glm::vec3(0.0f, 0.0f, 1.0f));
    m.nodes.push_back(hip);
    m.nodes.push_back(hand);
    // The joints are node indices, while a vertex's joints index this list: vertex joint 0 means
    // node 1, the hip. The matrices run parallel to the joints, one for each.
    m.skins.push_back({{1, 2}, {glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), {0.0f, -1.0f, 0.0f})}});
    engine::AnimationClip lift("Lift");
    // Tracks are keyed by node name. The hip gets two keys and the hand one, so tracks of
    // different lengths are covered.
    lift.addKey("hip", 0.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    lift.addKey("hip", 0.5f, glm::angleAxis(1.0f, glm::vec3(1.0f, 0.0f, 0.0f)));
    lift.addKey("hand", 0.25f, glm::angleAxis(0.2f, glm::vec3(0.0f, 1.0f, 0.0f)));
    m.clips.push_back(lift);
    return m;
}

TEST(BakedModel, TheSmallModelHasNoFaultAndReadsBack) {
    const Model m = smallModel();
    ASSERT_EQ(engine::modelFault(m), std::nullopt) << *engine::modelFault(m);
    auto back = readBack(engine::bakeModel(m), "small");
    ASSERT_TRUE(back.ok()) << back.error().message;
    expectSameModel(m, *back);
}

// Indices past 16 bits keep their 32 (every shipped mesh is baked in 16).
TEST(BakedModel, AMeshOfMoreThan65536VerticesReadsBack) {
    Model m = smallModel();
    engine::ModelPrimitive& bar = m.meshes[1].primitives.front();
    bar.vertices.resize(70000, bar.vertices.front());
    bar.indices.insert(bar.indices.end(), {0u, 65536u, 69999u});
    ASSERT_EQ(engine::modelFault(m), std::nullopt);
    auto back = readBack(engine::bakeModel(m), "big");
    ASSERT_TRUE(back.ok()) << back.error().message;
    expectSameModel(m, *back);
}

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// The function changes the bytes in place, and says is a part of the expected message, not the
// whole.
struct Damage {
    const char* name;
    std::function<void(std::string&)> damage; // on the small model's baked bytes
    const char* says;
};

const Damage MODEL_DAMAGE[] = {
    {"Empty", [](std::string& b) { b.clear(); }, "not a baked model file"},
    {"AGlbFile", [](std::string& b) { b = std::string("glTF\2\0\0\0", 8) + b; }, "not a baked model file"},
    {"AnotherVersion", [](std::string& b) { b[8] = 2; }, "format version 2, this game reads version 3 (bake it again)"},
    {"CutInHalf", [](std::string& b) { b.resize(b.size() / 2); }, "runs past the end of the file"},
    {"LastByteCut", [](std::string& b) { b.pop_back(); }, "runs past the end of the file"},
    {"ByteAfterTheEnd", [](std::string& b) { b.push_back('\0'); }, "1 bytes follow the model"},
    {"HugeMaterialCount", [](std::string& b) { std::memset(b.data() + 12, 0xff, 4); }, "the materials: a count of 4294967295"},
};

class DamagedBakedModelTest : public ::testing::TestWithParam<Damage> {};

void expectOneMessageNaming(const engine::Result<Model>& m, const std::string& file, const char* says) {
    ASSERT_FALSE(m.ok()) << "a damaged file was taken";
    const std::string& message = m.error().message;
    EXPECT_EQ(message.rfind(file + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(says), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

TEST_P(DamagedBakedModelTest, IsRefusedWithOneMessageNamingTheFile) {
    std::string bytes = engine::bakeModel(smallModel()).model;
    GetParam().damage(bytes);
    expectOneMessageNaming(engine::parseBakedModel(bytesOf(bytes), "models/male.model"), "models/male.model", GetParam().says);
}

// The geometry's damage, stamped into its model file as a bake would (so the
// reader's own checks are what refuses it), but for the case that is not.
const Damage GEOMETRY_DAMAGE[] = {
    {"Empty", [](std::string& b) { b.clear(); }, "not a baked geometry file"},
    {"AModelFile", [](std::string& b) { std::memcpy(b.data(), engine::BAKED_MODEL_MAGIC, 8); }, "not a baked geometry file"},
    {"AnotherVersion", [](std::string& b) { b[8] = 2; }, "format version 2, this game reads version 3 (bake it again)"},
    {"CutInHalf", [](std::string& b) { b.resize(b.size() / 2); }, "runs past the end of the file"},
    {"ByteAfterTheEnd", [](std::string& b) { b.push_back('\0'); }, "1 bytes follow the geometry"},
    {"HugeVertexCount", [](std::string& b) { std::memset(b.data() + 13, 0xff, 4); }, "vertices: a count of 4294967295"},
    // The file ends with the bar's 36 indices (two planes of 36 bytes) and
    // its count of morph targets: the first index's low byte becomes 30.
    {"IndexPastTheVertices", [](std::string& b) { b[b.size() - 4 - 2 * 36] = 30; }, "is past the 24 vertices"},
};

class DamagedBakedGeometryTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBakedGeometryTest, IsRefusedWithOneMessageNamingTheFile) {
    Model m = smallModel();
    m.meshes.front().morphTargets.clear();
    m.meshes.front().primitives.front().morphs.clear();
    const engine::BakedModel baked = engine::bakeModel(m);
    auto model = engine::parseBakedModel(bytesOf(baked.model), "models/male.model");
    ASSERT_TRUE(model.ok()) << model.error().message;
    std::string bytes = baked.geometry;
    GetParam().damage(bytes);
    model->geometryHash = engine::bakedGeometryHash(bytesOf(bytes));
    expectOneMessageNaming(engine::parseBakedGeometry(*model, bytesOf(bytes), "models/male.mesh"), "models/male.mesh",
                           GetParam().says);
}

// A geometry of another bake (the model file and its geometry from two
// builds, or a geometry damaged on its way) is refused by the model's stamp.
TEST(BakedGeometry, OfAnotherBakeIsRefusedByItsStamp) {
    const engine::BakedModel baked = engine::bakeModel(smallModel());
    Model other = smallModel();
    other.meshes.front().primitives.front().vertices[0].position.x += 0.1f;
    auto model = engine::parseBakedModel(bytesOf(baked.model), "models/male.model");
    ASSERT_TRUE(model.ok()) << model.error().message;
    expectOneMessageNaming(engine::parseBakedGeometry(*model, bytesOf(engine::bakeModel(other).geometry), "models/male.mesh"),
                           "models/male.mesh", "not the geometry models/male.model was baked with");
}

INSTANTIATE_TEST_SUITE_P(Bytes, DamagedBakedGeometryTest, ::testing::ValuesIn(GEOMETRY_DAMAGE), testsupport::CaseName());

INSTANTIATE_TEST_SUITE_P(Bytes, DamagedBakedModelTest, ::testing::ValuesIn(MODEL_DAMAGE), testsupport::CaseName());

// Numbers that are not finite, and parts that do not fit together, which the
// renderer and the bounds would index with unchecked: refused by the baked
// reader (and, for the parts, by the glTF one, which runs the same check).
struct Misfit {
    const char* name;
    std::function<void(Model&)> damage;
    const char* says;
    bool inGeometry = false; // refused with the geometry, not the model file
};

// The skinned box primitive of the small model, with 24 vertices and one morph; it returns a
// reference so the cases below can change it in place.
engine::ModelPrimitive& bodyOf(Model& m) { return m.meshes.front().primitives.front(); }

const Misfit MISFITS[] = {
    {"IndexPastTheVertices", [](Model& m) { bodyOf(m).indices.back() = 24; }, "index 24 is past the 24 vertices", true},
    {"IndicesNotTriangles", [](Model& m) { bodyOf(m).indices.pop_back(); }, "not a multiple of 3", true},
    {"JointPastTheSkin", [](Model& m) { bodyOf(m).vertices[3].joints[1] = 2; }, "vertex 3 names joint 2 of a skin with 2", true},
    {"SkinnedVertexWithoutWeight", [](Model& m) { bodyOf(m).vertices[7].weights = glm::vec4(0.0f); },
     "is skinned but vertex 7 has no joint weight", true},
    {"MaterialThatDoesNotExist", [](Model& m) { bodyOf(m).material = 2; }, "material 2 does not exist"},
    {"MeshThatDoesNotExist", [](Model& m) { m.nodes[1].mesh = 5; }, "node \"hip\": mesh 5 does not exist"},
    {"ParentThatDoesNotExist", [](Model& m) {
         m.nodes[0].children = {1};
         m.nodes[2].parent = 9;
     }, "node \"hand\": parent 9 does not exist"},
    {"ChildWithAnotherParent", [](Model& m) { m.nodes[2].children = {1}; }, "child 1 does not exist or has another parent"},
    {"Cycle", [](Model& m) {
         m.nodes[0].parent = 1;
         m.nodes[1].children = {0};
         m.roots.clear();
     }, "the node tree has a cycle"},
    {"RootsThatAreNot", [](Model& m) { m.roots = {0, 1}; }, "the roots are not the nodes without a parent"},
    {"MorphOfAnotherLength", [](Model& m) { bodyOf(m).morphs[0].positionOffsets.pop_back(); }, "differs in count from the vertices", true},
    {"MorphTargetUnnamed", [](Model& m) { m.meshes.front().morphTargets.clear(); }, "a primitive has 1 morph targets, the mesh names 0", true},
    {"JointNodeThatDoesNotExist", [](Model& m) { m.skins[0].joints[1] = 3; }, "joint node 3 does not exist"},
    {"VertexNotANumber", [](Model& m) { bodyOf(m).vertices[5].position.y = NOT_A_NUMBER; },
     "mesh 0 \"body\", primitive 0: the positions' box holds a number that is not finite", true},
    {"KeyTimeNotANumber", [](Model& m) {
         m.clips[0] = engine::AnimationClip("Lift");
         m.clips[0].addKey("hip", NOT_A_NUMBER, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
     }, "clip \"Lift\", track \"hip\": a key holds a number that is not finite"},
    {"InverseBindNotANumber", [](Model& m) { m.skins[0].inverseBindMatrices[1][3][1] = -NOT_A_NUMBER; },
     "skin 0: inverse bind matrices holds a number that is not finite"},
    {"InverseBindsShort", [](Model& m) { m.skins[0].inverseBindMatrices.pop_back(); }, "one inverse bind matrix per joint"},
};

class MisfitModelTest : public ::testing::TestWithParam<Misfit> {};

TEST_P(MisfitModelTest, IsRefusedNamingThePart) {
    Model m = smallModel();
    GetParam().damage(m);
    const engine::BakedModel baked = engine::bakeModel(m);
    auto model = engine::parseBakedModel(bytesOf(baked.model), "small.model");
    ASSERT_EQ(model.ok(), GetParam().inGeometry) << (model ? "the model file was taken" : model.error().message);
    auto back = model ? engine::parseBakedGeometry(*model, bytesOf(baked.geometry), "small.mesh") : model;
    ASSERT_FALSE(back.ok()) << "a model whose parts do not fit was taken";
    const std::string prefix = GetParam().inGeometry ? "small.mesh: damaged baked geometry: " : "small.model: damaged baked model: ";
    EXPECT_EQ(back.error().message.rfind(prefix, 0), 0u) << back.error().message;
    EXPECT_NE(back.error().message.find(GetParam().says), std::string::npos) << back.error().message;
}

INSTANTIATE_TEST_SUITE_P(Parts, MisfitModelTest, ::testing::ValuesIn(MISFITS), testsupport::CaseName());

// The game reads a model's baked file in place of its .glb when there is
// one, and names the baked file when it is damaged.
TEST(BakedModelFiles, TheGameReadsTheBakedFileBesideOrInPlaceOfTheGlb) {
    testsupport::TempDir dir{"iron-idle-baked-models"};
    const auto assets = dir.file("assets");
    std::filesystem::copy(shippedModels().parent_path(), assets, std::filesystem::copy_options::recursive);
    auto male = engine::loadModel(assets / "models" / "male.glb");
    ASSERT_TRUE(male.ok()) << male.error().message;
    const engine::BakedModel baked = engine::bakeModel(*male);
    std::ofstream(assets / "models" / "male.model", std::ios::binary)
        .write(baked.model.data(), static_cast<std::streamsize>(baked.model.size()));
    std::ofstream(assets / "models" / "male.mesh", std::ios::binary)
        .write(baked.geometry.data(), static_cast<std::streamsize>(baked.geometry.size()));
    std::filesystem::remove(assets / "models" / "male.glb");
    std::ofstream(assets / "models" / "items" / "tyre.model", std::ios::binary) << "IRONMDL";

    auto loaded = game::loadGameAssets(assets);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const game::GameModels& models = *loaded->models;
    EXPECT_FALSE(models.isStandIn("male"));
    EXPECT_EQ(models.get("male").triangleCount(), male->triangleCount());
    // Within the baked positions' and offsets' steps (a fifth of a millimetre).
    const glm::vec3 size = models.get("male").restBounds(1.0f).size(), original = male->restBounds(1.0f).size();
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(size[axis], original[axis], 2e-4f) << axis;
    ASSERT_EQ(models.faults.size(), 1u);
    EXPECT_NE(models.faults[0].find("tyre.model: not a baked model file"), std::string::npos) << models.faults[0];
    EXPECT_TRUE(models.isStandIn("tyre"));
}

} // namespace
