/*
 * Builds the root object that a template owns for its lifetime.
 */
#include "platform/Template.h"

namespace engine {

Template::Template(std::string name) : _root(std::make_unique<Object>(std::move(name), nullptr)) {}

Template::~Template() = default;

} // namespace engine
