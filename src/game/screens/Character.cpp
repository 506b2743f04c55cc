#include "core/AnimController.h"
#include "core/CharacterAnimation.h"
#include "game/GameModels.h"
#include "game/screens/Screens.h"
#include "gameplay/PlayerController.h"
#include "platform/Animator.h"
#include "platform/BoxCollider.h"
#include "platform/MeshRenderer.h"
#include "platform/SkinnedMeshRenderer.h"
#include "screens/LiftPump.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <limits>

namespace game {

using engine::Handle;
using engine::Object;
using glm::vec3;

namespace {

// The scene's names of the lifter's meshes: the skin and the clothes carry
// the muscle shape (blend shape 0) and the lift's pump (blend shape 1).
std::string objectNameOfMesh(const std::string& mesh) {
    if (mesh == "Body") return "Torso";
    if (mesh == "Clothes") return "Legs";
    return mesh;
}

// The box of the vertices weighted mostly to `joint`, in that joint's own
// space at rest (ModelExtent::joints).
std::optional<engine::Bounds> jointBox(const engine::ModelExtent& extent, int joint) {
    if (joint < 0 || static_cast<std::size_t>(joint) >= extent.joints.size()) return std::nullopt;
    return extent.joints[static_cast<std::size_t>(joint)];
}

int skinJointOf(const engine::Model& model, std::string_view node) {
    if (model.skins.empty()) return -1;
    const int n = model.findNode(node);
    const auto& joints = model.skins.front().joints;
    auto it = std::find(joints.begin(), joints.end(), n);
    return it == joints.end() ? -1 : static_cast<int>(it - joints.begin());
}

// The model's skeleton as objects under `avatar`, with the node names and
// rest transforms, so the clips (whose tracks are node names) pose them
// and the skinned meshes follow them. Returns the object of every node.
std::vector<Object*> buildSkeleton(const engine::Model& model, Object& avatar) {
    std::vector<Object*> objects(model.nodes.size(), nullptr);
    std::vector<std::pair<int, Object*>> stack;
    for (auto it = model.roots.rbegin(); it != model.roots.rend(); ++it) stack.emplace_back(*it, &avatar);
    while (!stack.empty()) {
        const auto [i, parent] = stack.back();
        stack.pop_back();
        const engine::ModelNode& n = model.nodes[static_cast<std::size_t>(i)];
        if (n.mesh >= 0) continue; // the meshes are drawn by the renderers below
        Object& o = parent->createChild(n.name);
        o.setLocalPosition(n.translation);
        o.setLocalRotation(n.rotation);
        o.setLocalScale(n.scale);
        objects[static_cast<std::size_t>(i)] = &o;
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.emplace_back(*c, &o);
    }
    return objects;
}

// Where an item sits in a hand: at the middle of the hand's vertices, its
// grip axis (the item's X) running front to back and its up (Y) up while
// the arm hangs at rest, so a kettlebell hangs under the fist and a
// dumbbell's plates are before and behind it, clear of the thigh.
void placeGrip(const engine::Model& model, const engine::ModelExtent& extent, Object& grip, std::string_view hand) {
    const int node = model.findNode(hand);
    const auto world = model.restWorldMatrices();
    glm::vec3 scale, translation, skew;
    glm::vec4 perspective;
    glm::quat handRotation;
    glm::decompose(world[static_cast<std::size_t>(node)], scale, handRotation, translation, skew, perspective);
    const glm::quat wanted = glm::angleAxis(glm::radians(90.0f), vec3(0.0f, 1.0f, 0.0f));
    grip.setLocalRotation(glm::normalize(glm::inverse(handRotation) * wanted));
    if (auto box = jointBox(extent, skinJointOf(model, hand))) grip.setLocalPosition(box->center);
}

} // namespace

PlayerController& buildCharacter(Object& parent, const std::string& name, const GameModels& models,
                                 const std::string& modelName, const engine::AnimatorControllerRef& animation) {
    const engine::Model& model = models.get(modelName);
    Object& root = parent.createChild(name);
    Object& avatar = root.createChild("Avatar");
    // The models face +Z, glTF's forward; the scene's camera looks at the
    // lifter from -Z, so the body is turned half round to face it.
    avatar.setLocalRotation(glm::angleAxis(glm::radians(180.0f), vec3(0.0f, 1.0f, 0.0f)));
    // What the scene takes of the vertices, the same whether the geometry is
    // in or still to come.
    const engine::ModelExtent extent = model.extent();
    const engine::Bounds rest = extent.rest;
    const engine::Bounds bulky = extent.muscled; // every mesh's box, the muscle shape at full weight
    avatar.addComponentWith<engine::BoxCollider>([&](engine::BoxCollider& c) {
        c.center = rest.center;
        c.size = {rest.size().x + 0.2f, rest.size().y, std::max(rest.size().z, 0.45f)};
    });
    // The game reads the animator's states and times, never its bones, so a
    // run that draws nothing skips the posing.
    avatar.addComponentWith<engine::Animator>([&](engine::Animator& a) {
        a.setController(animation);
        a.setCulling(engine::Animator::Culling::PoseWhenDrawn);
    });
    avatar.addComponent<AnimController>();

    std::vector<Object*> nodes = buildSkeleton(model, avatar);
    auto nodeObject = [&](std::string_view node) -> Object* {
        const int i = model.findNode(node);
        return i < 0 ? nullptr : nodes[static_cast<std::size_t>(i)];
    };

    // The meshes, each drawn through the skeleton (or rigidly, for a model
    // without one), in the avatar's space.
    std::vector<Handle<engine::SkinnedMeshRenderer>> muscleMeshes;
    for (const engine::ModelNode& n : model.nodes) {
        if (n.mesh < 0) continue;
        const engine::ModelMesh& mesh = model.meshes[static_cast<std::size_t>(n.mesh)];
        // A mesh with the muscle shape, or the one rigid mesh of a stand-in.
        const bool muscle = mesh.morphIndex(MUSCLE_TARGET) >= 0 || !mesh.skinned;
        std::string objectName = objectNameOfMesh(mesh.name);
        if (muscle && objectName == mesh.name) objectName = muscleMeshes.empty() ? "Torso" : "Legs";
        auto& r = avatar.createChild(objectName).addComponent<engine::SkinnedMeshRenderer>();
        r.mesh = modelName + ":" + mesh.name;
        r.localBounds = bulky;
        if (n.skinned && !model.skins.empty())
            for (int joint : model.skins.front().joints) r.bones.emplace_back(nodes[static_cast<std::size_t>(joint)]);
        if (muscle) {
            r.setBlendShapeCount(2);
            muscleMeshes.emplace_back(r);
        }
    }

    // A model without the lifter's skeleton (the plain box standing in for a
    // missing file) gets the bones the game and the lift clips need, so the
    // game plays on with the box in view.
    auto ensure = [&](Object& under, const std::string& bone, vec3 at) -> Object& {
        if (Object* o = nodeObject(bone)) return *o;
        Object& o = under.createChild(bone);
        o.setLocalPosition(at);
        return o;
    };
    const float h = rest.size().y;
    Object& spine = ensure(avatar, CharacterAnimation::SPINE, {0.0f, h * 0.76f, 0.0f});
    Object& head = ensure(spine, "Head", {0.0f, h * 0.1f, 0.0f});
    Object* hands[2] = {nullptr, nullptr};
    for (int side = 0; side < 2; ++side) {
        const float x = (side == 0 ? 0.5f : -0.5f) * rest.size().x;
        Object& up = ensure(spine, side == 0 ? CharacterAnimation::UPPER_ARM_L : CharacterAnimation::UPPER_ARM_R,
                            {x, 0.0f, 0.0f});
        Object& low = ensure(up, side == 0 ? CharacterAnimation::LOWER_ARM_L : CharacterAnimation::LOWER_ARM_R,
                             {0.0f, -h * 0.18f, 0.0f});
        const std::string hand = side == 0 ? "Hand_L" : "Hand_R";
        Object& handBone = ensure(low, hand, {0.0f, -h * 0.17f, 0.0f});
        Object& grip = handBone.createChild(side == 0 ? "Grip_L" : "Grip_R");
        if (model.findNode(hand) >= 0) placeGrip(model, extent, grip, hand);
        hands[side] = &grip;
    }
    while (muscleMeshes.size() < 2) {
        // The player's body needs two muscle meshes; a model with fewer gets
        // undrawn ones, so the body's shape is still kept.
        auto& r = avatar.createChild(muscleMeshes.empty() ? "Torso" : "Legs").addComponent<engine::SkinnedMeshRenderer>();
        r.setBlendShapeCount(2);
        muscleMeshes.emplace_back(r);
    }

    // The head's box, which the height gauge follows: on the head bone, so
    // it moves with the head; a model without one gets the top tenth.
    auto& headBox = head.addComponent<engine::MeshRenderer>();
    if (auto box = jointBox(extent, skinJointOf(model, "Head")))
        headBox.localBounds = *box;
    else
        headBox.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, {rest.extents.x * 0.4f, h * 0.08f, rest.extents.z}};

    avatar.addComponentWith<LiftPump>([&](LiftPump& p) { p.meshes = muscleMeshes; });

    return root.addComponentWith<PlayerController>([&](PlayerController& p) {
        p._avatar = Handle<Object>(avatar);
        p._leftHand = Handle<Object>(*hands[0]);
        p._rightHand = Handle<Object>(*hands[1]);
        p._playerHead = Handle<engine::Renderer>(headBox);
        p._blendShapes = {muscleMeshes[0], muscleMeshes[1]};
    });
}

} // namespace game
