#pragma once
// Object templates: an object tree kept outside the scene. `Engine::instantiate`
// copies it into the scene with copies of its components and their settings;
// references between parts of the template point at the matching parts of
// the copy.

#include "platform/Object.h"

#include <memory>
#include <string>

namespace engine {

class Template {
public:
    explicit Template(std::string name);
    ~Template();

    Object& root() { return *_root; }
    const Object& root() const { return *_root; }
    const std::string& name() const { return _root->name(); }

    std::weak_ptr<detail::Anchor> weakAnchor() const { return _root->weakAnchor(); }

private:
    std::unique_ptr<Object> _root;
};

using TemplateRef = std::shared_ptr<Template>;

inline TemplateRef makeTemplate(std::string name) { return std::make_shared<Template>(std::move(name)); }

} // namespace engine
