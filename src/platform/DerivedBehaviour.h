#pragma once
// Base of a concrete component that extends another kind of component (a
// text label is a UI element, a mesh renderer is a renderer). Like
// `Behaviour<Derived>`, it gives the class `clone()` through its copy
// constructor, so the most derived kind is what a template instance gets.

#include "platform/Component.h"

#include <memory>
#include <type_traits>

namespace engine {

template <class Derived, class Base>
class DerivedBehaviour : public Base {
    static_assert(std::is_base_of_v<Component, Base>, "the base of a component must be a component");

public:
    std::unique_ptr<Component> clone() const override {
        if constexpr (std::is_copy_constructible_v<Derived>) {
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        } else {
            return nullptr;
        }
    }
};

} // namespace engine
