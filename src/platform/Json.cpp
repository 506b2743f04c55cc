/*
 * Parses JSON text with nlohmann::json and hands out small read-only views into the parsed tree.
 * Each lookup by index or name yields another view that shares ownership of the whole document, so
 * a view stays usable after the one it came from is gone. A lookup that finds nothing gives a view
 * without an Impl, which reads as null, so lookups can be chained without checks in between. Parse
 * failures come back as a Result error, and number reads are clamped to the range of the requested
 * type.
 */
#include "platform/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

// A value is a node inside a parsed document that it shares with every value
// taken from the same parse. Documents are never changed after parsing, so
// sharing is safe and reading an element or member costs no deep copy.
struct JsonValue::Impl {
    std::shared_ptr<const nlohmann::json> document;
    // Points into the tree that document owns, so the two must be set together and from the same
    // parse.
    const nlohmann::json* node = nullptr;
};

namespace {

// Removes the "[json.exception.parse_error.101] " tag that the library puts
// before its readable message.
std::string readableParseMessage(const char* what) {
    std::string message = what;
    if (!message.empty() && message.front() == '[') {
        const std::size_t close = message.find("] ");
        if (close != std::string::npos) {
            message.erase(0, close + 2);
        }
    }
    return message;
}

// Doubles beyond this magnitude round to infinity when converted to float
// (FLT_MAX plus half of its last unit).
constexpr double FLOAT_OVERFLOW_LIMIT = 0x1.ffffffp+127;

// A double such as 1e39 has no float counterpart and the plain cast would be undefined, so it
// becomes infinity with its sign kept. NaN and values already infinite skip the branch and go
// through the cast.
float toFloat(double d) {
    if (std::isfinite(d) && std::fabs(d) >= FLOAT_OVERFLOW_LIMIT) {
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(d);
}

// Drops the fraction, then clamps before casting, since casting an out-of-range double to int is
// undefined. So 2.9 gives 2, 3e9 gives 2147483647, an infinity gives the limit on its side, and
// NaN, which no comparison would catch, gives 0.
int saturateToInt(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    const double truncated = std::trunc(d);
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(truncated);
}

// The library keeps whole numbers as signed or unsigned 64-bit integers and the others as doubles,
// so each kind is clamped in its own type before narrowing: 3000000000 gives 2147483647 instead of
// wrapping. Anything that is not a number gives nullopt.
std::optional<int> jsonToInt(const nlohmann::json& j) {
    using Limits = std::numeric_limits<int>;
    switch (j.type()) {
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(Limits::max()) ? Limits::max() : static_cast<int>(u);
    }
    case nlohmann::json::value_t::number_integer: {
        const auto i = j.get<std::int64_t>();
        if (i > Limits::max()) {
            return Limits::max();
        }
        if (i < Limits::min()) {
            return Limits::min();
        }
        return static_cast<int>(i);
    }
    case nlohmann::json::value_t::number_float:
        return saturateToInt(j.get<double>());
    default:
        return std::nullopt;
    }
}

} // namespace

Result<JsonValue> JsonValue::parse(std::string_view text) {
    try {
        auto document = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text.begin(), text.end()));
        auto impl = std::make_unique<Impl>();
        // The address is taken before the move below empties the local pointer; moving a
        // shared_ptr leaves the document itself in place, so node stays valid.
        impl->node = document.get();
        impl->document = std::move(document);
        return JsonValue(std::move(impl));
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message names line and column; the byte offset is
        // added for tools that seek in the file.
        return Error{"JSON " + readableParseMessage(e.what()) + " (byte " + std::to_string(e.byte) + ")"};
    } catch (const nlohmann::json::exception& e) {
        return Error{"JSON error: " + readableParseMessage(e.what())};
    }
}

// Defined here and not in the header because destroying the unique_ptr needs the complete Impl.
JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

// Copies the Impl, not the JSON: both values then point at the same node and share the document.
JsonValue::JsonValue(const JsonValue& other)
    : _impl(other._impl ? std::make_unique<Impl>(*other._impl) : nullptr) {}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        _impl = other._impl ? std::make_unique<Impl>(*other._impl) : nullptr;
    }
    return *this;
}

JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;

// A missing value and an explicit JSON null look the same here; has() tells them apart for an
// object's member.
bool JsonValue::isNull() const { return !_impl || _impl->node->is_null(); }
bool JsonValue::isArray() const { return _impl && _impl->node->is_array(); }
bool JsonValue::isObject() const { return _impl && _impl->node->is_object(); }
bool JsonValue::isNumber() const { return _impl && _impl->node->is_number(); }
bool JsonValue::isString() const { return _impl && _impl->node->is_string(); }
bool JsonValue::isBool() const { return _impl && _impl->node->is_boolean(); }

std::size_t JsonValue::size() const {
    if (!_impl) {
        return 0;
    }
    const nlohmann::json& j = *_impl->node;
    return (j.is_array() || j.is_object()) ? j.size() : 0;
}

JsonValue JsonValue::at(std::size_t index) const {
    // isArray() also rules out a missing Impl, so the dereference after it holds. The bounds test
    // is needed because the library does not check the index in operator[].
    if (!isArray() || index >= _impl->node->size()) {
        return JsonValue();
    }
    auto impl = std::make_unique<Impl>();
    impl->document = _impl->document;
    impl->node = &(*_impl->node)[index];
    return JsonValue(std::move(impl));
}

bool JsonValue::has(std::string_view name) const {
    // True also for a member whose value is null.
    return isObject() && _impl->node->find(name) != _impl->node->end();
}

JsonValue JsonValue::member(std::string_view name) const {
    if (!isObject()) {
        return JsonValue();
    }
    const auto it = _impl->node->find(name);
    if (it == _impl->node->end()) {
        return JsonValue();
    }
    auto impl = std::make_unique<Impl>();
    impl->document = _impl->document;
    impl->node = &*it;
    return JsonValue(std::move(impl));
}

std::optional<float> JsonValue::getFloat(std::string_view name) const {
    const std::optional<double> d = member(name).asDouble();
    if (!d) {
        return std::nullopt;
    }
    return toFloat(*d);
}

std::optional<int> JsonValue::getInt(std::string_view name) const {
    const JsonValue value = member(name);
    // Only an absent member or a non-object parent stops here; an explicit null has an Impl and
    // gets its nullopt from jsonToInt.
    if (!value._impl) {
        return std::nullopt;
    }
    return jsonToInt(*value._impl->node);
}

// Integers convert too, but beyond 2^53 a double may hold only the nearest value, which is why
// getInt reads the node directly.
std::optional<double> JsonValue::asDouble() const {
    if (!isNumber()) {
        return std::nullopt;
    }
    return _impl->node->get<double>();
}

std::optional<std::string> JsonValue::asString() const {
    if (!isString()) {
        return std::nullopt;
    }
    return _impl->node->get<std::string>();
}

std::optional<bool> JsonValue::asBool() const {
    if (!isBool()) {
        return std::nullopt;
    }
    return _impl->node->get<bool>();
}

const char* JsonValue::kindName() const {
    if (!_impl) {
        return "null";
    }
    switch (_impl->node->type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return "number";
    case nlohmann::json::value_t::string:
        return "string";
    case nlohmann::json::value_t::array:
        return "array";
    case nlohmann::json::value_t::object:
        return "object";
    case nlohmann::json::value_t::binary:
        return "binary";
    case nlohmann::json::value_t::discarded:
        return "discarded";
    }
    return "unknown";
}

} // namespace engine
