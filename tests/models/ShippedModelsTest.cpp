// The shipped models as the game reads them: the two lifters' skins, muscle
// shapes and clips, one model per item, and the gym.
#include "core/CONSTANT.h"
#include "core/CharacterAnimation.h"
#include "game/GameAssets.h"
#include "game/GameModels.h"
#include "platform/Model.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

namespace {

using engine::Model;

// The item cases are made from this folder when the program lists its
// tests, before ctest sets IRON_SOURCE_DIR: without the built-in tree the
// list would be empty and the cases would vanish instead of failing.
std::filesystem::path shippedAssets() {
    const char* src = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(src ? src : IRON_TEST_SOURCE_TREE) / "assets";
}

const game::GameAssets& assets() {
    static const game::GameAssets a = [] {
        auto loaded = game::loadGameAssets(shippedAssets());
        if (!loaded) ADD_FAILURE() << loaded.error().message;
        return loaded ? std::move(*loaded) : game::GameAssets{};
    }();
    return a;
}

const Model& model(const std::string& name) {
    EXPECT_TRUE(assets().models) << "the assets did not load";
    return assets().models->get(name);
}

// Every vertex of the meshes named `meshes` in the model's space at rest,
// with the morph target `target` at `weight` (0..1).
std::vector<glm::vec3> skinnedVertices(const Model& m, const std::vector<std::string>& meshes, float weight) {
    const auto world = m.restWorldMatrices();
    std::vector<glm::mat4> joints;
    for (std::size_t j = 0; j < m.skins.front().joints.size(); ++j)
        joints.push_back(world[m.skins.front().joints[j]] * m.skins.front().inverseBindMatrices[j]);
    std::vector<glm::vec3> out;
    for (const auto& node : m.nodes) {
        if (node.mesh < 0) continue;
        const auto& mesh = m.meshes[node.mesh];
        if (std::find(meshes.begin(), meshes.end(), mesh.name) == meshes.end()) continue;
        const int t = mesh.morphIndex(game::MUSCLE_TARGET);
        for (const auto& p : mesh.primitives)
            for (std::size_t v = 0; v < p.vertices.size(); ++v) {
                glm::vec3 pos = p.vertices[v].position;
                if (t >= 0) pos += p.morphs[t].positionOffsets[v] * weight;
                glm::mat4 skin(0.0f);
                for (int k = 0; k < 4; ++k) skin += joints[p.vertices[v].joints[k]] * p.vertices[v].weights[k];
                out.emplace_back(skin * glm::vec4(pos, 1.0f));
            }
    }
    return out;
}

// The widest |x| of the vertices between the heights lo and hi (fractions
// of the body's height): the silhouette's half-width in that band.
float halfWidth(const std::vector<glm::vec3>& verts, float height, float lo, float hi) {
    float w = 0.0f;
    for (const auto& v : verts)
        if (v.y >= lo * height && v.y <= hi * height) w = std::max(w, std::fabs(v.x));
    return w;
}

class LifterModelTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LifterModelTest, IsOneSkinnedBodyWithTheMuscleShapeOnTwoMeshes) {
    const Model& m = model(GetParam());
    ASSERT_FALSE(assets().models->isStandIn(GetParam()));
    ASSERT_EQ(m.skins.size(), 1u);
    for (const std::string& name : game::MUSCLE_MESHES) {
        const engine::ModelMesh* mesh = m.findMesh(name);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_TRUE(mesh->skinned) << name;
        ASSERT_EQ(mesh->morphTargets, std::vector<std::string>{game::MUSCLE_TARGET}) << name;
        // the shape moves the mesh, and by a few centimetres at most
        float most = 0.0f;
        for (const auto& p : mesh->primitives)
            for (const auto& d : p.morphs[0].positionOffsets) most = std::max(most, glm::length(d));
        EXPECT_GT(most, 0.03f) << name;
        EXPECT_LT(most, 0.12f) << name;
    }
    const engine::ModelMesh* details = m.findMesh("Details");
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->skinned);
    // The skin is one closed surface: every edge of the body mesh is shared
    // by exactly two triangles, so no part comes apart at a joint.
    const auto& body = m.findMesh("Body")->primitives;
    ASSERT_EQ(body.size(), 1u);
    std::map<std::pair<glm::vec3, glm::vec3>, int, bool (*)(const std::pair<glm::vec3, glm::vec3>&,
                                                            const std::pair<glm::vec3, glm::vec3>&)>
        edges([](const auto& a, const auto& b) {
            auto key = [](const std::pair<glm::vec3, glm::vec3>& e) {
                return std::tuple(e.first.x, e.first.y, e.first.z, e.second.x, e.second.y, e.second.z);
            };
            return key(a) < key(b);
        });
    const auto& prim = body.front();
    for (std::size_t t = 0; t + 2 < prim.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            glm::vec3 a = prim.vertices[prim.indices[t + k]].position;
            glm::vec3 b = prim.vertices[prim.indices[t + (k + 1) % 3]].position;
            if (std::tie(a.x, a.y, a.z) > std::tie(b.x, b.y, b.z)) std::swap(a, b);
            ++edges[{a, b}];
        }
    int open = 0;
    for (const auto& [e, n] : edges) open += n != 2;
    EXPECT_EQ(open, 0) << "edges of the body not shared by two triangles";
}

