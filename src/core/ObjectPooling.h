#pragma once
// Hands out instances of templates and reuses the ones their users have
// deactivated.

#include "core/Singleton.h"
#include "platform/Object.h"
#include "platform/Template.h"

#include <glm/vec2.hpp>

class ObjectPooling : public Singleton<ObjectPooling> {
public:
    engine::Object* GetObject(const engine::TemplateRef& g, glm::vec2 pos);
    engine::Object* GetObject(const engine::TemplateRef& g);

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
};
