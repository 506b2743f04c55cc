#pragma once
// A value or the message of what went wrong, for failures a user can cause
// (a malformed file, a damaged save, a bad argument). Programmer mistakes
// assert instead.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : _v(std::move(value)) {}
    Result(Error error) : _v(std::move(error)) {}

    bool ok() const { return _v.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { assert(ok()); return std::get<0>(_v); }
    const T& value() const { assert(ok()); return std::get<0>(_v); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { assert(!ok()); return std::get<1>(_v); }

private:
    std::variant<T, Error> _v;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : _error(std::move(error)), _ok(false) {}
    bool ok() const { return _ok; }
    explicit operator bool() const { return _ok; }
    const Error& error() const { assert(!_ok); return _error; }

private:
    Error _error;
    bool _ok = true;
};

} // namespace engine
