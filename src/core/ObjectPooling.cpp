#include "core/ObjectPooling.h"

#include "platform/Engine.h"

#include <cassert>

void ObjectPooling::start() { engine().dontDestroyOnLoad(object()); }

engine::Object* ObjectPooling::GetObject(const engine::TemplateRef& g, glm::vec2 pos) {
    assert(g && "the pool needs a template");
    const glm::vec3 world(pos, 0.0f);

    if (!ObjectList.containsKey(g)) ObjectList.add(g);
    ObjectKeyDict::List* list = ObjectList.tryGetValue(g);

    // An instance removed from the scene by someone else (a scene change,
    // a destroy) reads as an empty handle and is passed over, as is one
    // already marked for removal: neither can be handed out.
    for (const auto& h : *list) {
        engine::Object* o = h.get();
        if (!o || o->destroyPending()) continue;
        if (!o->activeSelf()) {
            o->setPosition(world);
            return o;
        }
    }

    engine::Object& made = engine().instantiate(*g, world, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    list->emplace_back(made);
    return &made;
}

engine::Object* ObjectPooling::GetObject(const engine::TemplateRef& g) {
    const glm::vec3 p = object().position();
    return GetObject(g, glm::vec2(p.x, p.y));
}

void ObjectPooling::remapReferences(const engine::ReferenceMap& map) {
    for (const auto& e : ObjectList.entries()) {
        ObjectKeyDict::List list = e.value;
        for (auto& h : list) map.remap(h);
        ObjectList.set(e.key, std::move(list));
    }
}
