#pragma once
// The base of every manager: one shared instance per manager type, found in
// the scene on first use and cached behind a weak handle.
//
// `Instant()`:
//   1. the cached instance, while it is alive (and belongs to the engine
//      that is running);
//   2. otherwise the first component of type T on an active object of the
//      scene, in scene order, which becomes the cached instance;
//   3. nullptr when there is none; the next call searches again.
//
// Duplicate rule (the creation step, `awake`): when two or more active
// components of type T exist, this manager destroys its own object. The
// rule does not touch the cache. A manager with a creation step of its own
// overrides `awake` and calls `Singleton<T>::awake()` first, unless its own
// step replaces the rule.

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Handle.h"

template <class T>
class Singleton : public engine::Behaviour<T> {
public:
    static T* Instant() {
        T* cached = instant.get();
        engine::Engine* e = engine::Engine::current();
        if (cached && e && cached->object().engine() == e) return cached;
        instant.reset();
        if (!e) return nullptr;
        if (T* found = e->template findObjectOfType<T>()) instant = engine::Handle<T>(found);
        return instant.get();
    }

protected:
    void awake() override {
        if (this->object().engine()->template findObjectsOfType<T>().size() >= 2) this->object().destroy();
    }

private:
    static inline engine::Handle<T> instant;
};
