#pragma once
// A rigid mesh: a held item, a prop, a part of the gym.

#include "platform/Component.h"
#include "platform/Renderer.h"

namespace engine {

class MeshRenderer : public Behaviour<MeshRenderer, Renderer> {};

} // namespace engine