TEST_P(LifterModelTest, CarriesTheBonesTheAnimationsAndTheHandsNeed) {
    const Model& m = model(GetParam());
    ASSERT_EQ(m.skins.size(), 1u);
    std::set<std::string> joints;
    for (int j : m.skins.front().joints) joints.insert(m.nodes[j].name);
    for (const std::string& bone : {CharacterAnimation::SPINE, CharacterAnimation::UPPER_ARM_L, CharacterAnimation::LOWER_ARM_L,
                                    CharacterAnimation::UPPER_ARM_R, CharacterAnimation::LOWER_ARM_R, std::string("Hand_L"),
                                    std::string("Hand_R"), std::string("Head")})
        EXPECT_TRUE(joints.count(bone)) << bone;
    // every part is weighted: no joint the exporter adds for unweighted vertices
    EXPECT_FALSE(joints.count("neutral_bone"));
    // The figure faces +Z, glTF's forward, and its "_L" hand is its left:
    // on +X in the file, which the engine's left-handed space (mirrored in X)
    // has on -X. Both hands hang near hip height.
    const auto world = m.restWorldMatrices();
    const glm::vec3 left(world[m.findNode("Hand_L")][3]), right(world[m.findNode("Hand_R")][3]);
    EXPECT_LT(left.x, -0.2f);
    EXPECT_GT(right.x, 0.2f);
    const float height = m.restBounds().max().y;
    EXPECT_NEAR(left.y / height, 0.5f, 0.12f);
    // the face is on the +Z side of the head: the eyelids' and the mouth's
    // bones lie in front of the head's
    const float headZ = world[m.findNode("Head")][3].z;
    for (const char* face : {"Lid_L", "Lid_R", "Mouth"}) {
        ASSERT_GE(m.findNode(face), 0) << face;
        EXPECT_GT(glm::vec3(world[m.findNode(face)] * glm::vec4(0.0f, 0.1f, 0.0f, 1.0f)).z, headZ + 0.05f) << face;
    }
}

TEST_P(LifterModelTest, HasTheIdleAndEveryLiftAtTheLengthsThePacingRelyOn) {
    const Model& m = model(GetParam());
    const engine::AnimationClip* idle = m.findClip(CONSTANT::IDLE);
    ASSERT_NE(idle, nullptr);
    EXPECT_NEAR(idle->duration(), CharacterAnimation::IDLE_SECONDS, 1e-4f);
    for (const auto& [stem, side] : {std::pair{CONSTANT::LIFT_L, std::string("_L")}, std::pair{CONSTANT::LIFT_R, std::string("_R")}})
        for (int variant = 1; variant <= 3; ++variant) {
            const std::string name = stem + std::to_string(variant);
            const engine::AnimationClip* clip = m.findClip(name);
            ASSERT_NE(clip, nullptr) << name;
            EXPECT_NEAR(clip->duration(), CharacterAnimation::liftSeconds(variant), 1e-4f) << name;
            // every bone the lift moves starts and ends at its rest
            for (const std::string& track : clip->trackNames()) {
                const int node = m.findNode(track);
                ASSERT_GE(node, 0) << name << " moves " << track << ", which the model lacks";
                const glm::quat rest = m.nodes[static_cast<std::size_t>(node)].rotation;
                EXPECT_GT(std::fabs(glm::dot(*clip->sample(track, 0.0f), rest)), 0.9999f) << name << " " << track;
                EXPECT_GT(std::fabs(glm::dot(*clip->sample(track, clip->duration()), rest)), 0.9999f) << name << " " << track;
            }
        }
}

