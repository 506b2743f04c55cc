#pragma once
// A rigid mesh: a held item, a prop, a part of the gym.

#include "platform/DerivedBehaviour.h"
#include "platform/Renderer.h"

namespace engine {

class MeshRenderer : public DerivedBehaviour<MeshRenderer, Renderer> {};

} // namespace engine
