#pragma once
// An event of an outside service: handlers subscribed in order, all called
// in that order when the service raises it (see Signal.h).

#include "platform/Signal.h"

namespace engine {

template <class... Args>
using ServiceEvent = Signal<Args...>;

} // namespace engine