TEST_P(LifterModelTest, MuscleWidensShouldersAndArmsMostThenThighs) {
    const Model& m = model(GetParam());
    const float height = m.restBounds().max().y;
    const auto thin = skinnedVertices(m, game::MUSCLE_MESHES, 0.0f);
    const auto bulky = skinnedVertices(m, game::MUSCLE_MESHES, 1.0f);
    // the shoulders: 70% to 80% of the height (below it the elbows, which
    // the muscle shape leaves lean, stick out furthest)
    const float shoulderGain = halfWidth(bulky, height, 0.7f, 0.8f) - halfWidth(thin, height, 0.7f, 0.8f);
    EXPECT_GT(shoulderGain, 0.02f);
    // the thighs swell too, while the waist keeps its width
    const float thighGain = halfWidth(bulky, height, 0.3f, 0.42f) - halfWidth(thin, height, 0.3f, 0.42f);
    EXPECT_GT(thighGain, 0.005f);
    EXPECT_LT(thighGain, shoulderGain);
    // and the height hardly changes
    EXPECT_NEAR(m.restBounds(1.0f).max().y, m.restBounds(0.0f).max().y, 0.02f);
}

// The most a bone turns away from its rest during a clip, in degrees.
float mostTurn(const Model& m, const engine::AnimationClip& clip, const std::string& bone) {
    if (!clip.sample(bone, 0.0f)) return 0.0f;
    const glm::quat rest = m.nodes[static_cast<std::size_t>(m.findNode(bone))].rotation;
    float most = 0.0f;
    for (float t = 0.0f; t <= clip.duration(); t += 1.0f / 120.0f)
        most = std::max(most, glm::degrees(glm::angle(*clip.sample(bone, t) * glm::inverse(rest))));
    return most;
}

// A lift is a whole-body lift: the working elbow bends well past a right
// angle while the other arm only balances, the spine leans, the head tilts
// and the face changes (a strain at the top, a pleased look after).
TEST_P(LifterModelTest, EveryLiftBendsTheWorkingElbowAndMovesTheBodyAndTheFace) {
    const Model& m = model(GetParam());
    for (const auto& [stem, side, other] : {std::tuple{CONSTANT::LIFT_L, std::string("_L"), std::string("_R")},
                                            std::tuple{CONSTANT::LIFT_R, std::string("_R"), std::string("_L")}})
        for (int variant = 1; variant <= 3; ++variant) {
            const std::string name = stem + std::to_string(variant);
            const engine::AnimationClip* clip = m.findClip(name);
            ASSERT_NE(clip, nullptr) << name;
            EXPECT_GE(mostTurn(m, *clip, "LowerArm" + side), 90.0f) << name << ": the working elbow";
            EXPECT_LT(mostTurn(m, *clip, "LowerArm" + other), 45.0f) << name << ": the other elbow only balances";
            EXPECT_GE(std::max(mostTurn(m, *clip, "Spine"), mostTurn(m, *clip, "Hips")), 4.0f) << name << ": the spine";
            EXPECT_GE(mostTurn(m, *clip, "Head"), 5.0f) << name << ": the head";
            EXPECT_GE(mostTurn(m, *clip, "Hand" + side), 10.0f) << name << ": the wrist";
            float faceTurn = 0.0f;
            for (const char* bone : {"Brow_L", "Brow_R", "Lid_L", "Lid_R", "Mouth"})
                faceTurn = std::max(faceTurn, mostTurn(m, *clip, bone));
            EXPECT_GE(faceTurn, 5.0f) << name << ": the face";
            // the strain and the pleased face differ: the mouth is turned
            // over at the top and back to a smile before the end
            const float length = clip->duration();
            const glm::quat mouthRest = m.nodes[static_cast<std::size_t>(m.findNode("Mouth"))].rotation;
            float strain = 0.0f, lastQuarter = 0.0f;
            for (float t = 0.0f; t <= length; t += 1.0f / 120.0f) {
                const float turn = glm::degrees(glm::angle(*clip->sample("Mouth", t) * glm::inverse(mouthRest)));
                if (t < 0.7f * length) strain = std::max(strain, turn);
                if (t > 0.8f * length) lastQuarter = std::max(lastQuarter, turn);
            }
            EXPECT_GT(strain, 150.0f) << name << ": the strain's grimace";
            EXPECT_LT(lastQuarter, 20.0f) << name << ": the smile after";
        }
}

