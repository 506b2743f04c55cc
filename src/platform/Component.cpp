#include "platform/Component.h"

#include "platform/Engine.h"

namespace engine {

Component::~Component() {
    for (auto& r : _routines) r->stop();
    // A component is freed only with its object, after its hooks ran; it
    // leaves whatever list of the engine it is still in (a start it never
    // got while its object was inactive), so nothing there can dangle.
    if ((_startPending || _inUpdateList || _inUiRegistry) && _object && _object->engine())
        _object->engine()->forget(*this);
}

Engine& Component::engine() const { return *_object->engine(); }

void Component::update() { _noUpdate = true; }

bool Component::isActiveAndEnabled() const { return _object && _enabled && _object->activeInHierarchy(); }

RoutineRef Component::startRoutine(Routine routine) {
    if (!_object || !_object->activeInHierarchy()) {
        if (_object && _object->engine())
            _object->engine()->log().error("A routine cannot start on the inactive object " + _object->name());
        return nullptr;
    }
    // Forget routines that have ended, so the list stays as long as the
    // number of routines still running.
    std::erase_if(_routines, [](const RoutineRef& r) { return r->done(); });
    RoutineRef r = engine().scheduler().start(*this, std::move(routine));
    if (r && !r->done()) _routines.push_back(r);
    return r;
}

void Component::stopAllRoutines() {
    auto routines = std::move(_routines);
    _routines.clear();
    for (auto& r : routines) r->stop();
}

void Component::invoke(std::function<void()> fn, double delay) {
    engine().scheduler().delayedCall(*this, delay, std::move(fn));
}

} // namespace engine
