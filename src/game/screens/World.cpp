#include "core/AnimController.h"
#include "core/CharacterAnimation.h"
#include "core/itemData.h"
#include "game/GameModels.h"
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

#include <algorithm>
#include <map>

namespace game {

using engine::Handle;
using engine::Object;
using glm::vec3;
namespace n = names;

namespace {


// An item's model as a template to hold: the item's grip at the template's
// origin, its grip axis (the model's X) along the fist, which runs front to
// back. A long item (a bar, a log, a girder: far longer along its grip axis
// than across) is held tilted up and swung out from the fist's line, so the
// camera in front sees its length rather than its end.
engine::TemplateRef itemModel(const std::string& kind, const GameModels& models) {
    auto t = engine::makeTemplate("Item_" + kind);
    const engine::Bounds bounds = models.get(kind).extent().rest;
    const glm::vec3 e = bounds.extents;
    Object* shown = &t->root();
    if (e.x > 2.0f * std::max(e.y, e.z)) {
        shown = &t->root().createChild("Held");
        shown->setLocalRotation(glm::angleAxis(glm::radians(30.0f), vec3(0.0f, 1.0f, 0.0f)) *
                                glm::angleAxis(glm::radians(40.0f), vec3(0.0f, 0.0f, 1.0f)));
    }
    auto& r = shown->addComponent<engine::MeshRenderer>();
    r.mesh = kind;
    r.localBounds = bounds;
    return t;
}

std::shared_ptr<itemData> makeItem(const ItemEntry& e, std::map<std::string, engine::TemplateRef>& templates,
                                   const GameModels& models) {
    auto d = std::make_shared<itemData>();
    d->ID = e.id;
    d->muscleGain = e.muscleGain;
    d->liftSpeed = e.liftSpeed;
    // For a model not met before, operator[] inserts an empty reference, and `m` refers to that
    // map slot. Filling it through `m` means two entries with the same model name build the
    // template once and share it.
    auto& m = templates[e.model];
    if (!m) m = itemModel(e.model, models);
    d->model = m;
    d->image = parts::sprite(e.image);
    d->name = e.name;
    d->cost = e.cost;
    return d;
}

} // namespace

Characters buildWorld(engine::Engine& e, const GameAssets& assets, GameManager& gm) {
    const SceneSettings& s = assets.scene;
    Object& world = e.createObject("World");
    Object& gym = world.createChild("Gym");
    // The room and its props are one model, drawn by the floor; the backdrop
    // marks the back wall's box behind the lifter. The room casts no shadow
    // (the light's shadow is for the lifter and what it holds).
    auto& room = gym.createChild("Floor").addComponent<engine::MeshRenderer>();
    room.mesh = "gym";
    room.localBounds = assets.models->get("gym").extent().rest;
    room.castShadows = false;
    Object& wall = gym.createChild("Backdrop");
    wall.setLocalPosition({0.0f, room.localBounds.center.y, room.localBounds.max().z});
    wall.addComponent<engine::MeshRenderer>().localBounds =
        engine::Bounds{{0.0f, 0.0f, 0.0f}, {room.localBounds.extents.x, room.localBounds.extents.y, 0.05f}};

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

    const GameModels& models = *assets.models;
    PlayerController& male =
        buildCharacter(world, n::PlayerMale, models, "male", CharacterAnimation::build(&models.get("male")));
    PlayerController& female =
        buildCharacter(world, n::PlayerFemale, models, "female", CharacterAnimation::build(&models.get("female")));
    female.object().setActive(false); // the creation screen shows model 0 first
    return {male, female};
}

void buildItemCatalogue(const GameAssets& assets, ItemManager& im) {
    std::map<std::string, engine::TemplateRef> models;
    // Entries are appended in asset order, and that position is the index by which the item in use
    // and the highest unlocked item are known. A second call would append the whole list again.
    for (const ItemEntry& entry : assets.items) im._itemDataList.push_back(makeItem(entry, models, *assets.models));
}

} // namespace game
