#pragma once
// The JSON reader: parse a text, then read array elements by index and
// object members by name as float or int (an int read drops the fraction).

#include "platform/Result.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class JsonValue {
public:
    // Parses `text`; on failure the error says where and why.
    static Result<JsonValue> parse(std::string_view text);

    JsonValue(); // null
    ~JsonValue();
    JsonValue(const JsonValue&);
    JsonValue& operator=(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(JsonValue&&) noexcept;

    bool isNull() const;
    bool isArray() const;
    bool isObject() const;
    bool isNumber() const;
    bool isString() const;
    bool isBool() const;

    // Arrays: the number of elements and element i (null past the end).
    std::size_t size() const;
    JsonValue at(std::size_t index) const;

    // Objects: whether the member exists, and the member (null when absent).
    bool has(std::string_view name) const;
    JsonValue member(std::string_view name) const;

    // Members read as numbers; nullopt when absent or not a number.
    // `getInt` drops the fraction (2.9 gives 2, -2.9 gives -2).
    std::optional<float> getFloat(std::string_view name) const;
    std::optional<int> getInt(std::string_view name) const;

    // This value read as a number, string or bool; nullopt on a type mismatch.
    std::optional<double> asDouble() const;
    std::optional<std::string> asString() const;
    std::optional<bool> asBool() const;

    // A short description of the value's kind ("array", "object", "number", ...).
    const char* kindName() const;

private:
    struct Impl;
    explicit JsonValue(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
