#include "core/ObjectPooling.h"

#include "platform/Engine.h"

// Skeleton: the bodies below are placeholders until the pool is built.
engine::Object* ObjectPooling::GetObject(const engine::TemplateRef& g, glm::vec2 pos) {
    return &engine().instantiate(*g, glm::vec3(pos, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
engine::Object* ObjectPooling::GetObject(const engine::TemplateRef& g) {
    const glm::vec3 p = object().position();
    return GetObject(g, glm::vec2(p.x, p.y));
}
