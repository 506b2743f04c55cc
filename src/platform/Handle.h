#pragma once
// Weak handles. Every scene object and component owns an anchor; a handle
// watches that anchor and reads as empty once its target has been freed, so
// nothing that outlives its target (a cached shared instance, a tween's
// target, a routine's owner) can dangle.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
struct Anchor {};
} // namespace detail

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) {
            _ptr = target;
            _anchor = target->weakAnchor();
        }
    }
    Handle(T& target) : Handle(&target) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : _ptr(other.get()), _anchor(other._anchor) {
        if (!_ptr) _anchor.reset();
    }

    // The target, or nullptr once it has been freed.
    T* get() const { return (_ptr && !_anchor.expired()) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() {
        _ptr = nullptr;
        _anchor.reset();
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    template <class U>
    friend class Handle;
    T* _ptr = nullptr;
    std::weak_ptr<detail::Anchor> _anchor;
};

} // namespace engine