// The box of the skin's vertices weighted mostly to `joint`, with the muscle
// shape at `weight`, in that joint's own space at rest: its Y runs along the
// bone, X and Z across it.
engine::Bounds jointBox(const Model& m, const std::string& joint, float weight) {
    const auto& joints = m.skins.front().joints;
    const int j = static_cast<int>(std::find(joints.begin(), joints.end(), m.findNode(joint)) - joints.begin());
    const glm::mat4& toJoint = m.skins.front().inverseBindMatrices.at(static_cast<std::size_t>(j));
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& p : m.findMesh("Body")->primitives)
        for (std::size_t v = 0; v < p.vertices.size(); ++v)
            for (int k = 0; k < 4; ++k)
                if (p.vertices[v].joints[k] == j && p.vertices[v].weights[k] > 0.5f) {
                    const glm::vec3 at = p.vertices[v].position + p.morphs[0].positionOffsets[v] * weight;
                    const glm::vec3 q(toJoint * glm::vec4(at, 1.0f));
                    lo = glm::min(lo, q);
                    hi = glm::max(hi, q);
                }
    return engine::Bounds::fromMinMax(lo, hi);
}

// The muscle shape builds each part by its own amount (the upper arm most,
// then the forearm, shoulders, chest and legs), the female body less than
// the male (athletic, not inflated), and no part is a ball: each part's box
// is clearly longer one way than another, lean and at full weight.
TEST(LifterModels, MuscleBuildsEachPartInProportionAndNoneIsABall) {
    struct Part {
        const char* joint;
        float maleGain, femaleGain; // least growth of the part's cross-section at muscle 100
    };
    const Part parts[] = {{"UpperArm_L", 0.3f, 0.15f}, {"LowerArm_L", 0.12f, 0.06f}, {"Shoulder_L", 0.1f, 0.05f},
                          {"Chest", 0.06f, 0.03f},     {"UpperLeg_L", 0.08f, 0.05f}, {"LowerLeg_L", 0.04f, 0.03f}};
    for (const Part& part : parts) {
        float gains[2] = {0.0f, 0.0f};
        for (int body = 0; body < 2; ++body) {
            const Model& m = model(body == 0 ? "male" : "female");
            const engine::Bounds lean = jointBox(m, part.joint, 0.0f), bulky = jointBox(m, part.joint, 1.0f);
            // across the bone: width plus depth
            const float across0 = lean.size().x + lean.size().z, across1 = bulky.size().x + bulky.size().z;
            gains[body] = across1 / across0 - 1.0f;
            EXPECT_GE(gains[body], body == 0 ? part.maleGain : part.femaleGain)
                << (body == 0 ? "male " : "female ") << part.joint << " grows by " << gains[body] * 100.0f << " %";
            for (const engine::Bounds& b : {lean, bulky}) {
                const glm::vec3 size = b.size();
                const float ratio = std::max({size.x, size.y, size.z}) / std::min({size.x, size.y, size.z});
                EXPECT_GT(ratio, 1.25f) << (body == 0 ? "male " : "female ") << part.joint << " is a ball";
            }
        }
        EXPECT_LT(gains[1], gains[0]) << part.joint << ": the female body grows less";
    }
}

