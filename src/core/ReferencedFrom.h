#pragma once
// A marker component with no fields and no behaviour; scene data may carry
// it, and no game rule refers to it.

#include "platform/Component.h"

class ReferencedFrom : public engine::Behaviour<ReferencedFrom> {};
