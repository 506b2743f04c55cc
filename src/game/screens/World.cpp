#include "core/AnimController.h"
#include "core/CharacterAnimation.h"
#include "core/itemData.h"
#include "game/SceneNames.h"
#include "game/screens/SceneParts.h"
#include "game/screens/Screens.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/PlayerController.h"
#include "platform/Animator.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/MeshRenderer.h"
#include "platform/SkinnedMeshRenderer.h"
#include "screens/CameraController.h"

#include <map>

namespace game {

using engine::Handle;
using engine::Object;
using glm::vec3;
namespace n = names;

namespace {


engine::TemplateRef itemModel(const std::string& kind) {
    auto t = engine::makeTemplate("Item_" + kind);
    auto& r = t->root().addComponent<engine::MeshRenderer>();
    r.mesh = kind;
    r.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, {0.2f, 0.1f, 0.1f}};
    return t;
}

std::shared_ptr<itemData> makeItem(const ItemEntry& e, std::map<std::string, engine::TemplateRef>& models) {
    auto d = std::make_shared<itemData>();
    d->ID = e.id;
    d->muscleGain = e.muscleGain;
    d->liftSpeed = e.liftSpeed;
    auto& m = models[e.model];
    if (!m) m = itemModel(e.model);
    d->model = m;
    d->image = parts::sprite(e.image);
    d->name = e.name;
    d->cost = e.cost;
    return d;
}

} // namespace

PlayerController& buildCharacter(Object& parent, const std::string& name, const BodyShape& shape,
                                 const engine::AnimatorControllerRef& animation) {
    Object& root = parent.createChild(name);
    Object& avatar = root.createChild("Avatar");
    const float h = shape.height;
    avatar.addComponentWith<engine::BoxCollider>([&](engine::BoxCollider& c) {
        c.center = {0.0f, h * 0.5f, 0.0f};
        c.size = {shape.shoulder * 2.0f + 0.3f, h, 0.45f};
    });
    avatar.addComponentWith<engine::Animator>([&](engine::Animator& a) { a.setController(animation); });
    avatar.addComponent<AnimController>();

    auto mesh = [&](Object& at, const std::string& objName, const std::string& kind, vec3 pos, vec3 halfSize,
                    bool skinned) -> engine::Renderer& {
        Object& o = at.createChild(objName);
        o.setLocalPosition(pos);
        if (skinned) {
            auto& r = o.addComponent<engine::SkinnedMeshRenderer>();
            r.mesh = std::string(shape.prefix) + "_" + kind;
            r.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, halfSize};
            r.setBlendShapeCount(1);
            return r;
        }
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.mesh = std::string(shape.prefix) + "_" + kind;
        r.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, halfSize};
        return r;
    };
    auto& torso = static_cast<engine::SkinnedMeshRenderer&>(
        mesh(avatar, "Torso", "torso", {0.0f, h * 0.6f, 0.0f}, {shape.shoulder, h * 0.17f, 0.14f}, true));
    auto& legs = static_cast<engine::SkinnedMeshRenderer&>(
        mesh(avatar, "Legs", "legs", {0.0f, h * 0.24f, 0.0f}, {shape.shoulder * 0.8f, h * 0.24f, 0.12f}, true));
    engine::Renderer& head = mesh(avatar, "Head", "head", {0.0f, h * 0.9f, 0.0f}, {0.12f, h * 0.08f, 0.13f}, false);

    // The arm chain the lift clips pose: Spine > UpperArm > LowerArm > Hand.
    Object& spine = avatar.createChild(CharacterAnimation::SPINE);
    spine.setLocalPosition({0.0f, h * 0.76f, 0.0f});
    Object* hands[2] = {nullptr, nullptr};
    const std::string upper[2] = {CharacterAnimation::UPPER_ARM_L, CharacterAnimation::UPPER_ARM_R};
    const std::string lower[2] = {CharacterAnimation::LOWER_ARM_L, CharacterAnimation::LOWER_ARM_R};
    for (int side = 0; side < 2; ++side) {
        // The character faces the camera, so its left side is on the +X side.
        const float x = side == 0 ? shape.shoulder : -shape.shoulder;
        Object& up = spine.createChild(upper[side]);
        up.setLocalPosition({x, 0.0f, 0.0f});
        mesh(up, upper[side] + "Mesh", "upper_arm", {0.0f, -h * 0.09f, 0.0f}, {0.06f, h * 0.09f, 0.06f}, false);
        Object& low = up.createChild(lower[side]);
        low.setLocalPosition({0.0f, -h * 0.18f, 0.0f});
        mesh(low, lower[side] + "Mesh", "forearm", {0.0f, -h * 0.08f, 0.0f}, {0.05f, h * 0.08f, 0.05f}, false);
        Object& hand = low.createChild(side == 0 ? "Hand_L" : "Hand_R");
        hand.setLocalPosition({0.0f, -h * 0.17f, 0.0f});
        mesh(hand, side == 0 ? "HandMesh_L" : "HandMesh_R", "hand", {0.0f, 0.0f, 0.0f}, {0.05f, 0.05f, 0.05f}, false);
        hands[side] = &hand;
    }

    return root.addComponentWith<PlayerController>([&](PlayerController& p) {
        p._avatar = Handle<Object>(avatar);
        p._leftHand = Handle<Object>(*hands[0]);
        p._rightHand = Handle<Object>(*hands[1]);
        p._playerHead = Handle<engine::Renderer>(head);
        p._blendShapes = {Handle<engine::SkinnedMeshRenderer>(torso), Handle<engine::SkinnedMeshRenderer>(legs)};
    });
}