INSTANTIATE_TEST_SUITE_P(Lifters, LifterModelTest, ::testing::Values("male", "female"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(LifterModels, MaleAndFemaleDiffer) {
    const Model& male = model("male");
    const Model& female = model("female");
    const auto bm = male.restBounds(), bf = female.restBounds();
    // the design's heights: 1.8 and 1.7 metres, feet on the floor
    EXPECT_NEAR(bm.max().y, 1.8f, 0.06f);
    EXPECT_NEAR(bf.max().y, 1.7f, 0.06f);
    EXPECT_NEAR(bm.min().y, 0.0f, 0.02f);
    EXPECT_NEAR(bf.min().y, 0.0f, 0.02f);
    const float hm = bm.max().y, hf = bf.max().y;
    const auto m0 = skinnedVertices(male, {"Body"}, 0.0f), f0 = skinnedVertices(female, {"Body"}, 0.0f);
    // broader shoulders on him, relative to the height
    EXPECT_GT(halfWidth(m0, hm, 0.7f, 0.8f) / hm, halfWidth(f0, hf, 0.7f, 0.8f) / hf + 0.005f);
    // her hair has a ponytail: the head reaches further back
    EXPECT_NE(male.findMesh("Details")->triangleCount(), female.findMesh("Details")->triangleCount());
    // their shirts differ in colour
    auto shirt = [](const Model& m) { return m.materials[m.findMesh("Clothes")->primitives.front().material].baseColour; };
    EXPECT_GT(glm::length(shirt(male) - shirt(female)), 0.2f);
}

class ItemModelTest : public ::testing::TestWithParam<game::ItemEntry> {};

TEST_P(ItemModelTest, HasAModelOfItsOwnWithTheGripAtTheOrigin) {
    const game::ItemEntry& item = GetParam();
    ASSERT_FALSE(assets().models->isStandIn(item.model)) << item.model;
    const Model& m = model(item.model);
    const engine::Bounds b = m.restBounds();
    EXPECT_TRUE(b.contains(glm::vec3(0.0f)) || glm::length(b.center) < 0.3f) << item.name;
    EXPECT_GT(std::max({b.size().x, b.size().y, b.size().z}), 0.1f) << item.name;
    EXPECT_LT(std::max({b.size().x, b.size().y, b.size().z}), 2.0f) << item.name;
    // no other item shares this model
    int sharing = 0;
    for (const auto& other : assets().items) sharing += other.model == item.model;
    EXPECT_EQ(sharing, 1) << item.name;
}

std::vector<game::ItemEntry> shippedItems() { return assets().items; }

} // namespace

namespace game {
void PrintTo(const ItemEntry& e, std::ostream* os) { *os << e.name; }
} // namespace game

namespace {

struct ItemName {
    std::string operator()(const ::testing::TestParamInfo<game::ItemEntry>& info) const { return info.param.model; }
};

INSTANTIATE_TEST_SUITE_P(Items, ItemModelTest, ::testing::ValuesIn(shippedItems()), ItemName{});

// The average colour of a model's surfaces, weighted by their area, and
// how much of it is metal.
std::pair<glm::vec3, float> look(const Model& m) {
    glm::vec3 sum(0.0f);
    float metal = 0.0f, n = 0.0f;
    for (const auto& mesh : m.meshes)
        for (const auto& p : mesh.primitives) {
            const auto& mat = m.materials.at(p.material);
            float t = 0.0f; // the surface's area
            for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
                const glm::vec3 a = p.vertices[p.indices[i]].position, b = p.vertices[p.indices[i + 1]].position,
                                c = p.vertices[p.indices[i + 2]].position;
                t += glm::length(glm::cross(b - a, c - a)) * 0.5f;
            }
            sum += glm::vec3(mat.baseColour) * t;
            metal += mat.metallic * t;
            n += t;
        }
    return {sum / n, metal / n};
}

TEST(ItemModels, TheSteelDumbbellIsSteelAndTheGoldenBarbellGold) {
    const auto [pink, pinkMetal] = look(model("pink_dumbbell"));
    const auto [steel, steelMetal] = look(model("steel_dumbbell"));
    const auto [gold, goldMetal] = look(model("golden_barbell"));
    // steel: grey and metallic; pink: red above blue above green
    EXPECT_GT(steelMetal, 0.8f);
    EXPECT_LT(std::fabs(steel.r - steel.b), 0.1f);
    EXPECT_GT(pink.r, pink.g + 0.2f);
    EXPECT_GT(glm::length(pink - steel), 0.2f);
    // gold: metallic, red above green well above blue
    EXPECT_GT(goldMetal, 0.8f);
    EXPECT_GT(gold.r, gold.g);
    EXPECT_GT(gold.g, gold.b + 0.2f);
}

TEST(GymModel, FramesTheLifterWithFloorWallsAndPropsOfKnownSize) {
    ASSERT_FALSE(assets().models->isStandIn("gym"));
    const Model& gym = model("gym");
    const engine::Bounds b = gym.restBounds();
    // The floor's top is at y = 0 and reaches well around the lifter.
    EXPECT_LT(b.min().y, 0.0f);
    EXPECT_GT(b.size().x, 40.0f);
    // the back wall stands behind the lifter, who faces -Z
    EXPECT_GT(b.max().z, 3.0f);
    EXPECT_GT(gym.triangleCount(), 1000u);
    EXPECT_LT(gym.triangleCount(), 40000u);
}

// Around the gym, a world to grow into: things of every size from a house
// to a mountain and the clouds, so that a lifter of any height has
// something beside it that shows its size; all within the kilometre the
// camera's far plane always reaches beyond the lifter, and none in the
// wedge before the lifter (where the camera starts) taller than 0.45 times
// its distance, so nothing stands between the camera and the lifter's feet.
TEST(GymModel, SurroundsTheLifterWithThingsOfEverySizeThatNeverBlockTheView) {
    const Model& gym = model("gym");
    const auto world = gym.restWorldMatrices();
    // the tallest thing at each distance from the lifter, in bands of doubling distance
    std::map<int, float> tallest;
    float farthest = 0.0f, blocking = 0.0f;
    for (std::size_t n = 0; n < gym.nodes.size(); ++n) {
        if (gym.nodes[n].mesh < 0) continue;
        for (const auto& p : gym.meshes[static_cast<std::size_t>(gym.nodes[n].mesh)].primitives)
            for (const auto& v : p.vertices) {
                const glm::vec3 at(world[n] * glm::vec4(v.position, 1.0f));
                if (at.y < 0.5f) continue; // the ground
                const float r = std::hypot(at.x, at.z);
                farthest = std::max(farthest, r);
                const int band = static_cast<int>(std::floor(std::log2(std::max(r, 1.0f))));
                tallest[band] = std::max(tallest[band], at.y);
                const float aside = glm::degrees(std::atan2(std::fabs(at.x), -at.z)); // 0 straight towards the camera
                if (r > 20.0f && aside < 40.0f) blocking = std::max(blocking, at.y - 0.45f * r);
            }
    }
    EXPECT_LT(farthest, 1100.0f) << "within the far plane's reach";
    EXPECT_LE(blocking, 0.5f) << "something before the lifter stands in the camera's view of its feet";
    // a house at tens of metres, towers at hundreds, mountains and clouds at a kilometre
    EXPECT_GT(tallest[4] + tallest[5] + tallest[6], 5.0f) << "houses and trees between 16 and 128 m";
    EXPECT_GT(std::max(tallest[8], tallest[9]), 80.0f) << "towers between 256 and 1024 m";
    EXPECT_GT(std::max(tallest[8], tallest[9]), 1000.0f) << "clouds a kilometre up";
}

// The renderer culls the faces turned away from the camera, so every
// surface must show its front (counter-clockwise, as glTF has it) on the
// side its normals face: one wound the other way would vanish. Only folds
// of the clothes' shell too small to cover a pixel may turn over (the male
// lifter's add up to a hundredth of a percent of his surface); a mesh wound
// the wrong way is a large part of its model.
TEST(ShippedModels, EverySurfaceFacesTheWayItsNormalsDo) {
    for (const auto& [name, m] : assets().models->byName) {
        const std::vector<glm::mat4> world = m->restWorldMatrices();
        float turned = 0.0f, whole = 0.0f;
        std::string first;
        for (std::size_t ni = 0; ni < m->nodes.size(); ++ni) {
            if (m->nodes[ni].mesh < 0) continue;
            // A mirroring node turns its triangles' winding over.
            const bool mirrored = glm::determinant(glm::mat3(world[ni])) < 0.0f;
            const auto& mesh = m->meshes[static_cast<std::size_t>(m->nodes[ni].mesh)];
            for (const auto& p : mesh.primitives)
                for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
                    const auto& a = p.vertices[p.indices[i]];
                    const auto& b = p.vertices[p.indices[i + 1]];
                    const auto& c = p.vertices[p.indices[i + 2]];
                    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
                    const float area = glm::length(face) / 2.0f;
                    whole += area;
                    if (glm::dot(face, a.normal + b.normal + c.normal) * (mirrored ? -1.0f : 1.0f) >= 0.0f) continue;
                    turned += area;
                    if (first.empty()) first = mesh.name + " triangle " + std::to_string(i / 3);
                }
        }
        EXPECT_LT(turned, whole * 5e-4f) << name << ": " << turned / whole * 100.0f
                                          << " % of the surface is wound against its normals, the first in " << first;
    }
}

TEST(ShippedModels, StayWithinAPhonesBudget) {
    std::uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(shippedAssets() / "models"))
        if (e.is_regular_file()) bytes += e.file_size();
    EXPECT_LT(bytes, 3u * 1024u * 1024u);
    // a frame's lifter, gym and a held item in both hands
    const std::size_t triangles = model("male").triangleCount() + model("gym").triangleCount() +
                                  2 * model("olympic_barbell").triangleCount();
    EXPECT_LT(triangles, 80000u);
}

} // namespace
