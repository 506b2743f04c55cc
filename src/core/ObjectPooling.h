#pragma once
// Hands out instances of templates and reuses the ones their users have
// deactivated.
//
// An instance is free exactly when its own active flag is off; its users
// give it back by deactivating it, and the pool never destroys anything.
// A hand-out returns the first free instance of the same template, moved to
// the asked position and still inactive, or else a new instance (active or
// inactive as the template is); the caller activates it.

#include "core/ObjectKeyDict.h"
#include "core/Singleton.h"
#include "platform/Object.h"
#include "platform/Template.h"

#include <glm/vec2.hpp>

class ObjectPooling : public Singleton<ObjectPooling> {
public:
    // `pos` is a world position; z is always 0.
    engine::Object* GetObject(const engine::TemplateRef& g, glm::vec2 pos);
    // The same at the pool object's own world position.
    engine::Object* GetObject(const engine::TemplateRef& g);

    // The handed-out object's component of kind T, attached first when the
    // object has none.
    template <class T>
    T* GetObjectType(const engine::TemplateRef& g, glm::vec2 pos) {
        engine::Object* obj = GetObject(g, pos);
        if (T* t = obj->getComponent<T>()) return t;
        return &obj->addComponent<T>();
    }
    template <class T>
    T* GetObjectType(const engine::TemplateRef& g) {
        const glm::vec3 p = object().position();
        return GetObjectType<T>(g, glm::vec2(p.x, p.y));
    }

    // For every template asked for, all instances made from it, in creation
    // order. Scene data may pre-fill it; it is empty by default.
    ObjectKeyDict ObjectList;

    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void start() override;
};