Characters buildWorld(engine::Engine& e, const SceneSettings& s, GameManager& gm) {
    Object& world = e.createObject("World");
    Object& gym = world.createChild("Gym");
    auto& floor = gym.createChild("Floor").addComponent<engine::MeshRenderer>();
    floor.mesh = "gym_floor";
    floor.localBounds = engine::Bounds{{0.0f, -0.05f, 0.0f}, {6.0f, 0.05f, 6.0f}};
    Object& wall = gym.createChild("Backdrop");
    wall.setLocalPosition({0.0f, 3.0f, 4.0f});
    auto& wallMesh = wall.addComponent<engine::MeshRenderer>();
    wallMesh.mesh = "gym_wall";
    wallMesh.localBounds = engine::Bounds{{0.0f, 0.0f, 0.0f}, {8.0f, 3.0f, 0.1f}};

    CameraController& rig = world.createChild("CameraRig").addComponentWith<CameraController>([&](CameraController& c) {
        c._senstivity = s.senstivity;
        c.cameraDistance = s.cameraDistance;
    });
    Object& camObj = rig.object().createChild("MainCamera");
    camObj.setLocalPosition({0.0f, 1.2f, -5.0f});
    camObj.rotateLocal({1.0f, 0.0f, 0.0f}, 8.0f);
    camObj.addComponentWith<engine::Camera>([](engine::Camera& c) {
        c.isMain = true;
        c.fieldOfView = 60.0f;
    });
    gm._cam = Handle<CameraController>(rig);

    const auto animation = CharacterAnimation::build();
    PlayerController& male = buildCharacter(world, n::PlayerMale, {"male", 0.26f, 1.8f}, animation);
    PlayerController& female = buildCharacter(world, n::PlayerFemale, {"female", 0.22f, 1.7f}, animation);
    female.object().setActive(false); // the creation screen shows model 0 first
    return {male, female};
}

void buildItemCatalogue(const GameAssets& assets, ItemManager& im) {
    std::map<std::string, engine::TemplateRef> models;
    for (const ItemEntry& entry : assets.items) im._itemDataList.push_back(makeItem(entry, models));
}

} // namespace game
